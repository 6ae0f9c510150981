/* A pure calculator: a reentrant bison parser with locations over a reentrant qarn scanner.
 * The scanner object is the parser's parameter and the scanner's; every error names its line
 * and columns, and the calculator goes on with the next line. */
%define api.pure full
%locations
%param {yyscan_t scanner}

%code requires {
#ifndef YY_TYPEDEF_YY_SCANNER_T
#define YY_TYPEDEF_YY_SCANNER_T
typedef void *yyscan_t;
#endif
}

%code {
#include <stdio.h>
#include "calc_scanner.h"

/* The parser's own yylex calls the scanner by its prefixed name. */
static int yylex(YYSTYPE *value, YYLTYPE *location, yyscan_t scanner)
{
    return calclex(value, location, scanner);
}

static int errors;

static void yyerror(YYLTYPE *location, yyscan_t scanner, const char *message)
{
    (void) scanner;
    ++errors;
    fprintf(stderr, "%d:%d-%d: %s\n", location->first_line, location->first_column,
            location->last_column, message);
}
}

%union {
    double value;
}
%token <value> NUMBER
%token UNKNOWN
%type <value> expression
%left '+' '-'
%left '*' '/'
%precedence NEGATIVE

%%
lines:
    %empty
  | lines line
  ;
line:
    expression '\n'     { printf("%g\n", $1); }
  | '\n'
  | error '\n'          { yyerrok; }
  ;
expression:
    NUMBER
  | expression '+' expression   { $$ = $1 + $3; }
  | expression '-' expression   { $$ = $1 - $3; }
  | expression '*' expression   { $$ = $1 * $3; }
  | expression '/' expression   { $$ = $1 / $3; }
  | '-' expression %prec NEGATIVE { $$ = -$2; }
  | '(' expression ')'          { $$ = $2; }
  ;
%%
int main(void)
{
    yyscan_t scanner;
    if (calclex_init(&scanner) != 0)
        return 2;
    calcset_in(stdin, scanner);
    calcset_column(0, scanner);
    yyparse(scanner);
    calclex_destroy(scanner);
    return errors > 0;
}
