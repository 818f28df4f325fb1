// The console on a terminal that takes ANSI control sequences: the POSIX
// terminal and the page's xterm.js. console_ansi.cpp provides the whole
// console of console.h: the drawing goes into the screen record (screen.h),
// and each flush sends the terminal what changed. It draws on a terminal
// that one of console_posix.cpp and console_web.cpp provides, as declared here.
#pragma once

#include <cstddef>

#include "key_queue.h"
#include "screen.h"

namespace ansi {

constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr int REPAINT_KEY = 0x0C;  // Ctrl-L: the picture is painted again; still a key to the game
constexpr char PROMPT[] = "Press any key to continue . . . ";
// "계속하려면 아무 키나 누르십시오 . . . " in CP949, as Korean Windows words it.
constexpr char PROMPT_IN_KOREAN[] =
    "\xB0\xE8\xBC\xD3\xC7\xCF\xB7\xC1\xB8\xE9 \xBE\xC6\xB9\xAB "
    "\xC5\xB0\xB3\xAA \xB4\xA9\xB8\xA3\xBD\xCA\xBD\xC3\xBF\xC0 . . . ";

// The most bytes one flush sends: the cursor's visibility and a full repaint.
constexpr size_t MAX_FLUSH = sizeof HIDE_CURSOR + screen::MAX_UPDATE;

}  // namespace ansi

// ---- What each terminal provides ------------------------------------------

namespace terminal {

// Ready for play; false when the terminal cannot be used, having said why.
bool open();
// How CP949 text is turned into the terminal's bytes; nullptr to send it as it is.
screen::Encoder encoder();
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

// Stores in bytes what the player has typed, up to room bytes, and returns
// how many; 0 when nothing has arrived. Never waits.
size_t readTyped(char *bytes, size_t room);
void dropTypedKeys();
// Waits until a key is waiting (true), or until the picture may need painting
// again (false): after a resize or a return from suspension.
bool waitForKeyOrWake();
void sleep(int milliseconds);

}  // namespace terminal
