// The control sequences for the cursor and the screen that the ANSI console
// and its terminals send as they are. Constants only, so that code which may
// run in a signal handler can use them and nothing else of the console.
#pragma once

namespace sequence {

constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char ENTER_ALTERNATE_SCREEN[] = "\x1b[?1049h";
constexpr char LEAVE_ALTERNATE_SCREEN[] = "\x1b[?1049l";
constexpr char HOME_AND_CLEAR[] = "\x1b[H\x1b[2J";  // the cursor to the top left, every cell blank
// Plain attributes and the ASCII character set, whatever an earlier program
// left: erasing paints the current background, and the line-drawing set
// would turn the status line into glyphs.
constexpr char KNOWN_START[] = "\x1b[m\x1b(B";
// The cursor to the start of the screen's last row, then a line below it.
constexpr char BELOW_THE_SCREEN[] = "\x1b[25H\r\n";

}  // namespace sequence
