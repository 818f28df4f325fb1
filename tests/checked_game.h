// One game played in the fake console, with the rules that no launch values
// and no keys may break checked after every frame. Used by the robustness
// tests and by the fuzzer.
#pragma once

#include <string>
#include <vector>

namespace checked {

constexpr int NO_KEY = -1;

// What the player does before one frame: press a key (or not), and whether
// the picture is to be drawn again whole, as after a resize.
struct FrameInput {
    int key = NO_KEY;
    bool redraw = false;
};

struct Play {
    int startX, startY, stepX, stepY;  // the launch values handed to playGame
    std::vector<FrameInput> inputs;    // one per frame from the first; none after the last
    int frameLimit;                    // the game is stopped after this many frames
};

// Plays the game on a grid that is a heap block of exactly its size, so that
// a sanitizer sees any access outside it. Returns a description of the first
// rule broken, or an empty string when every rule held.
std::string playChecked(const Play &play);

}  // namespace checked
