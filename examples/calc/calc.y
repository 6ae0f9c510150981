/* calc: a calculator. Each line is an expression, whose value is printed, or an assignment
 * "name = expression"; # starts a comment. Numbers are doubles; the operators are + - * / % ^
 * (power, right-associative), unary minus and parentheses. Errors are reported with their line
 * number, and the calculator goes on with the next line; the exit status is then 1.
 * The parser is made by bison; the scanner, calc.l, by qarn.
 */
%{
#include <math.h>
#include <stdio.h>
#include <string.h>

int yylex(void);
static void yyerror(const char *message);

/* The variables, by number; calc_variable gives a name its number. */
#define MAX_VARIABLES 100
static char variable_names[MAX_VARIABLES][32];
static double variable_values[MAX_VARIABLES];
static int variable_set[MAX_VARIABLES];
static int variable_count;

static int errors;
static int line_failed; /* an error in the current line: its value is not printed */
%}

%code requires {
/* The line of the token the scanner returned last (calc.l counts them). */
extern long calc_line;
/* The number of a variable, made on first use; -1 when the table is full. */
int calc_variable(const char *name);
}

%code {
static void report(const char *message, const char *detail)
{
    fprintf(stderr, "calc: line %ld: %s%s\n", calc_line, message, detail);
    ++errors;
    line_failed = 1;
}
}

%union {
    double value;
    int variable;
}
%token <value> NUMBER
%token <variable> NAME
%type <value> expression

%right '='
%left '+' '-'
%left '*' '/' '%'
%precedence NEGATIVE
%right '^'

%%

input:
    %empty
  | input line
  ;

line:
    '\n'
  | expression '\n'
        { if (!line_failed) printf("%.10g\n", $1); line_failed = 0; }
  | NAME '=' expression '\n'
        { if (!line_failed && $1 >= 0) { variable_values[$1] = $3; variable_set[$1] = 1; }
          line_failed = 0; }
  | error '\n'
        { yyerrok; line_failed = 0; }
  ;

expression:
    NUMBER
  | NAME
        { $$ = 0;
          if ($1 < 0)
              report("too many variables", "");
          else if (!variable_set[$1])
              report("not set: ", variable_names[$1]);
          else
              $$ = variable_values[$1]; }
  | expression '+' expression   { $$ = $1 + $3; }
  | expression '-' expression   { $$ = $1 - $3; }
  | expression '*' expression   { $$ = $1 * $3; }
  | expression '/' expression
        { $$ = 0; if ($3 == 0) report("division by zero", ""); else $$ = $1 / $3; }
  | expression '%' expression
        { $$ = 0; if ($3 == 0) report("division by zero", ""); else $$ = fmod($1, $3); }
  | expression '^' expression   { $$ = pow($1, $3); }
  | '-' expression %prec NEGATIVE  { $$ = -$2; }
  | '(' expression ')'          { $$ = $2; }
  ;

%%

int calc_variable(const char *name)
{
    int i;
    for (i = 0; i < variable_count; ++i)
        if (strcmp(variable_names[i], name) == 0)
            return i;
    if (variable_count == MAX_VARIABLES || strlen(name) >= sizeof variable_names[0])
        return -1;
    strcpy(variable_names[variable_count], name);
    return variable_count++;
}

static void yyerror(const char *message)
{
    report(message, "");
}

int main(void)
{
    yyparse();
    return errors != 0;
}
