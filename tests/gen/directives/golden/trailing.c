/* Matches input with compressed tables and prints each token by its rule number. A byte becomes a
   class through e; b of the state plus that class picks a cell. If c of the cell equals the state,
   n holds the next state; otherwise d names the state to try instead. When no move is left, l
   gives the rule whose case runs. */
#define YY_DEFAULT_ACTION ECHO;
#define QARN_USE_ECS
#define QARN_USE_MECS
<skeleton section interface>
#define INITIAL 0
<skeleton section tables>
#define YY_JAM 22
#define YY_JAM_BASE 28
#define YY_TEMPLATE 23
static char l[23] =
    {   0,
       -2,   -2,    9,    8,    7,    7,    7,    7,    7,    0,
        0,    0,    0,    5,    2,    0,    3,    6,    0,    4,
        1,    0
    } ;

/* Bytes that no rule tells apart share a class: newline is 2, a is 3, and f, h to m and p to w are
   all 8. */
static char e[128] =
    {   0,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    2,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1,    1,    1,    3,    4,    5,    6,

        7,    8,    9,    8,    8,    8,    8,    8,    8,   10,
       11,    8,    8,    8,    8,    8,    8,    8,    8,   12,
       13,   14,    1,    1,    1,    1,    1
    } ;

/* All 14 classes fall into one meta-class, so template 23 needs a single cell, b[23] + 1 = 4. */
static char m[15] =
    {   0,
        1,    1,    1,    1,    1,    1,    1,    1,    1,    1,
        1,    1,    1,    1
    } ;

/* States without moves of their own have base 28, the value of YY_JAM_BASE. */
static short int b[24] =
    {   0,
        0,   12,   28,   28,   24,   28,   17,    4,   15,   20,
       14,   10,    4,   28,    0,    8,   28,    4,    1,   28,
       28,   28,    3
    } ;

static short int d[24] =
    {   0,
       23,   23,   22,   22,   22,   22,   22,   22,   22,   22,
       22,   22,   22,   22,   22,   22,   22,   22,   22,   22,
       22,-32767,   22
    } ;

/* In state 1, class 8 picks cell 8, which c gives to state 19; d[1] = 23 then leads to cell 4 and
   state 6. */
static short int n[43] =
    {   0,
        3,    4,    5,    6,   18,   19,    7,   21,   18,   20,
       22,    8,    3,    4,    5,   12,   13,   17,    7,   16,
        9,   12,   13,    8,   15,   14,   11,   10,   22,   22,
       22,   22,   22,   22,   22,   22,   22,   22,   22,   22,
       22,   22
    } ;

/* Cell 11 belongs to no state, so its check is 0 and its next state is the jam state 22. */
static short int c[43] =
    {   0,
        1,    1,    1,   23,   15,   15,    1,   19,   18,   16,
        0,    1,    2,    2,    2,    8,    8,   13,    2,   11,
        2,   12,   12,    2,   10,    9,    7,    5,   22,   22,
       22,   22,   22,   22,   22,   22,   22,   22,   22,   22,
       22,   22
    } ;

<skeleton section routines>

<skeleton section matcher>
<skeleton section dispatch>
case 1:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 2;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[abc/de:%s]", yytext);
	YY_BREAK
case 2:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[a/bc:%s]", yytext);
	YY_BREAK
case 3:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
/* x+ varies in length but yz does not, so the cut is counted back from the end. */
yy_c_buf_p -= 2;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[x+/yz:%s]", yytext);
	YY_BREAK
case 4:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 2;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[end$:%s]", yytext);
	YY_BREAK
case 5:
/* State 14 is entered only from state 9, and state 9 only from state 2. */
printf("[^go:%s]", yytext);
	YY_BREAK
case 6:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 1;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[ab/c+:%s]", yytext);
	YY_BREAK
case 7:
printf("(%s)", yytext);
	YY_BREAK
case 8:
printf("|\n");
	YY_BREAK
case 9:
printf("<%s>", yytext);
	YY_BREAK
case 10:
/* No entry of l is 10, so l never selects this case. */
YY_DEFAULT_ACTION;
	YY_BREAK
<skeleton section closing>

int main(void)
{
    while (yylex() != 0) {
    }
    return 0;
}
