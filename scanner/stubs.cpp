// Temporary stand-ins until the specification scanner is built; removed by its owner.
#include "scanner/scanner.h"
#include "support/support.h"
// Gives the scanner's shared variables their storage, all zero at start, while each function ends
// the run through internal_error, so no caller ever gets a result back.
int32_t token_value;
char name_buffer[NAME_BUFFER_SIZE];
int32_t line_number, section_number;
bool definition_has_text;
int32_t action_brace_depth;
int32_t num_reused_classes;
uint8_t scan_buffer[SCAN_BUFFER_SIZE];
int16_t state_buffer[STATE_BUFFER_SIZE];
int32_t scan_pos, token_start, buffer_end;
char *token_text;
int32_t token_length;
uint8_t held_char;
bool end_of_input_seen;
int32_t start_state;
bool scanner_ready;
// internal_error is declared [[noreturn]], so the bodies here that promise a value need no return
// statement.
int32_t scan_token() { internal_error("not built: scan_token"); }
void push_back_char(int32_t) { internal_error("not built"); }
int32_t escape_value(char *) { internal_error("not built"); }
int32_t decimal_value(const char *) { internal_error("not built"); }
int32_t octal_value(const char *) { internal_error("not built"); }
