// The scanner's external interface as qarn writes it: the list of external names (one line each),
// the renaming of those names under -P, the tables' own names under -P and -R, and the header
// file of -H. Reads the option flags (support/) and the start-condition names (table_input); owns
// no store. Entry points: write_interface_prolog, table_name, table_const, write_header_file.
#include <cstdio>
#include <cstring>
#include <string>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// One external name of the scanner, beginning with "yy" (input alone does not), with what the
// header of -H declares for it in the plain and in the reentrant scanner (%s where the name
// goes). An empty declaration: the name exists but only the scanner's own file uses it. Null:
// the name does not exist in that form of scanner (the plain scanner's variables live in the
// scanner object under -R, and the object's routines exist only there).
struct external_name {
    const char *name;
    const char *plain;
    const char *reentrant;
};

constexpr external_name EXTERNAL_NAMES[] = {
    {"yytext", "extern char *%s;", nullptr},
    {"yyleng", "extern int %s;", nullptr},
    {"yyin", "extern FILE *%s;", nullptr},
    {"yyout", "extern FILE *%s;", nullptr},
    {"yylex", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yywrap", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yyrestart", "void %s(FILE *yy_input_file);",
     "void %s(FILE *yy_input_file, yyscan_t yyscanner);"},
    {"yylineno", "extern int %s;", nullptr},
    {"yy_create_buffer", "YY_BUFFER_STATE %s(FILE *yy_file, int yy_size);",
     "YY_BUFFER_STATE %s(FILE *yy_file, int yy_size, yyscan_t yyscanner);"},
    {"yy_switch_to_buffer", "void %s(YY_BUFFER_STATE yy_new_buffer);",
     "void %s(YY_BUFFER_STATE yy_new_buffer, yyscan_t yyscanner);"},
    {"yy_delete_buffer", "void %s(YY_BUFFER_STATE yy_buffer);",
     "void %s(YY_BUFFER_STATE yy_buffer, yyscan_t yyscanner);"},
    {"yy_flush_buffer", "void %s(YY_BUFFER_STATE yy_buffer);",
     "void %s(YY_BUFFER_STATE yy_buffer, yyscan_t yyscanner);"},
    {"yypush_buffer_state", "void %s(YY_BUFFER_STATE yy_new_buffer);",
     "void %s(YY_BUFFER_STATE yy_new_buffer, yyscan_t yyscanner);"},
    {"yypop_buffer_state", "void %s(void);", "void %s(yyscan_t yyscanner);"},
    {"yy_scan_string", "YY_BUFFER_STATE %s(const char *yy_str);",
     "YY_BUFFER_STATE %s(const char *yy_str, yyscan_t yyscanner);"},
    {"yy_scan_bytes", "YY_BUFFER_STATE %s(const char *yy_bytes, int yy_len);",
     "YY_BUFFER_STATE %s(const char *yy_bytes, int yy_len, yyscan_t yyscanner);"},
    {"yy_scan_buffer", "YY_BUFFER_STATE %s(char *yy_base, size_t yy_size);",
     "YY_BUFFER_STATE %s(char *yy_base, size_t yy_size, yyscan_t yyscanner);"},
    {"yylex_destroy", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yy_push_state", "void %s(int yy_new_state);",
     "void %s(int yy_new_state, yyscan_t yyscanner);"},
    {"yy_pop_state", "void %s(void);", "void %s(yyscan_t yyscanner);"},
    {"yy_top_state", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yyunput", "", ""},
    {"input", "", nullptr},
    {"yyinput", nullptr, ""},
    {"yylex_init", nullptr, "int %s(yyscan_t *yy_scanner_p);"},
    {"yylex_init_extra", nullptr, "int %s(YY_EXTRA_TYPE yy_user_extra, yyscan_t *yy_scanner_p);"},
    {"yyalloc", "void *%s(yy_size_t yy_size);", "void *%s(yy_size_t yy_size, yyscan_t yyscanner);"},
    {"yyrealloc", "void *%s(void *yy_ptr, yy_size_t yy_size);",
     "void *%s(void *yy_ptr, yy_size_t yy_size, yyscan_t yyscanner);"},
    {"yyfree", "void %s(void *yy_ptr);", "void %s(void *yy_ptr, yyscan_t yyscanner);"},
    {"yyget_text", "char *%s(void);", "char *%s(yyscan_t yyscanner);"},
    {"yyget_leng", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yyget_in", "FILE *%s(void);", "FILE *%s(yyscan_t yyscanner);"},
    {"yyset_in", "void %s(FILE *yy_file);", "void %s(FILE *yy_file, yyscan_t yyscanner);"},
    {"yyget_out", "FILE *%s(void);", "FILE *%s(yyscan_t yyscanner);"},
    {"yyset_out", "void %s(FILE *yy_file);", "void %s(FILE *yy_file, yyscan_t yyscanner);"},
    {"yyget_debug", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yyset_debug", "void %s(int yy_flag);", "void %s(int yy_flag, yyscan_t yyscanner);"},
    {"yyget_extra", nullptr, "YY_EXTRA_TYPE %s(yyscan_t yyscanner);"},
    {"yyset_extra", nullptr, "void %s(YY_EXTRA_TYPE yy_user_extra, yyscan_t yyscanner);"},
    {"yyget_lineno", "int %s(void);", "int %s(yyscan_t yyscanner);"},
    {"yyset_lineno", "void %s(int yy_line);", "void %s(int yy_line, yyscan_t yyscanner);"},
    {"yyget_column", nullptr, "int %s(yyscan_t yyscanner);"},
    {"yyset_column", nullptr, "void %s(int yy_column, yyscan_t yyscanner);"},
    {"yyget_lval", "YYSTYPE *%s(void);", "YYSTYPE *%s(yyscan_t yyscanner);"},
    {"yyset_lval", "void %s(YYSTYPE *yy_lval_param);",
     "void %s(YYSTYPE *yy_lval_param, yyscan_t yyscanner);"},
    {"yyget_lloc", "YYLTYPE *%s(void);", "YYLTYPE *%s(yyscan_t yyscanner);"},
    {"yyset_lloc", "void %s(YYLTYPE *yy_lloc_param);",
     "void %s(YYLTYPE *yy_lloc_param, yyscan_t yyscanner);"},
};

// The entry's declaration in this run's form of scanner.
const char *declaration_of(const external_name &entry) {
    return opt_reentrant ? entry.reentrant : entry.plain;
}

bool named(const external_name &entry, const char *name) {
    return std::strcmp(entry.name, name) == 0;
}

// Whether the scanner has the routine: the noNAME words leave some out (nounput, noyyget_text,
// ...), and the accessors of the bridge come with it.
bool routine_exists(const external_name &entry) {
    for (int32_t i = 0; LEFT_OUT_ROUTINES[i] != nullptr; ++i)
        if ((routines_left_out >> i & 1) != 0 &&
            (named(entry, LEFT_OUT_ROUTINES[i]) ||
             (std::strcmp(LEFT_OUT_ROUTINES[i], "unput") == 0 && named(entry, "yyunput"))))
            return false;
    if (named(entry, "yyget_lval") || named(entry, "yyset_lval"))
        return opt_bison_bridge;
    if (named(entry, "yyget_lloc") || named(entry, "yyset_lloc"))
        return opt_bison_locations;
    return true;
}

// Whether the header of -H declares the entry: a name of this form of scanner that other files
// use. yylineno exists only with -l in the plain scanner, and a program without it may keep a
// yylineno of its own.
bool in_header(const external_name &entry) {
    const char *declaration = declaration_of(entry);
    if (declaration == nullptr || *declaration == '\0' || !routine_exists(entry))
        return false;
    bool of_lineno = named(entry, "yylineno") || named(entry, "yyget_lineno") ||
                     named(entry, "yyset_lineno");
    return opt_yylineno || opt_reentrant || !of_lineno;
}

// The name as the generated C links it: the prefix in place of "yy" (before a name without
// "yy", such as input).
std::string prefixed_name(const char *name) {
    if (opt_prefix == nullptr)
        return name;
    bool has_yy = std::strncmp(name, "yy", 2) == 0;
    return std::string(opt_prefix) + (has_yy ? name + 2 : name);
}

// The tables by what they hold, as the skeletons name them, and the letter of each.
struct table_role {
    const char *macro;
    char letter;
};

constexpr table_role TABLE_ROLES[] = {
    {"YY_ACCEPT", 'l'}, {"YY_ACCLIST", 'a'}, {"YY_EC_TABLE", 'e'}, {"YY_META", 'm'},
    {"YY_BASE", 'b'},   {"YY_DEF", 'd'},     {"YY_NXT", 'n'},      {"YY_CHK", 'c'},
};

bool tables_have_own_names() {
    return opt_prefix != nullptr || opt_reentrant;
}

// The renaming macros, one line each, at the top of the generated file: the specification's code
// keeps writing the yy names. The header has none, so that a file that includes it keeps its own
// yy names (a parser's yylex of its own, for instance).
std::string renaming_text() {
    std::string text;
    for (const external_name &entry : EXTERNAL_NAMES)
        if (declaration_of(entry) != nullptr)
            text += "#define " + std::string(entry.name) + " " + prefixed_name(entry.name) + "\n";
    return text;
}

// The header's guard: the file name in upper case, other characters as underscores.
std::string header_guard() {
    const char *base = std::strrchr(opt_header_file, '/');
    base = base != nullptr ? base + 1 : opt_header_file;
    std::string guard = "QARN_";
    for (const char *p = base; *p != '\0'; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        bool word = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        guard += word ? static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch) : '_';
    }
    return guard;
}

// The start conditions as the constants BEGIN takes, in the order they were declared.
void write_start_conditions(FILE *stream, const table_input &tables) {
    for (int32_t number = 1; number <= tables.start_conditions; ++number)
        std::fprintf(stream, "#define %s %d\n", tables.start_condition_names[number],
                     static_cast<int>(2 * (number - 1)));
}

constexpr const char *HEADER_TYPES =
    "#include <stddef.h>\n"
    "#include <stdio.h>\n"
    "\n"
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "\n"
    "/* One input of the scanner, a file or text in memory. */\n"
    "#ifndef YY_TYPEDEF_YY_BUFFER_STATE\n"
    "#define YY_TYPEDEF_YY_BUFFER_STATE\n"
    "typedef struct yy_buffer_state *YY_BUFFER_STATE;\n"
    "#endif\n"
    "#ifndef YY_TYPEDEF_YY_SIZE_T\n"
    "#define YY_TYPEDEF_YY_SIZE_T\n"
    "typedef size_t yy_size_t;\n"
    "#endif\n";

constexpr const char *HEADER_REENTRANT_TYPES =
    "\n"
    "/* The scanner object that every routine takes, and the user data it carries. */\n"
    "#ifndef YY_TYPEDEF_YY_SCANNER_T\n"
    "#define YY_TYPEDEF_YY_SCANNER_T\n"
    "typedef void *yyscan_t;\n"
    "#endif\n"
    "#ifndef YY_EXTRA_TYPE\n"
    "#define YY_EXTRA_TYPE %s\n"
    "#endif\n";

// yylex as the scanner defines it: the parser bridge's parameters first, then the scanner's.
std::string yylex_declaration() {
    std::string parameters;
    if (opt_bison_bridge)
        parameters = "YYSTYPE *yylval_param";
    if (opt_bison_locations)
        parameters += ", YYLTYPE *yylloc_param";
    if (opt_reentrant)
        parameters += std::string(parameters.empty() ? "" : ", ") + "yyscan_t yyscanner";
    return "int " + prefixed_name("yylex") + "(" + (parameters.empty() ? "void" : parameters) + ");";
}

// The declaration of yylex in the header: the specification's own YY_DECL when it has one, and
// none at all when the including file defines YY_NO_YYLEX_DECLARATION (its own YY_DECL is one
// that the header cannot know, for instance).
void write_yylex_declaration(FILE *stream) {
    std::fputs("#ifndef YY_NO_YYLEX_DECLARATION\n", stream);
    if (specification_yy_decl != nullptr) {
        std::fprintf(stream, "#ifndef YY_DECL\n%s\n#endif\nYY_DECL;\n", specification_yy_decl);
    } else {
        std::fprintf(stream, "%s\n", yylex_declaration().c_str());
    }
    std::fputs("#endif\n", stream);
}

} // namespace

void write_interface_prolog() {
    write_option_macro("QARN_C_LINKAGE", opt_header_file != nullptr);
    write_option_macro("QARN_REENTRANT", opt_reentrant);
    if (opt_prefix != nullptr)
        output_text(renaming_text().c_str());
    for (const table_role &role : TABLE_ROLES)
        write_option_macro(role.macro, tables_have_own_names(), table_name(role.letter).c_str());
}

std::string table_name(char letter) {
    std::string name(1, letter);
    if (opt_prefix != nullptr)
        return opt_prefix + name;
    return opt_reentrant ? "yy_" + name : name;
}

const char *table_const() {
    return tables_have_own_names() ? "const " : "";
}

void write_header_file(const table_input &tables, FILE *stream) {
    std::string guard = header_guard();
    std::fprintf(stream,
                 "/* Declarations of the scanner that qarn wrote into %s, for the other files of\n"
                 " * the program. Generated by qarn: edit the specification instead. */\n",
                 output_file_name);
    // The %top blocks come first inside the guard, so that a header included twice holds them once.
    std::fprintf(stream, "#ifndef %s\n#define %s\n\n", guard.c_str(), guard.c_str());
    write_top_blocks(stream);
    std::fputs(HEADER_TYPES, stream);
    if (opt_reentrant)
        std::fprintf(stream, HEADER_REENTRANT_TYPES,
                     opt_extra_type != nullptr ? opt_extra_type : "void *");

    std::fputs("\n/* The scanner's routines and variables. */\n", stream);
    for (const external_name &entry : EXTERNAL_NAMES) {
        if (named(entry, "yylex")) {
            write_yylex_declaration(stream);
        } else if (in_header(entry)) {
            std::string text = declaration_of(entry);
            text.replace(text.find("%s"), 2, prefixed_name(entry.name));
            std::fprintf(stream, "%s\n", text.c_str());
        }
    }
    std::fputs("\n/* The start conditions, for BEGIN and yy_push_state. */\n", stream);
    write_start_conditions(stream, tables);
    std::fputs("\n#ifdef __cplusplus\n}\n#endif\n", stream);
    std::fprintf(stream, "\n#endif /* %s */\n", guard.c_str());
}
