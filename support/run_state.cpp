// The run state of run_state.h: defined here, beside the diagnostics that read it, and given its
// values by the command line (driver/driver.cpp).
#include "support/run_state.h"

// Defines the options, streams and message state of a run, and derives the character set size from
// the options. What has no initialiser starts as false, 0 or null, so an option that is on by
// default, such as opt_use_ecs, must be set before a phase reads it.
bool opt_full_speed, opt_full_table, opt_use_ecs, opt_use_meta_ecs, opt_interactive;
bool opt_case_fold, opt_debug, opt_trace, opt_stats, opt_no_default, opt_line_directives;
bool opt_reject, opt_to_stdout, opt_eight_bit, opt_utf8, opt_no_warnings, opt_backing_up_report;
bool opt_reentrant, opt_direct;
bool opt_yylineno, opt_user_yywrap, opt_yymore;
bool opt_gnu_messages, opt_fatal_warnings;
bool opt_bison_bridge, opt_bison_locations;
const char *opt_extra_type;
bool opt_no_yyalloc, opt_no_yyrealloc, opt_no_yyfree;
bool opt_no_stdinit, opt_yytext_array, opt_main;
uint32_t routines_left_out;
const char *specification_yy_decl;
const char *graph_file_name;
const char *graph_condition_name;
const char *opt_prefix;
const char *opt_header_file;

int32_t charset_size = CHARSET_SIZE;

bool nul_is_character() {
    return opt_eight_bit && !opt_utf8 && !opt_direct;
}

int32_t chosen_charset_size() {
    if (!opt_eight_bit)
        return CHARSET_SIZE;
    // With opt_eight_bit alone the size is 256, the top code standing for NUL; with opt_utf8 or
    // opt_direct as well it is 255. The caller must store the result, since charset_size is not
    // changed here.
    return nul_is_character() ? NUL_CHARSET_SIZE : EIGHT_BIT_CHARSET_SIZE;
}

const char *skeleton_path;
const char *input_file_name;
const char *output_file_name;
FILE *input_file;
FILE *scanner_output;
FILE *skeleton_file;
FILE *action_file;
char action_file_name[4096];
bool syntax_error_seen;
bool warning_seen;
// Both are 0 until reset_scanner sets them to 1.
int32_t line_number, section_number;
char *start_time;
