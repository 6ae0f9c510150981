/* Two prefixed scanners in one program, through their headers only: each is driven in turn,
 * a token at a time, so that their states must stay apart; then the first scans a string. */
#include "calc.h"
#include "cfg.h"

int main(void)
{
    int calc_going = 1, cfg_going = 1;
    YY_BUFFER_STATE buffer;
    calcin = fopen("calc.txt", "r");
    cfgin = fopen("cfg1.txt", "r");
    if (calcin == NULL || cfgin == NULL)
        return 2;
    while (calc_going || cfg_going) {
        if (calc_going)
            calc_going = calclex() != 0;
        if (cfg_going)
            cfg_going = cfglex() != 0;
    }
    buffer = calc_scan_string("34 # in memory\n");
    calclex();
    printf("\ncalc at line %d", calclineno); /* the scanner of -l counts lines */
    calc_delete_buffer(buffer);
    calclex_destroy();
    cfglex_destroy();
    printf("\nINITIAL %d, COMMENT %d\n", INITIAL, COMMENT);
    return 0;
}
