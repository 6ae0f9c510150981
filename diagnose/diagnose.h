// Help for the author of a specification, run on the finished DFA before the tables are written:
// warnings for rules that no input can reach, the -s check for input that reaches the default
// rule, the -g picture of the automaton and the -b backing-up report. Reads the DFA registry and
// its kept rows (dfa/), the NFA and rule lines (grammar/), the start conditions (scanner/) and the
// equivalence classes (classes/); changes none of them. Entry points: diagnosis_needs_rows,
// diagnose_dfa.
#pragma once

// Whether the options of the run ask for an analysis that walks the transitions, so that
// build_dfa must keep its rows (keep_dfa_rows).
bool diagnosis_needs_rows();

// Every analysis the options ask for, in a fixed order: unmatched rules, the -s check, the -g
// graph, the -b report. Called after build_dfa, only when no syntax error was reported.
void diagnose_dfa();
