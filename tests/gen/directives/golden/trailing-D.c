#define YY_DEFAULT_ACTION ECHO;
#define QARN_DIRECT
<skeleton section interface>
#define INITIAL 0
<skeleton section tables>
/* The first move of a token: the case of the move on each byte from each start state (row 0
 * unused), 0 for none. */
static const unsigned char yy_direct_first[3][256] = {
    {0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0},
    {0,1,1,1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
     1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
     1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
     1,3,4,4,4,5,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,6,4,4,1,1,1,1,1,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0},
    {0,1,1,1,1,1,1,1,1,1,2,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
     1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
     1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
     1,3,4,4,4,5,4,7,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,6,4,4,1,1,1,1,1,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
     0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}
};
<skeleton section routines>

<skeleton section matcher>
    yy_first: /* a token's first byte is in yy_c, its start state in yy_state */
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
        {
            static void *const yy_first_labels[] = {
                &&yy_jam_0, &&yy_state_3, &&yy_state_4, &&yy_state_5, &&yy_state_6,
                &&yy_state_7, &&yy_state_8, &&yy_state_9};
            goto *yy_first_labels[yy_direct_first[yy_state][yy_c]];
        }
#pragma GCC diagnostic pop
#else
        switch (yy_direct_first[yy_state][yy_c]) {
        case 1: goto yy_state_3;
        case 2: goto yy_state_4;
        case 3: goto yy_state_5;
        case 4: goto yy_state_6;
        case 5: goto yy_state_7;
        case 6: goto yy_state_8;
        case 7: goto yy_state_9;
        }
        goto yy_jam_0;
#endif
    yy_run:
        --yy_cp;
        switch (yy_state) {
        case 1: ++yy_cp; goto yy_resume_1; case 2: ++yy_cp; goto yy_resume_2; case 3: goto yy_state_3;
        case 4: goto yy_state_4; case 5: goto yy_state_5; case 6: goto yy_state_6;
        case 7: goto yy_state_7; case 8: goto yy_state_8; case 9: goto yy_state_9;
        case 10: goto yy_state_10; case 11: goto yy_state_11; case 12: goto yy_state_12;
        case 13: goto yy_state_13; case 14: goto yy_state_14; case 15: goto yy_state_15;
        case 16: goto yy_state_16; case 17: goto yy_state_17; case 18: goto yy_state_18;
        case 19: goto yy_state_19; case 20: goto yy_state_20; case 21: goto yy_state_21;
        default: goto yy_stopped;
        }
    yy_resume_1: yy_c = (unsigned char) *yy_cp; /* state 1: start state of INITIAL */
        goto yy_first;
    yy_resume_2: yy_c = (unsigned char) *yy_cp; /* state 2: start state of INITIAL at the start of a line */
        goto yy_first;
    yy_state_3: yy_c = YY_NEXT_BYTE;
        yy_act = 9;
        YY_DIRECT_MATCH;
        goto yy_rule_9; /* no byte moves it: the token cannot grow */
    yy_state_4: yy_c = YY_NEXT_BYTE;
        yy_act = 8;
        YY_DIRECT_MATCH;
        goto yy_rule_8; /* no byte moves it: the token cannot grow */
    yy_state_5: yy_c = YY_NEXT_BYTE;
        yy_act = 7; yy_last_match = yy_cp;
        if (yy_c == 'b') goto yy_state_10;
        YY_JAM(5, 7);
    yy_state_6: yy_c = YY_NEXT_BYTE;
        yy_act = 7;
        YY_DIRECT_MATCH;
        goto yy_rule_7; /* no byte moves it: the token cannot grow */
    yy_state_7: yy_c = YY_NEXT_BYTE;
        yy_act = 7; yy_last_match = yy_cp;
        if (yy_c == 'n') goto yy_state_11;
        YY_JAM(7, 7);
    yy_state_8: yy_c = YY_NEXT_BYTE;
        yy_act = 7; yy_last_match = yy_cp;
        if (yy_c == 'y') goto yy_state_13;
        if (yy_c == 'x') goto yy_state_12;
        YY_JAM(8, 7);
    yy_state_9: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'o') goto yy_state_14;
        YY_JAM(9, 7);
    yy_state_10: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'c') goto yy_state_15;
        YY_JAM(10, 0);
    yy_state_11: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'd') goto yy_state_16;
        YY_JAM(11, 0);
    yy_state_12: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'x') goto yy_state_12;
        if (yy_c == 'y') goto yy_state_13;
        YY_JAM(12, 0);
    yy_state_13: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'z') goto yy_state_17;
        YY_JAM(13, 0);
    yy_state_14: yy_c = YY_NEXT_BYTE;
        yy_act = 5;
        YY_DIRECT_MATCH;
        goto yy_rule_5; /* no byte moves it: the token cannot grow */
    yy_state_15: yy_c = YY_NEXT_BYTE;
        yy_act = 2; yy_last_match = yy_cp;
        if (yy_c == 'd') goto yy_state_19;
        if (yy_c == 'c') goto yy_state_18;
        YY_JAM(15, 2);
    yy_state_16: yy_c = YY_NEXT_BYTE;
        if (yy_c == 10) goto yy_state_20;
        YY_JAM(16, 0);
    yy_state_17: yy_c = YY_NEXT_BYTE;
        yy_act = 3;
        YY_DIRECT_MATCH;
        goto yy_rule_3; /* no byte moves it: the token cannot grow */
    yy_state_18: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'c') goto yy_state_18;
        YY_JAM(18, 6);
    yy_state_19: yy_c = YY_NEXT_BYTE;
        if (yy_c == 'e') goto yy_state_21;
        YY_JAM(19, 0);
    yy_state_20: yy_c = YY_NEXT_BYTE;
        yy_act = 4;
        YY_DIRECT_MATCH;
        goto yy_rule_4; /* no byte moves it: the token cannot grow */
    yy_state_21: yy_c = YY_NEXT_BYTE;
        yy_act = 1;
        YY_DIRECT_MATCH;
        goto yy_rule_1; /* no byte moves it: the token cannot grow */
    yy_nul_match: /* a NUL after a match of yy_act */
        yy_last_match = yy_cp;
        goto yy_at_nul;
    yy_jam_0: /* no move from a state that accepts no rule: back up */
        if (yy_c == 0) goto yy_at_nul;
        goto yy_stopped;
    yy_jam_2: yy_act = 2;
        if (yy_c == 0) goto yy_nul_match;
        YY_DIRECT_MATCH;
        goto yy_rule_2;
    yy_jam_6: yy_act = 6;
        if (yy_c == 0) goto yy_nul_match;
        YY_DIRECT_MATCH;
        goto yy_rule_6;
    yy_jam_7: yy_act = 7;
        if (yy_c == 0) goto yy_nul_match;
        YY_DIRECT_MATCH;
        goto yy_rule_7;
<skeleton section dispatch>
case 1:
yy_rule_1:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 3;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[abc/de:%s]", yytext);
	YY_BREAK
case 2:
yy_rule_2:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 1;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[a/bc:%s]", yytext);
	YY_BREAK
case 3:
yy_rule_3:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p -= 2;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[x+/yz:%s]", yytext);
	YY_BREAK
case 4:
yy_rule_4:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 3;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[end$:%s]", yytext);
	YY_BREAK
case 5:
yy_rule_5:
printf("[^go:%s]", yytext);
	YY_BREAK
case 6:
yy_rule_6:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 2;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[ab/c+:%s]", yytext);
	YY_BREAK
case 7:
yy_rule_7:
printf("(%s)", yytext);
	YY_BREAK
case 8:
yy_rule_8:
printf("|\n");
	YY_BREAK
case 9:
yy_rule_9:
printf("<%s>", yytext);
	YY_BREAK
case 10:
YY_DEFAULT_ACTION;
	YY_BREAK
<skeleton section closing>

int main(void)
{
    while (yylex() != 0) {
    }
    return 0;
}
