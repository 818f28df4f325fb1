// A console for tests: an 80x25 cell screen, a scripted key queue and a
// virtual clock that records every sleep, so a whole game runs in microseconds.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fake {

struct Console {
    char screen[25][80];   // row-major, 0-based; what each cell shows
    int cursorX, cursorY;  // 1-based, as the game sets it
    bool cursorVisible;
    bool open;
    bool fitAsked;       // fitConsole was called while the console was not open
    int clears;          // clearScreen calls
    long droppedWrites;  // characters written outside the screen
    // Every cell a '*' (the ball) was written to, in order, on the screen or off it.
    std::vector<std::pair<int, int>> starsWritten;
    std::deque<int> keys;
    std::vector<int> sleeps;          // each sleep's milliseconds, in order
    std::vector<std::string> frames;  // the screen as it stood at each sleep
    bool recordFrames;                // false leaves frames empty, for long games
    int waitsForKey;
    long sleepLimit;                               // a game that sleeps more often than this is stopped
    std::function<void(int sleepsSoFar)> onSleep;  // after the frame is recorded
    std::function<void()> onKeyPoll;               // each time the game asks whether a key is waiting
};

extern Console console;

// A clean console with a blank screen and no keys.
void reset();
void pushKeys(const std::string &keys);
// The cell at 1-based (x, y) of the current screen, or of a recorded frame.
char at(int x, int y);
char at(const std::string &frame, int x, int y);
// Row y (1-based) of a screen image, 80 bytes.
std::string row(const std::string &frame, int y);
std::string screenNow();
// Every cell showing the glyph, as (x, y) pairs.
std::vector<std::pair<int, int>> find(const std::string &frame, char glyph);

// Lives and score as the status line of a screen image shows them; -1 when unreadable.
struct Status {
    int lives, score;
};
Status statusShown(const std::string &frame);
// The status after each frame: frames[k + 1] shows what frame k wrote, the
// current screen what the last frame wrote.
std::vector<Status> statusAfterEachFrame();

struct SleepLimitReached : std::runtime_error {
    SleepLimitReached() : std::runtime_error("the game ran past its sleep limit") {}
};

}  // namespace fake
