// The notice every console shows in the picture's place while its screen is
// smaller than the game's 80x25, worded once for all of them.
#pragma once

#include "console.h"

namespace notice {

constexpr int LINES = 3;
using Line = char[SCREEN_COLUMNS + 1];

// The notice's lines for a screen of columns by rows; screenKind names what
// the player makes larger: "terminal", or "console window".
void sizeNotice(const char *screenKind, int columns, int rows, Line (&lines)[LINES]);

}  // namespace notice
