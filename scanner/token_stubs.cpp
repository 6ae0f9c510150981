// Temporary stand-ins until the parser's token source is built; removed by its owner.
#include "scanner/scanner.h"
#include "support/support.h"
const fed_token *token_feed;
bool input_ended, trace_at_line_start;
int32_t next_token() { internal_error("not built: next_token"); }
