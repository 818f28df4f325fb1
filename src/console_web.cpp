// The console in a web page: the page's terminal (xterm.js) is sent the same
// control sequences as a terminal, once per flush, and the keys typed into it
// wait in a queue on the page. Sleeps and the closing wait hand the browser
// back its turn through Asyncify, so the game loop keeps its blocking calls.
//
// The page supplies, on the module object: bricksShow(bytes) to write CP949
// bytes and control sequences to its terminal, bricksKeys (an array of key
// bytes), bricksKeyArrived (set here, called by the page when a key comes)
// and bricksEnded() for the end of the program.
#include "bricks.h"
#include "screen.h"

#include <cstring>
#include <emscripten.h>

namespace {

// JavaScript, not C++: kept as written.
// clang-format off
EM_JS(void, showOnPage, (const char *bytes, size_t length), {
    Module.bricksShow(HEAPU8.subarray(bytes, bytes + length));
});

EM_JS(int, pageKeysWaiting, (), {
    return Module.bricksKeys.length;
});

EM_JS(int, takePageKey, (), {
    return Module.bricksKeys.shift();
});

EM_JS(void, dropPageKeys, (), {
    Module.bricksKeys.length = 0;
});

EM_ASYNC_JS(void, waitForPageKey, (), {
    while (Module.bricksKeys.length === 0)
        await new Promise(resolve => { Module.bricksKeyArrived = resolve; });
    Module.bricksKeyArrived = null;
});

EM_JS(void, endOnPage, (), {
    Module.bricksEnded();
});
// clang-format on

constexpr int REPAINT_KEY = 0x0c;  // Ctrl-L
constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char PROMPT[] = "Press any key to continue . . . ";

bool consoleOpen = false;
bool cursorVisible = true;
int cursorSent = -1;  // the visibility the terminal was last sent: 0, 1, or -1 for none yet

char output[sizeof HIDE_CURSOR + screen::MAX_UPDATE];

// Whatever brings the page's terminal up to the picture, in one write.
void flushOutput()
{
    size_t length = 0;
    if (cursorSent != (int)cursorVisible) {
        const char *sequence = cursorVisible ? SHOW_CURSOR : HIDE_CURSOR;
        length = std::strlen(sequence);
        std::memcpy(output, sequence, length);
        cursorSent = (int)cursorVisible;
    }
    length += screen::update(output + length);
    if (length > 0) showOnPage(output, length);
}

}  // namespace

int openConsole()
{
    screen::reset(nullptr);  // CP949 goes to the page as it is; the page decodes it
    cursorSent = -1;
    consoleOpen = true;
    return 1;
}

// The page is told the program has ended, and offers a new game.
void closeConsole()
{
    if (!consoleOpen) return;
    flushOutput();
    consoleOpen = false;
    endOnPage();
}

void setCursorVisible(int visible)
{
    cursorVisible = visible != 0;
}

int keyWaiting()
{
    return pageKeysWaiting() > 0;
}

// Ctrl-L repaints the whole picture at the next flush, and is a key like any other.
int readKey()
{
    if (!pageKeysWaiting()) waitForPageKey();
    int key = takePageKey();
    if (key == REPAINT_KEY) {
        screen::forget();
        cursorSent = -1;
    }
    return key;
}

void sleepFor(int milliseconds)
{
    flushOutput();
    emscripten_sleep((unsigned)milliseconds);
}

void waitForKey()
{
    dropPageKeys();  // keys typed during play do not end the wait; every key after the prompt does
    writeText(PROMPT);
    flushOutput();
    readKey();
}
