// The statistics report reads the live counters of the class store and the NFA store: after a
// few classes and states it shows their real sizes, the epsilon counts and every growth of
// either store in the shared reallocation count.
#include <gtest/gtest.h>

#include <string>

#include "classes/classes.h"
#include "driver/driver.h"
#include "grammar/grammar.h"

namespace {

std::string report() {
    ::testing::internal::CaptureStderr();
    write_statistics("end");
    return ::testing::internal::GetCapturedStderr();
}

TEST(Statistics, ReportShowsTheClassAndNfaCounters) {
    opt_use_ecs = false;
    num_reallocations = 0;
    allocate_class_store();
    allocate_nfa_store();
    init_equiv_classes();
    EXPECT_NE(report().find("  no character classes\n"), std::string::npos);

    int32_t digits = new_char_class();
    for (int32_t ch = '0'; ch <= '9'; ++ch)
        add_char_to_class(digits, ch);
    int32_t any = new_char_class();
    add_char_to_class(any, '\n');
    negate_char_class(any);
    nfa_star(nfa_new_state(-digits)); // 4 states, 3 of them epsilon, 2 second transitions
    for (int32_t i = 0; i < 2000; ++i)
        nfa_new_state('a'); // the store grows once, at state 2000
    std::string text = report();
    EXPECT_NE(text.find("  2004/3000 NFA states\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  3 epsilon states, 2 double epsilon states\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("  2/100 character classes needed 10/500 words of storage"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  1 sets of reallocations needed\n"), std::string::npos) << text;
}

} // namespace
