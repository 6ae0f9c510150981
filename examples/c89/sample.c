/* A sample of C89: every kind of token, then some errors. */
#include <stdio.h>
#define SQUARE(x) \
    ((x) * (x))

static const char *names[] = { "tab\there", L"wide", "a\
b", "quote \" and \\ and \x41\101" };

int main(void)
{
    unsigned long big = 0xFFul + 017 + 42L + 7u;
    double d = 1.5e-3 + .25f + 6. + 2E10L;
    char c = '\n', q = '\'', o = '\0', w = L'x', h = '\x7f';
    registerint i;
    for (i = 0; i < 10 && big >= 3; ++i) {
        big <<= 1; big >>= 2; big ^= ~i | (i & 1);
        d = i ? d / 2 : -d;
    }
    switch (c) { case 'a': goto done; default: break; }
done:
    return sizeof names / sizeof *names != 4 ... ;
}
int bad = 09 + 0x + 1e + '\q' + '' + @;
char *s = "no end
char t = 'x
/* never closed
