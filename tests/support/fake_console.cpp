/*
 * Stands in for the game's console calls with one global record that tests script and inspect
 * through namespace fake. Writes change the screen array and move the cursor, and sleepFor copies
 * the screen into frames, so a frame holds what was drawn before that sleep. Key reads drain the
 * queue that pushKeys fills. The record outlives a single test, so reset has to run before a test
 * relies on its fields.
 */
#include "fake_console.h"

#include <cstdio>
#include <cstring>

#include "bricks.h"

namespace fake {

Console console;

void reset()
{
    std::memset(console.screen, ' ', sizeof console.screen);
    console.cursorX = console.cursorY = 1;
    console.cursorVisible = true;
    console.open = false;
    console.fitAsked = false;
    console.clears = 0;
    console.droppedWrites = 0;
    console.starsWritten.clear();
    console.keys.clear();
    console.sleeps.clear();
    console.frames.clear();
    console.recordFrames = true;
    console.waitsForKey = 0;
    console.sleepLimit = 100000;
    console.onSleep = nullptr;
    console.onKeyPoll = nullptr;
}

void pushKeys(const std::string &keys)
{
    // Going through unsigned char keeps bytes above 127 positive: 0xE0 is queued as 224, not -32.
    for (unsigned char k : keys) console.keys.push_back(k);
}

std::string screenNow()
{
    return std::string(&console.screen[0][0], sizeof console.screen);
}

char at(const std::string &frame, int x, int y)
{
    return frame.at((size_t)(y - 1) * 80 + (size_t)(x - 1));
}

char at(int x, int y)
{
    // Unlike the frame overload, which throws past the end, this has no bounds check: x must be 1
    // to 80 and y 1 to 25.
    return console.screen[y - 1][x - 1];
}

std::string row(const std::string &frame, int y)
{
    return frame.substr((size_t)(y - 1) * 80, 80);
}

std::vector<std::pair<int, int>> find(const std::string &frame, char glyph)
{
    std::vector<std::pair<int, int>> cells;
    for (size_t i = 0; i < frame.size(); i++)
        if (frame[i] == glyph) cells.emplace_back((int)(i % 80) + 1, (int)(i / 80) + 1);
    return cells;
}

Status statusShown(const std::string &frame)
{
    Status status = {-1, -1};
    // sscanf stops at the first mismatch, so fields it has not reached keep their -1.
    std::sscanf(row(frame, 25).c_str(), "LifePoint = %d    Score = %d", &status.lives, &status.score);
    return status;
}

std::vector<Status> statusAfterEachFrame()
{
    std::vector<Status> statuses;
    // With three frames the statuses come from frames[1], frames[2] and the current screen; with
    // recordFrames off the result is empty.
    for (size_t k = 0; k < console.frames.size(); k++)
        statuses.push_back(statusShown(k + 1 < console.frames.size() ? console.frames[k + 1] : screenNow()));
    return statuses;
}

}  // namespace fake

using fake::console;

void fitConsole()
{
    console.fitAsked = !console.open;
}

bool openConsole()
{
    console.open = true;
    return true;
}

void closeConsole()
{
    console.open = false;
}

void moveCursor(int x, int y)
{
    console.cursorX = x;
    console.cursorY = y;
}

void setCursorVisible(int visible)
{
    console.cursorVisible = visible != 0;
}

void clearScreen()
{
    moveCursor(1, 1);
    std::memset(console.screen, ' ', sizeof console.screen);
    console.clears++;
}

void writeChar(char c)
{
    int x = console.cursorX, y = console.cursorY;
    // Noted before the bounds check, so a ball position off the screen is kept too.
    if (c == '*') console.starsWritten.emplace_back(x, y);
    if (x >= 1 && x <= 80 && y >= 1 && y <= 25)
        console.screen[y - 1][x - 1] = c;
    else
        console.droppedWrites++;
    // The cursor advances without wrapping, even after a dropped write: five characters from
    // column 78 fill three cells and drop two.
    console.cursorX++;
}

void writeText(const char *text)
{
    for (; *text; text++) {
        if (*text == '\n')
            moveCursor(1, console.cursorY + 1);
        else
            writeChar(*text);
    }
}

bool keyWaiting()
{
    // The hook runs before the queue is checked, so a key it pushes is reported by this same poll.
    if (console.onKeyPoll) console.onKeyPoll();
    return !console.keys.empty();
}

int readKey()
{
    if (console.keys.empty()) throw std::logic_error("a key was read when none was waiting");
    int key = console.keys.front();
    console.keys.pop_front();
    return key;
}

bool sleepFor(int milliseconds)
{
    console.sleeps.push_back(milliseconds);
    // Recorded before the limit check and the hook: the frame of the sleep that throws is kept,
    // and what onSleep draws first shows in the next frame.
    if (console.recordFrames) console.frames.push_back(fake::screenNow());
    if ((long)console.sleeps.size() > console.sleepLimit) throw fake::SleepLimitReached();
    if (console.onSleep) console.onSleep((int)console.sleeps.size());
    return true;
}

bool waitForKey()
{
    console.waitsForKey++;
    return true;
}

bool canShowKorean()
{
    return true;
}
