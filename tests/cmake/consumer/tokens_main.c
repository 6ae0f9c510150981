/* Counts the tokens that the scanner of tokens.l returns, reaching it by the names that
 * qarn_add_scanner's HEADER declares (toklex under -Ptok). */
#include <stdio.h>

#include "tokens.h"

int main(void)
{
    int words = 0, numbers = 0, token;
    while ((token = toklex()) != 0) {
        if (token == 1)
            ++words;
        else
            ++numbers;
    }
    printf("%d words, %d numbers\n", words, numbers);
    return 0;
}
