// Temporary stand-ins until the file assembly is built; removed by its owner.
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "support/support.h"
void write_prolog_and_parse() { parse_specification(); }
void assemble_scanner() { internal_error("not built"); }
void copy_skeleton_section() { internal_error("not built"); }
void copy_action_section() { internal_error("not built"); }
