// Prints the texts the game shows on the page, one a line, in the game's own
// CP949 bytes: the title, the status line's format, the closing messages and
// both closing prompts. The page's font is cut down to their characters
// (hangul-font.py). The English titles and messages are left out: they are
// for consoles that cannot show Korean, and the page always can.
//
// Built by Emscripten with the page and run by node while it is built.
#include <cstdio>
#include <cstring>

#include "prompt.h"
#include "texts.h"

int main()
{
    const char *const shown[] = {
        texts::TITLE,        texts::STATUS_FORMAT, texts::WON_MESSAGE,
        texts::LOST_MESSAGE, prompt::IN_ENGLISH,   prompt::IN_KOREAN,
    };
    for (const char *text : shown) {
        // A text's own line feed ends its line; none has one inside.
        std::fwrite(text, 1, std::strcspn(text, "\n"), stdout);
        std::fputc('\n', stdout);
    }
    return std::ferror(stdout) ? 1 : 0;
}
