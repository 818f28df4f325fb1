// The Windows console's screen buffers: the game plays in an 80x25 buffer of
// its own, so the player's buffer (its scroll-back, colours and window) is
// never written to; a third buffer shows the size notice while the console
// window is too small.
#pragma once

namespace buffers {

// Before the console's handlers are set: from then on they may give the
// player's buffer back at any moment, from another thread or on a crash.
void prepare();

// Makes the game's buffer active, blank in plain grey on black, on the Korean
// code page, with standard output (kernel32's handle and the C runtime's)
// writing to it; false when the console cannot give one, having said why.
bool open();
// The player's buffer active again, with its code page; from then on no
// other buffer is made active. Safe from the control handler's thread and
// on a crash: standard output stays on the game's buffer, so a frame still
// being drawn cannot reach the player's.
void showPlayersBuffer();
// Standard output back on the player's buffer and the buffers let go; after
// showPlayersBuffer, on the program's own thread. Safe to call twice.
void close();

// True at once while the console window shows 80x25. Otherwise the size
// notice until the window is large enough (true, the game's buffer active
// again as it was) or the player presses q (false).
bool waitForRoom();

}  // namespace buffers
