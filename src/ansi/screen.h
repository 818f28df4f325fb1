// The screen record of a terminal-like console: the picture the program has
// drawn on the 80x25 screen, what the terminal shows now, and the bytes (ANSI
// control sequences and text) that bring the terminal from one to the other.
// Free of any platform: the ANSI console keeps it for whichever terminal it
// draws on.
#pragma once

#include "terminal.h"

#include <cstddef>

namespace screen {

// The terminal's encoder (terminal.h). Without one the bytes go out as they
// are, a pair two columns wide.
using Encoder = terminal::Encoder;

// The most bytes one update can produce: every cell of a full repaint, each
// with its own cursor move.
constexpr size_t MAX_UPDATE = size_t{64} * 1024;

// A blank picture on a terminal of unknown contents and cursor; the first
// update clears the terminal.
void reset(Encoder encode);

// The program's drawing: changes the picture only. Coordinates are 1-based;
// whatever falls outside the 80x25 screen is dropped. CP949 text: a two-byte
// character takes the columns the encoder says, as the terminal draws it; a
// line feed moves the cursor to column 1 of the next row.
void moveTo(int x, int y);
void writeChar(char c);
void writeText(const char *text);
void clear();

// The terminal's contents are lost (a resize, a return from suspension, bytes
// written by others): the next update clears it and paints the whole picture.
void forget();

// Appends to out (at least MAX_UPDATE bytes of room) what brings the terminal
// up to the picture, and records that it now shows it; returns the length.
// Nothing when the terminal already shows the picture.
size_t update(char *out);

// The picture's cell at (x, y), for tests: the character's bytes, empty for the
// right half of a two-column character.
const char *pictureAt(int x, int y);

}  // namespace screen
