// -D's judgement of an action's text: which actions leave the scanner where their match ended,
// so that the direct code may start the next token at once, and the names that the generated
// code must still find to be no macros.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gen/gen_internal.h"

namespace {

struct still_case {
    const char *text;
    bool still;
    std::vector<std::string> names;
};

TEST(StillActions, PlainStatementsAreStillAndNameTheirIdentifiers) {
    const still_case cases[] = {
        {";\n", true, {}},
        {"++tokens;\n", true, {"tokens"}},
        {"{ count += yyleng; /* one ( in a comment */ }\n", true, {"count", "yyleng"}},
        {"x = y[2] ? 0x1F : 1.5e3; // (x\n", true, {"x", "y"}},
        {"ECHO;\n", true, {"ECHO"}}, // a macro: the generated test of the name rules it out
        {"n = n + 1; n;\n", true, {"n"}},
        // Calls, parentheses, jumps, strings, preprocessor lines and scanner names are not.
        {"yyless(0);\n", false, {}},
        {"BEGIN(Q);\n", false, {}},
        {"return TOKEN;\n", false, {}},
        {"{ if (x) ++y; }\n", false, {}},
        {"goto done;\n", false, {}},
        {"break;\n", false, {}},
        {"s = \"a\";\n", false, {}},
        {"c = 'a';\n", false, {}},
        {"#define X 1\n", false, {}},
        {"yy_start = 3;\n", false, {}},
        {"YY_BREAK_SOON;\n", false, {}},
        {"x = 1; /* unfinished\n", false, {}},
    };
    for (const still_case &c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(action_is_still(c.text, names), c.still) << c.text;
        if (c.still) {
            EXPECT_EQ(names, c.names) << c.text;
        }
    }
}

} // namespace
