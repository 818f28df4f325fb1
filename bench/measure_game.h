// One game of the real bricks in a new 80x25 pseudo-terminal, for the
// measurement: how long it took and what it cost, or, run under strace, what
// it wrote between one sleep and the next.
#pragma once

#include <string>
#include <vector>

#include "bricks.h"

namespace measure {

constexpr double FRAME_SECONDS = 0.050;
constexpr int NO_KEY_SLEEPS = 151;
constexpr double IDEAL_SECONDS = NO_KEY_SLEEPS * FRAME_SECONDS;

// The keys typed in a game: none, or l and j in turn, each when the paddle
// reaches a wall, so it runs from edge to edge all the time.
struct KeySchedule {
    bool paddleMoving;
    int frame = 1;
    char key = 'l';
    // The next key and when to type it, in seconds after the first drawing:
    // half a frame before the frame that should read it. False when none is left.
    bool next(double &at, char &typed);
};

struct GameTimes {
    double firstDrawing;    // seconds from the start to the first output
    double closingMessage;  // seconds from the start to the closing message
    double cpuSeconds;      // the process's user and system time
};

// Plays one game of argv[0] with these arguments, typing the schedule's keys
// at their times and a key every 0.3 s once the closing message shows, since
// bricks drops keys typed before it waits. Exits the program when the game
// does not end within 60 s or ends without its closing message.
GameTimes playOneGame(const std::vector<std::string> &argv, KeySchedule keys);

// Each sleep's writes: writes[k] are the bytes of each write to standard
// output before sleep k + 1; the last group is everything after the last sleep.
using Writes = std::vector<std::vector<std::string>>;

// One game of program under strace, its standard output's writes grouped by
// the sleeps between them (a poll that waits counts as a sleep).
Writes tracedWrites(const std::string &program, const KeySchedule &keys);

// For each steady frame (writes[1] to the last but one): whether the screen at
// the sleep after it is the same as at the sleep before it, read through libvterm.
std::vector<bool> unchangedFrames(const Writes &writes);

}  // namespace measure
