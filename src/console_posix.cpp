// The console on a POSIX terminal: termios for the keyboard, ANSI control
// sequences for the cursor. A frame's bytes are collected and written at once,
// before every sleep and every wait for a key.
#include "bricks.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

termios savedTermios;
bool consoleOpen = false;

char output[1 << 16];  // holds a whole first drawing of the field
size_t outputLength = 0;

int cursorX = 1, cursorY = 1;

// CP949 text is converted to the terminal's character set; where that is not
// possible the bytes go out as they are.
iconv_t toTerminal = (iconv_t)-1;
char lastSource[256];
size_t lastSourceLength = 0;
char lastConverted[1024];
size_t lastConvertedLength = 0;

void writeAll(const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone; nothing more can be shown
        bytes += n;
        length -= (size_t)n;
    }
}

void flushOutput()
{
    writeAll(output, outputLength);
    outputLength = 0;
}

void emit(const char *bytes, size_t length)
{
    if (outputLength + length > sizeof output) flushOutput();
    if (length > sizeof output) {
        writeAll(bytes, length);
        return;
    }
    std::memcpy(output + outputLength, bytes, length);
    outputLength += length;
}

void emit(const char *text)
{
    emit(text, std::strlen(text));
}

void emitCursorMove(int x, int y)
{
    char sequence[32];
    int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", y, x);
    emit(sequence, (size_t)length);
}

bool isAscii(const char *text, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if ((unsigned char)text[i] >= 0x80) return false;
    return true;
}

// The title is written every frame, so the last conversion is kept.
void emitConverted(const char *text, size_t length)
{
    if (toTerminal == (iconv_t)-1 || isAscii(text, length) || length > sizeof lastSource) {
        emit(text, length);
        return;
    }
    if (length != lastSourceLength || std::memcmp(text, lastSource, length) != 0) {
        char *in = const_cast<char *>(text);
        size_t inLeft = length;
        char *out = lastConverted;
        size_t outLeft = sizeof lastConverted;
        iconv(toTerminal, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toTerminal, &in, &inLeft, &out, &outLeft) == (size_t)-1) {
            emit(text, length);
            return;
        }
        std::memcpy(lastSource, text, length);
        lastSourceLength = length;
        lastConvertedLength = sizeof lastConverted - outLeft;
    }
    emit(lastConverted, lastConvertedLength);
}

bool onScreen(int x, int y)
{
    return x >= 1 && x <= SCREEN_COLUMNS && y >= 1 && y <= SCREEN_ROWS;
}

// One row's worth of text at the cursor, with the part outside the screen left out.
void writeRun(const char *text, size_t length)
{
    int first = cursorX;
    size_t skip = first < 1 ? (size_t)(1 - first) : 0;
    int last = first + (int)length - 1;
    if (last > SCREEN_COLUMNS) last = SCREEN_COLUMNS;
    cursorX += (int)length;
    if (cursorY < 1 || cursorY > SCREEN_ROWS || skip >= length || last < first + (int)skip) return;
    emitCursorMove(first + (int)skip, cursorY);
    emitConverted(text + skip, (size_t)(last - first + 1) - skip);
}

}  // namespace

int openConsole()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
        std::fprintf(stderr, "bricks: needs a terminal: standard input and output must be a terminal\n");
        return 0;
    }
    std::setlocale(LC_CTYPE, "");
    toTerminal = iconv_open(nl_langinfo(CODESET), "CP949");

    std::atexit(closeConsole);
    termios raw = savedTermios;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);  // ISIG stays: Ctrl-C still works
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    consoleOpen = true;
    return 1;
}

void closeConsole()
{
    if (!consoleOpen) return;
    consoleOpen = false;
    emit("\x1b[?25h");
    flushOutput();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
}

void moveCursor(int x, int y)
{
    cursorX = x;
    cursorY = y;
}

void setCursorVisible(int visible)
{
    emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

// Blanks the whole terminal, which covers the 80x25 screen and more.
void clearScreen()
{
    moveCursor(1, 1);
    emit("\x1b[H\x1b[2J");
}

void writeChar(char c)
{
    if (onScreen(cursorX, cursorY)) {
        emitCursorMove(cursorX, cursorY);
        emit(&c, 1);
    }
    cursorX++;
}

void writeText(const char *text)
{
    for (;;) {
        const char *lineFeed = std::strchr(text, '\n');
        size_t length = lineFeed ? (size_t)(lineFeed - text) : std::strlen(text);
        writeRun(text, length);
        if (!lineFeed) return;
        moveCursor(1, cursorY + 1);
        text = lineFeed + 1;
    }
}

int keyWaiting()
{
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) > 0;
}

int readKey()
{
    unsigned char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    return key;
}

// Sleeps the whole time even when a signal arrives.
void sleepFor(int milliseconds)
{
    flushOutput();
    timespec left = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void waitForKey()
{
    writeText("Press any key to continue . . . ");
    flushOutput();
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed during play do not end the wait
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    while (poll(&in, 1, -1) < 0 && errno == EINTR) {
    }
    readKey();
    emit("\r\n");
}

int redrawWanted()
{
    return 0;
}
