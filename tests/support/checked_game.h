// One game played in the fake console, with the rules that no launch values
// and no keys may break checked after every frame. Used by the robustness
// tests and by the fuzzer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace checked {

constexpr int NO_KEY = -1;

struct Play {
    int startX, startY, stepX, stepY;  // the launch values handed to playGame
    std::vector<int> keys;             // the key pressed before each frame, or NO_KEY; none after the last
    int frameLimit;                    // the game is stopped after this many frames
};

struct Outcome {
    std::string broken;  // the first rule broken, or empty when every rule held
    int longestStray;    // the most drawing frames in a row that drew the ball outside the grid
    char result = 0;     // what playGame returned, or 0 when it was stopped at the frame limit
};

using Cells = std::vector<std::pair<int, int>>;

// Whether the ball's draws outside the grid, on consecutive drawing frames
// since it was last inside, begin its way out through the top-left corner:
// the only way main's launch values ever draw it outside the grid.
bool onATopLeftExit(const Cells &flight);

// Plays the game on a grid that is a heap block of exactly its size, so that
// a sanitizer sees any access outside it.
Outcome playChecked(const Play &play);

}  // namespace checked
