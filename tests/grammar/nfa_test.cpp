// NFA store and machine builders: the exact states, labels, targets and final states each
// builder makes, the epsilon statistics, the growth limit of the store, the guard in mkxtion,
// the equivalence-class split of character labels, and the layout of the NFA dump.
#include <gtest/gtest.h>

#include <string>

#include "classes/classes.h"
#include "driver/driver.h"
#include "grammar/grammar.h"

namespace {

// A fresh store and a fresh character partition for every test.
class NfaStore : public ::testing::Test {
  protected:
    // With opt_use_ecs off, nfa_new_state leaves the character partition alone, so only a test
    // that turns the option on sees splits. The reallocation count starts at zero because the
    // growth test checks its exact value.
    void SetUp() override {
        opt_use_ecs = false;
        num_reallocations = 0;
        allocate_nfa_store();
        init_equiv_classes();
    }
    // The argument 1 only fills the start state into the heading. Every state of the store is
    // printed, so a machine that starts at 3 or 4, and states outside it, show up as well.
    static std::string dump() {
        ::testing::internal::CaptureStderr();
        nfa_dump(1);
        return ::testing::internal::GetCapturedStderr();
    }
};

// One state as nfa_dump prints it: label, targets, and the accepted rule when there is one.
std::string state_line(int32_t i, int32_t sym, int32_t out1, int32_t out2, int32_t accept = 0) {
    // The widths are minimums, but four numbers of eleven characters each still give only 58
    // characters, so the line is never cut.
    char line[80];
    std::snprintf(line, sizeof line, "state # %4d\t%3d:  %4d, %4d", i, sym, out1, out2);
    std::string text = line;
    if (accept != 0)
        text += "  [" + std::to_string(accept) + "]";
    return text + "\n";
}

// The start state in this text must match the fixed argument that dump() passes.
constexpr const char *DUMP_HEAD = "\n\n********** beginning dump of nfa with start state 1\n";
constexpr const char *DUMP_TAIL = "********** end of dump\n";

// All three arrays are indexed by the machine's start state m. First and last are the lowest and
// highest state numbers it spans, which need not be its start and its end; final_state is where
// the next machine gets attached.
void expect_machine(int32_t m, int32_t first, int32_t last, int32_t final_state) {
    EXPECT_EQ(nfa_first[m], first);
    EXPECT_EQ(nfa_last[m], last);
    EXPECT_EQ(nfa_final[m], final_state);
}

// Machine number 0 stands for "no machine", since states count from 1. The store must still hold
// one state after all nine calls, and the open transition of a must not have been linked to
// anything.
TEST_F(NfaStore, EmptyMachineOperandGivesTheOtherOperandAndNoState) {
    int32_t a = nfa_new_state('a');
    for (auto build : {nfa_concat, nfa_fork, nfa_alternate}) {
        EXPECT_EQ(build(0, a), a);
        EXPECT_EQ(build(a, 0), a);
        EXPECT_EQ(build(0, 0), 0);
    }
    EXPECT_EQ(nfa_state_count, 1);
    EXPECT_EQ(nfa_out1[a], 0);
    expect_machine(a, 1, 1, 1);
}

TEST_F(NfaStore, ConcatenationLinksTheOpenTransitionAndCreatesNoState) {
    int32_t a = nfa_new_state('a');
    int32_t b = nfa_new_state('b');
    EXPECT_EQ(nfa_concat(a, b), a);
    EXPECT_EQ(nfa_state_count, 2);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 'b', 0, 0) + DUMP_TAIL);
    expect_machine(a, 1, 2, 2);
}

// Here the second operand has the lower number: 2 is linked to 1. The span must come from the
// minimum and maximum, giving 1 to 2, while the final state is 1, the end of the second operand.
TEST_F(NfaStore, ConcatenationSpansBothMachinesWhateverTheirOrderOfCreation) {
    int32_t later_first = nfa_new_state('x');
    int32_t b = nfa_new_state('b');
    int32_t m = nfa_concat(b, later_first);
    expect_machine(m, 1, 2, 1);
}

// State 2 has no label and no target yet, so it can carry the loop itself: its first transition
// goes to start 3 and its second stays open for whatever follows.
TEST_F(NfaStore, PlusOnAFreeEpsilonEndLoopsBackWithoutANewState) {
    int32_t m = nfa_optional(nfa_new_state('a')); // 1 a, 2 end (free epsilon), 3 start
    EXPECT_EQ(nfa_plus(m), m);
    EXPECT_EQ(nfa_state_count, 3);
    EXPECT_EQ(nfa_out1[2], m);
    EXPECT_EQ(nfa_out2[2], 0);
    expect_machine(m, 1, 3, 2);
}

// A character state has room for one transition only, so it can't both loop and lead on. The added
// epsilon state 2 loops back to 1 and keeps its second transition free.
TEST_F(NfaStore, PlusOnACharacterAddsOneLoopState) {
    int32_t m = nfa_plus(nfa_new_state('a'));
    EXPECT_EQ(m, 1);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 0, 1, 0) + DUMP_TAIL);
    expect_machine(m, 1, 2, 2);
}

// Start 3 leads into the operand or straight to end 2. Both are epsilon states, but only 3 uses
// two transitions, hence the counts 2 and 1.
TEST_F(NfaStore, OptionalCreatesTheEndThenTheStart) {
    int32_t m = nfa_optional(nfa_new_state('a'));
    EXPECT_EQ(m, 3);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 0, 0, 0) +
                          state_line(3, 0, 1, 2) + DUMP_TAIL);
    expect_machine(m, 1, 3, 2);
    EXPECT_EQ(nfa_epsilon_count, 2);
    EXPECT_EQ(nfa_double_epsilon_count, 1);
}

// Loop state 2 and start 4 make the same choice, operand 1 or end 3, so they are the two double
// epsilons. End 3 keeps both transitions open for the next machine.
TEST_F(NfaStore, StarCreatesLoopEndAndStartInThatOrder) {
    int32_t m = nfa_star(nfa_new_state('a'));
    EXPECT_EQ(m, 4);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 0, 1, 3) +
                          state_line(3, 0, 0, 0) + state_line(4, 0, 1, 3) + DUMP_TAIL);
    expect_machine(m, 1, 4, 3);
    EXPECT_EQ(nfa_epsilon_count, 3);
    EXPECT_EQ(nfa_double_epsilon_count, 2);
}

TEST_F(NfaStore, AlternationOfTwoCharactersAddsStartAndJoin) {
    int32_t a = nfa_new_state('a');
    int32_t m = nfa_alternate(a, nfa_new_state('b'));
    EXPECT_EQ(m, 3);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 4, 0) + state_line(2, 'b', 4, 0) +
                          state_line(3, 0, 1, 2) + state_line(4, 0, 0, 0) + DUMP_TAIL);
    expect_machine(m, 1, 4, 4);
}

// Each operand is a lone epsilon state (a free end) or a character; an accepting free end is
// never chosen as the join.
TEST_F(NfaStore, AlternationJoinsAtTheFirstNonAcceptingFreeEnd) {
    // If an accepting end served as the join, text matched by the other operand would run into
    // that state and be accepted for the wrong rule. Hence a free end counts only while its
    // accepting number is 0.
    struct Case {
        bool first_free, first_accepting, second_free, second_accepting;
        int32_t join;        // 1 = first's end, 2 = second's end, 4 = a new state
        int32_t first_out1;  // the first operand's transition afterwards
        int32_t second_out1; // the second operand's
    };
    // In the second row the first end is free but accepting, so the second end is the join: state
    // 1 is linked to 2, and state 2 keeps its open transition (0).
    const Case cases[] = {
        {true, false, false, false, 1, 0, 1}, {true, true, true, false, 2, 2, 0},
        {true, true, true, true, 4, 4, 4},    {false, false, true, false, 2, 2, 0},
        {false, false, true, true, 4, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "join " << c.join << " first_free " << c.first_free);
        // A new store for each row makes the operands states 1 and 2 again, so the start is 3 and
        // a new join is 4.
        allocate_nfa_store();
        int32_t first = nfa_new_state(c.first_free ? NFA_EPSILON : 'a');
        int32_t second = nfa_new_state(c.second_free ? NFA_EPSILON : 'b');
        nfa_accept[first] = c.first_accepting ? 1 : 0;
        nfa_accept[second] = c.second_accepting ? 2 : 0;
        int32_t m = nfa_alternate(first, second);
        EXPECT_EQ(m, 3);
        EXPECT_EQ(nfa_out1[3], first);
        EXPECT_EQ(nfa_out2[3], second);
        EXPECT_EQ(nfa_final[m], c.join);
        EXPECT_EQ(nfa_state_count, c.join == 4 ? 4 : 3);
        EXPECT_EQ(nfa_out1[first], c.first_out1);
        EXPECT_EQ(nfa_out1[second], c.second_out1);
        expect_machine(m, 1, nfa_state_count, c.join);
    }
}

// Unlike alternation, these builders bring in no second operand. The lone state becomes its own
// loop without a new state, and the optional adds just its start, state 3, with n kept as the end.
TEST_F(NfaStore, AcceptingFreeEndIsStillReusedByPlusAndOptional) {
    int32_t m = nfa_new_state(NFA_EPSILON);
    nfa_accept[m] = 7;
    EXPECT_EQ(nfa_plus(m), m);
    EXPECT_EQ(nfa_state_count, 1);
    int32_t n = nfa_new_state(NFA_EPSILON);
    nfa_accept[n] = 8;
    int32_t opt = nfa_optional(n);
    EXPECT_EQ(nfa_state_count, 3);
    EXPECT_EQ(nfa_final[opt], n);
}

TEST_F(NfaStore, CopyShiftsEveryStateByOneDistanceAndKeepsAccepting) {
    nfa_new_state('z'); // state 1, not part of the machine
    // (ab)+ with an accepting end: 2 a, 3 b, 4 loop; the loop's second transition is open.
    int32_t a = nfa_new_state('a');
    int32_t m = nfa_plus(nfa_concat(a, nfa_new_state('b')));
    nfa_accept[4] = 5;
    // The machine spans 2 to 4 and the copy begins at 5, so each target moves by 3: 2 to 3 becomes
    // 5 to 6, and the loop 4 to 2 becomes 7 to 5. The accepting number 5 is carried over
    // unshifted.
    int32_t c = nfa_copy(m);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'z', 0, 0) + state_line(2, 'a', 3, 0) +
                          state_line(3, 'b', 4, 0) + state_line(4, 0, 2, 0, 5) +
                          state_line(5, 'a', 6, 0) + state_line(6, 'b', 7, 0) +
                          state_line(7, 0, 5, 0, 5) + DUMP_TAIL);
    expect_machine(c, 5, 7, 7);
    EXPECT_EQ(nfa_epsilon_count, 2);
}

// The distance is 4, so start 4 becomes 8. An open transition must stay 0 and not turn into 4,
// which the check of state 7 covers. Both statistics double, from 3 to 6 and from 2 to 4.
TEST_F(NfaStore, CopyKeepsBothEpsilonTransitionsAndCountsThem) {
    int32_t m = nfa_star(nfa_new_state('a')); // 1 a, 2 loop, 3 end, 4 start
    int32_t c = nfa_copy(m);
    EXPECT_EQ(c, 8);
    EXPECT_EQ(nfa_out1[6], 5);
    EXPECT_EQ(nfa_out2[6], 7);
    EXPECT_EQ(nfa_out1[8], 5);
    EXPECT_EQ(nfa_out2[8], 7);
    EXPECT_EQ(nfa_out1[7], 0);
    expect_machine(c, 5, 8, 7);
    EXPECT_EQ(nfa_epsilon_count, 6);
    EXPECT_EQ(nfa_double_epsilon_count, 4);
}

// Zero copies still give a real machine that matches the empty text, not machine number 0. The
// original a is left out of its span.
TEST_F(NfaStore, CopiesOfZeroIsALoneEpsilonState) {
    int32_t m = nfa_new_state('a');
    int32_t s = nfa_copies(m, 0);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(nfa_state_count, 2);
    EXPECT_EQ(nfa_sym[s], NFA_EPSILON);
    expect_machine(s, 2, 2, 2);
}

TEST_F(NfaStore, RepeatOneToOneIsTheMachineThenTwoEpsilonStates) {
    int32_t m = nfa_repeat(nfa_new_state('a'), 1, 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 0, 3, 0) +
                          state_line(3, 0, 0, 0) + DUMP_TAIL);
    expect_machine(m, 1, 3, 3);
}

TEST_F(NfaStore, RepeatTwoToThreeNestsTheOptionalCopyAfterTheRequiredOne) {
    // For "aa" the path is 1, 2, 3, 6, 4; for "aaa" it is 1, 2, 3, 6, 5, 4. State 6 is the only
    // place where the two part.
    int32_t m = nfa_repeat(nfa_new_state('a'), 2, 3);
    // base: 2 epsilon, 3 copy; tail: 4 epsilon, 5 copy, 6 start of the optional part
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 0, 3, 0) +
                          state_line(3, 'a', 6, 0) + state_line(4, 0, 0, 0) +
                          state_line(5, 'a', 4, 0) + state_line(6, 0, 5, 4) + DUMP_TAIL);
    expect_machine(m, 1, 6, 4);
}

TEST_F(NfaStore, RepeatUnboundedEndsInAStarredCopy) {
    // After the required a, state 2 leads to start 6, which goes to end 5 at once or through 3 and
    // loop 4 as often as needed.
    int32_t m = nfa_repeat(nfa_new_state('a'), 1, REPEAT_UNBOUNDED);
    // base: 2; starred copy: 3 a, 4 loop, 5 end, 6 start
    EXPECT_EQ(dump(), DUMP_HEAD + state_line(1, 'a', 2, 0) + state_line(2, 0, 6, 0) +
                          state_line(3, 'a', 4, 0) + state_line(4, 0, 3, 5) +
                          state_line(5, 0, 0, 0) + state_line(6, 0, 3, 5) + DUMP_TAIL);
    expect_machine(m, 1, 6, 5);
}

// The span covers state 3 alone although it leads to 1 and 2; nfa_alternate on two characters
// reports 1 to 4 instead. The label -1 shows that a class can be an operand too.
TEST_F(NfaStore, ForkLeadsToBothAndIsItsOwnMachine) {
    int32_t a = nfa_new_state('a');
    int32_t b = nfa_new_state(-1);
    int32_t s = nfa_fork(a, b);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(nfa_out1[s], a);
    EXPECT_EQ(nfa_out2[s], b);
    EXPECT_EQ(nfa_double_epsilon_count, 1);
    expect_machine(s, 3, 3, 3);
}

TEST_F(NfaStore, DumpOfAnEmptyStoreIsOnlyTheHeadings) {
    // Two character pointers can't be added, so one side has to be a std::string.
    EXPECT_EQ(dump(), DUMP_HEAD + std::string(DUMP_TAIL));
}

TEST_F(NfaStore, ThirdTransitionIsAnInternalError) {
    const char *message =
        "qarn: fatal internal error found too many transitions in mkxtion\\(\\)\n";
    int32_t a = nfa_new_state('a');
    int32_t e = nfa_new_state(NFA_EPSILON);
    mkxtion(a, e);
    // EXPECT_EXIT runs the call in a child process, so the fatal exit leaves this store as it was
    // and the test can go on to fill both transitions of e.
    EXPECT_EXIT(mkxtion(a, e), ::testing::ExitedWithCode(1), message);
    mkxtion(e, a);
    mkxtion(e, a);
    EXPECT_EXIT(mkxtion(e, a), ::testing::ExitedWithCode(1), message);
}

// States count from 1, so the last one uses index 40000, which lies past the end of an array of
// 40000 entries. The store therefore ends one step higher, at 41000.
TEST_F(NfaStore, StoreGrowsSilentlyPastThirtyTwoThousandStates) {
    nfa_new_state('a');
    nfa_accept[1] = 3;
    for (int32_t i = 2; i <= 40000; ++i)
        nfa_new_state(NFA_EPSILON);
    EXPECT_EQ(nfa_state_count, 40000);
    EXPECT_EQ(nfa_capacity, 41000);
    EXPECT_EQ(num_reallocations, 39);
    EXPECT_EQ(nfa_sym[1], 'a'); // contents survive every growth
    EXPECT_EQ(nfa_accept[1], 3);
    EXPECT_EQ(nfa_final[40000], 40000);
}

TEST_F(NfaStore, CharacterLabelsAreSplitFromTheEquivalenceClasses) {
    opt_use_ecs = true;
    // SetUp ran this with the option off, which sets up the lists differently, so it must run
    // again once the option is on.
    init_equiv_classes();
    nfa_new_state('b');
    nfa_new_state(-1);          // a class: the parser splits for it
    nfa_new_state(NFA_EPSILON); // no character at all
    // The split takes 'b' out of the common list: both its links become 0, and its neighbours 'a'
    // and 'c' are joined around it. During splitting equiv_class_of serves as the backward link.
    EXPECT_EQ(equiv_next['b'], 0);
    EXPECT_EQ(equiv_class_of['b'], 0);
    EXPECT_EQ(equiv_next['a'], 'c');
    EXPECT_EQ(equiv_class_of['c'], 'a');
    EXPECT_EQ(equiv_next[1], 2); // the rest is one list still
    EXPECT_EQ(equiv_next[127], 0);
}

TEST_F(NfaStore, WithoutEquivalenceClassesLabelsLeaveTheListsAlone) {
    nfa_new_state('b');
    EXPECT_EQ(equiv_next['b'], -32767);
    EXPECT_EQ(equiv_class_of['b'], 'b');
}

} // namespace
