#define YY_DEFAULT_ACTION ECHO;
#define QARN_DIRECT
<skeleton section interface>
#define INITIAL 0
<skeleton section tables>
<skeleton section routines>

<skeleton section matcher>
        switch (yy_state) {
        case 1: goto yy_state_1;
        case 2: goto yy_state_2;
        case 3: goto yy_resume_3;
        case 4: goto yy_resume_4;
        case 5: goto yy_resume_5;
        case 6: goto yy_resume_6;
        case 7: goto yy_resume_7;
        case 8: goto yy_resume_8;
        case 9: goto yy_resume_9;
        case 10: goto yy_state_10;
        case 11: goto yy_state_11;
        case 12: goto yy_state_12;
        case 13: goto yy_state_13;
        case 14: goto yy_resume_14;
        case 15: goto yy_resume_15;
        case 16: goto yy_state_16;
        case 17: goto yy_resume_17;
        case 18: goto yy_resume_18;
        case 19: goto yy_state_19;
        case 20: goto yy_resume_20;
        case 21: goto yy_resume_21;
        default: goto yy_stopped;
        }
    yy_state_1: /* state 1: start state of INITIAL */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 1;
            goto yy_at_nul;
        case 1: case 2: case 3: case 4: case 5: case 6:
        case 7: case 8: case 9: case 11: case 12: case 13:
        case 14: case 15: case 16: case 17: case 18: case 19:
        case 20: case 21: case 22: case 23: case 24: case 25:
        case 26: case 27: case 28: case 29: case 30: case 31:
        case ' ': case '!': case '"': case '#': case '$': case '%':
        case '&': case '\'': case '(': case ')': case '*': case '+':
        case ',': case '-': case '.': case '/': case '0': case '1':
        case '2': case '3': case '4': case '5': case '6': case '7':
        case '8': case '9': case ':': case ';': case '<': case '=':
        case '>': case '?': case '@': case 'A': case 'B': case 'C':
        case 'D': case 'E': case 'F': case 'G': case 'H': case 'I':
        case 'J': case 'K': case 'L': case 'M': case 'N': case 'O':
        case 'P': case 'Q': case 'R': case 'S': case 'T': case 'U':
        case 'V': case 'W': case 'X': case 'Y': case 'Z': case '[':
        case '\\': case ']': case '^': case '_': case '`': case '{':
        case '|': case '}': case '~': case 127:
            ++yy_cp;
            goto yy_state_3;
        case 10:
            ++yy_cp;
            goto yy_state_4;
        case 'a':
            ++yy_cp;
            goto yy_state_5;
        case 'b': case 'c': case 'd': case 'f': case 'g': case 'h':
        case 'i': case 'j': case 'k': case 'l': case 'm': case 'n':
        case 'o': case 'p': case 'q': case 'r': case 's': case 't':
        case 'u': case 'v': case 'w': case 'y': case 'z':
            ++yy_cp;
            goto yy_state_6;
        case 'e':
            ++yy_cp;
            goto yy_state_7;
        case 'x':
            ++yy_cp;
            goto yy_state_8;
        default:
            goto yy_stopped;
        }
    yy_state_2: /* state 2: start state of INITIAL at the start of a line */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 2;
            goto yy_at_nul;
        case 1: case 2: case 3: case 4: case 5: case 6:
        case 7: case 8: case 9: case 11: case 12: case 13:
        case 14: case 15: case 16: case 17: case 18: case 19:
        case 20: case 21: case 22: case 23: case 24: case 25:
        case 26: case 27: case 28: case 29: case 30: case 31:
        case ' ': case '!': case '"': case '#': case '$': case '%':
        case '&': case '\'': case '(': case ')': case '*': case '+':
        case ',': case '-': case '.': case '/': case '0': case '1':
        case '2': case '3': case '4': case '5': case '6': case '7':
        case '8': case '9': case ':': case ';': case '<': case '=':
        case '>': case '?': case '@': case 'A': case 'B': case 'C':
        case 'D': case 'E': case 'F': case 'G': case 'H': case 'I':
        case 'J': case 'K': case 'L': case 'M': case 'N': case 'O':
        case 'P': case 'Q': case 'R': case 'S': case 'T': case 'U':
        case 'V': case 'W': case 'X': case 'Y': case 'Z': case '[':
        case '\\': case ']': case '^': case '_': case '`': case '{':
        case '|': case '}': case '~': case 127:
            ++yy_cp;
            goto yy_state_3;
        case 10:
            ++yy_cp;
            goto yy_state_4;
        case 'a':
            ++yy_cp;
            goto yy_state_5;
        case 'b': case 'c': case 'd': case 'f': case 'h': case 'i':
        case 'j': case 'k': case 'l': case 'm': case 'n': case 'o':
        case 'p': case 'q': case 'r': case 's': case 't': case 'u':
        case 'v': case 'w': case 'y': case 'z':
            ++yy_cp;
            goto yy_state_6;
        case 'e':
            ++yy_cp;
            goto yy_state_7;
        case 'g':
            ++yy_cp;
            goto yy_state_9;
        case 'x':
            ++yy_cp;
            goto yy_state_8;
        default:
            goto yy_stopped;
        }
    yy_state_3: /* state 3: accepts rule 9 */
        yy_act = 9;
        yy_last_match = yy_cp;
    yy_resume_3: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 3;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
    yy_state_4: /* state 4: accepts rule 8 */
        yy_act = 8;
        yy_last_match = yy_cp;
    yy_resume_4: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 4;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
    yy_state_5: /* state 5: accepts rule 7 */
        yy_act = 7;
        yy_last_match = yy_cp;
    yy_resume_5: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 5;
            goto yy_at_nul;
        case 'b':
            ++yy_cp;
            goto yy_state_10;
        default:
            goto yy_stopped;
        }
    yy_state_6: /* state 6: accepts rule 7 */
        yy_act = 7;
        yy_last_match = yy_cp;
    yy_resume_6: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 6;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
    yy_state_7: /* state 7: accepts rule 7 */
        yy_act = 7;
        yy_last_match = yy_cp;
    yy_resume_7: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 7;
            goto yy_at_nul;
        case 'n':
            ++yy_cp;
            goto yy_state_11;
        default:
            goto yy_stopped;
        }
    yy_state_8: /* state 8: accepts rule 7 */
        yy_act = 7;
        yy_last_match = yy_cp;
    yy_resume_8: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 8;
            goto yy_at_nul;
        case 'x':
            ++yy_cp;
            goto yy_state_12;
        case 'y':
            ++yy_cp;
            goto yy_state_13;
        default:
            goto yy_stopped;
        }
    yy_state_9: /* state 9: accepts rule 7 */
        yy_act = 7;
        yy_last_match = yy_cp;
    yy_resume_9: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 9;
            goto yy_at_nul;
        case 'o':
            ++yy_cp;
            goto yy_state_14;
        default:
            goto yy_stopped;
        }
    yy_state_10: /* state 10 */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 10;
            goto yy_at_nul;
        case 'c':
            ++yy_cp;
            goto yy_state_15;
        default:
            goto yy_stopped;
        }
    yy_state_11: /* state 11 */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 11;
            goto yy_at_nul;
        case 'd':
            ++yy_cp;
            goto yy_state_16;
        default:
            goto yy_stopped;
        }
    yy_state_12: /* state 12 */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 12;
            goto yy_at_nul;
        case 'x':
            ++yy_cp;
            goto yy_state_12;
        case 'y':
            ++yy_cp;
            goto yy_state_13;
        default:
            goto yy_stopped;
        }
    yy_state_13: /* state 13 */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 13;
            goto yy_at_nul;
        case 'z':
            ++yy_cp;
            goto yy_state_17;
        default:
            goto yy_stopped;
        }
    yy_state_14: /* state 14: accepts rule 5 */
        yy_act = 5;
        yy_last_match = yy_cp;
    yy_resume_14: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 14;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
    yy_state_15: /* state 15: accepts rule 2 */
        yy_act = 2;
        yy_last_match = yy_cp;
    yy_resume_15: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 15;
            goto yy_at_nul;
        case 'c':
            ++yy_cp;
            goto yy_state_18;
        case 'd':
            ++yy_cp;
            goto yy_state_19;
        default:
            goto yy_stopped;
        }
    yy_state_16: /* state 16 */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 16;
            goto yy_at_nul;
        case 10:
            ++yy_cp;
            goto yy_state_20;
        default:
            goto yy_stopped;
        }
    yy_state_17: /* state 17: accepts rule 3 */
        yy_act = 3;
        yy_last_match = yy_cp;
    yy_resume_17: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 17;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
    yy_state_18: /* state 18: accepts rule 6 */
        yy_act = 6;
        yy_last_match = yy_cp;
    yy_resume_18: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 18;
            goto yy_at_nul;
        case 'c':
            ++yy_cp;
            goto yy_state_18;
        default:
            goto yy_stopped;
        }
    yy_state_19: /* state 19 */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 19;
            goto yy_at_nul;
        case 'e':
            ++yy_cp;
            goto yy_state_21;
        default:
            goto yy_stopped;
        }
    yy_state_20: /* state 20: accepts rule 4 */
        yy_act = 4;
        yy_last_match = yy_cp;
    yy_resume_20: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 20;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
    yy_state_21: /* state 21: accepts rule 1 */
        yy_act = 1;
        yy_last_match = yy_cp;
    yy_resume_21: /* entered by the switch on yy_state: nothing to record */
        switch ((unsigned char) *yy_cp) {
        case 0: /* a NUL: maybe the end of the buffered text */
            yy_state = 21;
            goto yy_at_nul;
        default:
            goto yy_stopped;
        }
<skeleton section dispatch>
case 1:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 3;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[abc/de:%s]", yytext);
	YY_BREAK
case 2:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 1;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[a/bc:%s]", yytext);
	YY_BREAK
case 3:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p -= 2;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[x+/yz:%s]", yytext);
	YY_BREAK
case 4:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 3;
YY_DO_BEFORE_ACTION; /* set up yytext again */
printf("[end$:%s]", yytext);
	YY_BREAK
case 5:
printf("[^go:%s]", yytext);
	YY_BREAK
case 6:
YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */
yy_c_buf_p = yy_b_buf_p + 2;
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
YY_DEFAULT_ACTION;
	YY_BREAK
<skeleton section closing>

int main(void)
{
    while (yylex() != 0) {
    }
    return 0;
}
