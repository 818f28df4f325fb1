// Who holds the POSIX terminal (terminal_control.cpp): raw mode and the
// alternate screen taken and given back through every signal and job-control
// stop, for the rest of the POSIX terminal (posix_terminal.cpp). Every
// routine here is async-signal-safe.
#pragma once

#include <cstddef>

namespace control {

// Installs the handlers: every ending signal puts the terminal back first;
// Ctrl-Z gives it back and takes it again on return; a resize asks for a repaint.
void installHandlers();
// A byte is written to fd at every request for a repaint, to end a wait.
void wakeOnRepaint(int fd);

// Raw mode, once the game's process group has the terminal in the
// foreground: until then the game stops, touching nothing. False when it can
// never have the terminal.
bool takeTerminal();
// The write that enters the alternate screen is about to go out: from now
// on, giving the terminal back leaves it. Until then there is none to leave.
void enteringAlternateScreen();
// Puts the terminal back as it was, for good; safe to call twice.
void releaseTerminal();

// True once after each resize or return from suspension: the terminal's
// picture is lost.
bool takeRepaintRequest();
// True once after each resize or return: the terminal's size may have changed.
bool takeSizeUnsure();

// Writes everything, or nothing more on a terminal that is gone; waits for a
// terminal left non-blocking by another program, so no byte is lost.
void writeAll(const char *bytes, size_t length);

}  // namespace control
