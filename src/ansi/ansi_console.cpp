// The console on an ANSI terminal: the program draws into the screen record;
// before every sleep and every wait for a key, what changed goes to the
// terminal in one write, the cursor's visibility with it.
#include "console.h"
#include "key_queue.h"
#include "prompt.h"
#include "screen.h"
#include "sequences.h"
#include "terminal.h"

#include <cstring>

namespace {

bool consoleOpen = false;
bool cursorVisible = true;
int cursorSent = -1;  // the visibility the terminal was last sent: 0, 1, or -1 for none yet

// Ctrl-L: the picture is painted again; still a key to the game.
constexpr int REPAINT_KEY = 0x0C;

static_assert(sizeof sequence::HIDE_CURSOR + screen::MAX_UPDATE <= terminal::MOST_SENT, "one flush is one send");
char output[terminal::MOST_SENT];

// The terminal's picture is lost: the next flush paints it whole, the cursor too.
void forgetTerminal()
{
    screen::forget();
    cursorSent = -1;
}

// Sends what brings the terminal up to the picture, in one write.
void sendPicture()
{
    size_t length = 0;
    if (cursorSent != (int)cursorVisible) {
        const char *cursor = cursorVisible ? sequence::SHOW_CURSOR : sequence::HIDE_CURSOR;
        length = std::strlen(cursor);
        std::memcpy(output, cursor, length);
        cursorSent = (int)cursorVisible;
    }
    length += screen::update(output + length);
    terminal::send(output, length);
}

// Before a sleep or a wait: a picture the terminal lost is painted whole.
// False when the player left while the terminal was too small.
bool flush()
{
    if (!terminal::roomToPlay()) return false;
    if (terminal::pictureLost()) forgetTerminal();
    sendPicture();
    return true;
}

// How many bytes the key at the start of bytes takes: an escape sequence (a
// function or arrow key, ESC [ ... and its final byte or ESC O and a letter;
// Alt with a key) is one key, as the player pressed one. A terminal sends a
// sequence whole, so one never runs on into what arrives later.
size_t keyLength(const char *bytes, size_t length)
{
    if (bytes[0] != 0x1b || length < 2 || bytes[1] == 0x1b) return 1;
    if (bytes[1] == 'O') return length < 3 ? 2 : 3;
    if (bytes[1] != '[') return 2;
    size_t end = 2;
    while (end < length && bytes[end] >= 0x20 && bytes[end] <= 0x3F) end++;  // parameters and intermediates
    return end < length && bytes[end] >= 0x40 && bytes[end] <= 0x7E ? end + 1 : end;
}

// Whatever the player has typed joins the key queue, a key at a time. Ctrl-L
// asks for the repaint as it arrives, so it is never lost to a flood; it
// stops the paddle as any other key.
void takeTypedKeys()
{
    char bytes[256];
    size_t length;
    while ((length = terminal::readTyped(bytes, sizeof bytes)) > 0)
        for (size_t i = 0; i < length; i += keyLength(bytes + i, length - i)) {
            if (bytes[i] == REPAINT_KEY) forgetTerminal();
            keys::arrive((unsigned char)bytes[i]);
        }
}

// A row of the picture as the game wrote it, without its trailing blanks.
using RowText = char[SCREEN_COLUMNS * 2 + 1];
void copyRow(int y, RowText &text)
{
    size_t length = 0;
    for (int x = 1; x <= SCREEN_COLUMNS; x++) {
        const char *cell = screen::pictureAt(x, y);
        size_t size = std::strlen(cell);
        std::memcpy(text + length, cell, size);
        length += size;
    }
    while (length > 0 && text[length - 1] == ' ') length--;
    text[length] = '\0';
}

// The last row as it was when the screen was last cleared: the last frame's
// status line, which the closing screen's clear blanks before any flush
// shows it.
RowText lastRowBeforeClear = "";

// The closing screen's first row as the game wrote it, and the last frame's
// status line, for the terminal.
void tellClosing()
{
    RowText message;
    copyRow(1, message);
    terminal::showClosing(message, lastRowBeforeClear);
}

}  // namespace

void fitConsole()
{
    terminal::askToFit();
}

bool openConsole()
{
    if (!terminal::open()) return false;
    screen::reset(terminal::encoder());
    cursorSent = -1;
    keys::clear();
    consoleOpen = true;
    return true;
}

void closeConsole()
{
    if (!consoleOpen) return;
    sendPicture();
    consoleOpen = false;
    terminal::close();
}

bool canShowKorean()
{
    return terminal::canShowKorean();
}

void moveCursor(int x, int y)
{
    screen::moveTo(x, y);
}

void setCursorVisible(int visible)
{
    cursorVisible = visible != 0;
}

// Blanks the whole picture; the terminal is cleared whole at the next flush.
void clearScreen()
{
    copyRow(SCREEN_ROWS, lastRowBeforeClear);
    moveCursor(1, 1);
    screen::clear();
}

void writeChar(char c)
{
    screen::writeChar(c);
}

void writeText(const char *text)
{
    screen::writeText(text);
}

bool keyWaiting()
{
    takeTypedKeys();
    return keys::waiting();
}

// A terminal that is gone has no key: 0, as a key that stops the paddle.
int readKey()
{
    takeTypedKeys();
    if (!keys::waiting()) return 0;
    return keys::take();
}

bool sleepFor(int milliseconds)
{
    if (!flush()) return false;
    terminal::sleep(milliseconds);
    return true;
}

// Keys typed during play are thrown away before the prompt shows; any key
// after it ends the wait. The closing screen is painted again whenever the
// terminal lost it meanwhile. The prompt's line is ended once the key is in,
// for a terminal that keeps what the game showed. The terminal is told of
// the closing screen first, with the message the game wrote there.
bool waitForKey()
{
    terminal::dropTypedKeys();
    keys::clear();
    tellClosing();
    writeText(terminal::playerReadsKorean() && terminal::canShowKorean() ? prompt::IN_KOREAN : prompt::IN_ENGLISH);
    if (!flush()) return false;
    while (!terminal::waitForKeyOrRepaint())
        if (!flush()) return false;
    readKey();
    terminal::send("\r\n", 2);
    return true;
}
