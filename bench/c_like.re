/* The C-like token set of the throughput benchmark written for re2c, the reference of direct
   code: the same rules in the same order, the same tokens counted. The input is read whole and
   ends in a NUL sentinel. */
#include <stdio.h>
#include <stdlib.h>

static long count_tokens(const unsigned char *start, const unsigned char *limit)
{
    const unsigned char *YYCURSOR = start, *YYMARKER = start, *YYLIMIT = limit;
    long tokens = 0;
    for (;;) {
        const unsigned char *token = YYCURSOR;
        /*!re2c
        re2c:define:YYCTYPE = "unsigned char";
        re2c:yyfill:enable = 0;
        re2c:eof = 0;

        D = [0-9];
        L = [A-Za-z_];
        H = [0-9a-fA-F];

        $ { return tokens; }
        "auto" | "break" | "case" | "char" | "const" | "continue" | "default" | "do" | "double"
            | "else" | "enum" | "extern" | "float" | "for" | "goto" | "if" | "int" | "long"
            | "register" | "return" | "short" | "signed" | "sizeof" | "static" | "struct"
            | "switch" | "typedef" | "union" | "unsigned" | "void" | "volatile" | "while"
            { ++tokens; continue; }
        L (L | D)* { ++tokens; continue; }
        "0" [xX] H+ [uUlL]* { ++tokens; continue; }
        D+ [uUlL]* { ++tokens; continue; }
        D+ "." D* ([eE] [-+]? D+)? [fFlL]? { ++tokens; continue; }
        ["] ([^"\\\n] | "\\" [^\n])* ["] { ++tokens; continue; }
        ['] ([^'\\\n] | "\\" [^\n])+ ['] { ++tokens; continue; }
        "/*" ([^*] | "*"+ [^*/])* "*"+ "/" { ++tokens; continue; }
        "//" [^\n]* { ++tokens; continue; }
        "->" | "++" | "--" | "<<" | ">>" | "<=" | ">=" | "==" | "!=" | "&&" | "||"
            { ++tokens; continue; }
        "+=" | "-=" | "*=" | "/=" | "%=" | "&=" | "^=" | "|=" | "<<=" | ">>="
            { ++tokens; continue; }
        [-+*/%=<>!&|^~?:;,.(){}[\]] { ++tokens; continue; }
        "#" [^\n]* {
            /* A line directive only at the start of a line; elsewhere '#' is a token alone. */
            if (token != start && token[-1] != '\n')
                YYCURSOR = token + 1;
            ++tokens;
            continue;
        }
        [ \t\n]+ { continue; }
        * { ++tokens; continue; }
        */
    }
}

int main(void)
{
    size_t size = 0, room = 1 << 20, n;
    unsigned char *text = malloc(room + 1);
    while (text != NULL && (n = fread(text + size, 1, room - size, stdin)) > 0) {
        size += n;
        if (size == room)
            text = realloc(text, (room *= 2) + 1);
    }
    if (text == NULL)
        return 1;
    text[size] = 0;
    printf("%ld tokens\n", count_tokens(text, text + size));
    return 0;
}
