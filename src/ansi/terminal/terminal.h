// What a terminal beneath the ANSI console provides: the POSIX terminal
// (posix/) and the page's xterm.js (web/). The ANSI console (ansi_console.cpp)
// provides the whole console of console.h on any of them: the drawing goes
// into its screen record, and each flush sends the terminal what changed.
#pragma once

#include <cstddef>

namespace terminal {

// Turns one CP949 character (one byte, or a lead and a trail byte) into the
// bytes the terminal takes; returns how many it stored in out (0 when it
// cannot), and sets width to the columns the terminal gives the character.
using Encoder = size_t (*)(const char *character, size_t length, char *out, size_t room, int &width);

// The most bytes one send carries: the cursor's visibility and a whole
// repaint, every cell with its own cursor move.
constexpr size_t MOST_SENT = size_t{64} * 1024 + 16;

// Before open: a terminal smaller than 80x25 is asked to take that size.
void askToFit();
// Ready for play; false when the terminal cannot be used, having said why.
bool open();
// How CP949 text is turned into the terminal's bytes; nullptr to send it as it is.
Encoder encoder();
bool canShowKorean();
// True when the player's language is Korean, so the closing prompt is too.
bool playerReadsKorean();
// Gives the terminal back as it was; called once, after the last flush.
void close();

// Before each flush, while the terminal is too small to play: a notice and
// a wait. False when the player leaves there.
bool roomToPlay();
// True when the terminal's picture was lost since the last flush (a resize,
// a return from suspension, a pause), so the next is a whole repaint.
bool pictureLost();
// Sends one flush's bytes, after anything of the terminal's own that waits
// to go out, in one write; nothing at all when both are empty.
void send(const char *bytes, size_t length);
// The closing screen is up: message is its first line as the game wrote it
// (CP949, without the line feed), before the prompt is drawn; status is the
// last frame's status line, with the final lives and score, which the
// closing screen took off the screen before it was shown.
void showClosing(const char *message, const char *status);

// Stores in bytes what the player has typed, up to room bytes, and returns
// how many; 0 when nothing has arrived. Never waits.
size_t readTyped(char *bytes, size_t room);
void dropTypedKeys();
// Waits until a key is waiting (true), or until the picture may need painting
// again (false): after a resize or a return from suspension.
bool waitForKeyOrRepaint();
void sleep(int milliseconds);

}  // namespace terminal
