// The size notice's words.
#include "size_notice.h"

#include <cstdio>

namespace notice {

// Formats the notice into the caller's array and draws nothing itself; placing the lines on screen
// is left to the caller.
void sizeNotice(const char *screenKind, int columns, int rows, Line (&lines)[LINES])
{
    // Passed by reference, each line keeps its array size of 81, so snprintf cuts longer text at
    // 80 characters plus the terminating zero.
    std::snprintf(lines[0], sizeof lines[0], "bricks needs a %s of at least %d columns by %d rows.", screenKind,
                  SCREEN_COLUMNS, SCREEN_ROWS);
    std::snprintf(lines[1], sizeof lines[1], "This one is %d columns by %d rows.", columns, rows);
    std::snprintf(lines[2], sizeof lines[2], "Make it larger to play, or press q to leave.");
}

}  // namespace notice
