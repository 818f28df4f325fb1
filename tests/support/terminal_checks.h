// What the end-to-end tests check of the real bricks in a pseudo-terminal:
// the texts it shows, the screen it draws, the terminal's settings and the
// bytes it ends with.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "pty_session.h"

namespace checks {

const std::string ENTER_ALTERNATE_SCREEN = "\x1b[?1049h";
const std::string SHOW_CURSOR_AND_LEAVE_ALTERNATE_SCREEN = "\x1b[?25h\x1b[?1049l";
const std::string HIDE_CURSOR = "\x1b[?25l";
const std::string LOST_IN_UTF8 = "게임에서 패배했습니다";
const std::string PROMPT = "Press any key";
const std::string STATUS = "LifePoint";  // the status line starts with it
constexpr double START_SECONDS = 20;
constexpr double END_SECONDS = 20;
constexpr double WHOLE_GAME_SECONDS = 60;  // a game without keys lasts 7.55 s
constexpr double SETTLE_SECONDS = 0.3;     // for bytes that should not come
// For what comes within a frame or two, as the picture painted again on a
// return: generous, and still far short of anything a player would wait for.
constexpr double RETURN_SECONDS = 3;

// The last bytes of the output, escapes shown as \e, for failure messages.
std::string tail(const std::string &output);
bool endsWith(const std::string &text, const std::string &end);

// What an 80x25 terminal shows once it has shown the output from position from on.
std::string screenAfter(const pty::Session &session, size_t from = 0);
bool showsABrick(const std::string &screen);
// Reads until the whole field is drawn from position from on: every brick and the status line.
void waitForField(pty::Session &session, size_t from = 0, double seconds = START_SECONDS);
// Whether an 80x25 terminal shows the whole field after that output.
bool fieldDrawn(const std::string &output);
// Reads until the status line has been written from position from on.
void waitForStatusLine(pty::Session &session, size_t from = 0);

// The settings bricks changes and must give back, all of them as they were.
void expectSettingsBack(const pty::Session &session);
// The settings back, and the last bytes show the cursor and leave the alternate screen.
void expectTerminalBack(const pty::Session &session);
// Keys one at a time without echo; Ctrl-S, Ctrl-Q, Ctrl-O and Ctrl-V are keys
// like any other; Ctrl-C, Ctrl-Z and Ctrl-\ still raise their signals.
void expectRawMode(const pty::Session &session);

// bricks' next stop or end as waitpid reports it; a failure when neither comes in time.
int nextStatus(pty::Session &session);
void expectStopped(pty::Session &session, int signo);
// bricks ends with that status or by that signal, and the terminal is back.
void expectExit(pty::Session &session, int code);
void expectEndedBy(pty::Session &session, int signo);
// Reads whatever bricks writes for that long.
void waitAWhile(pty::Session &session, double seconds);
// At the closing prompt: one key ends bricks with status 0 and the terminal back.
void endWithAKey(pty::Session &session);

#ifdef __linux__
// What Linux tells of a process, without reading its terminal (a session that
// waits for a status reads it): asked until it holds, for that long at most.
bool holdsWithin(const std::function<bool()> &holds, double seconds);
std::string procEntry(pid_t pid, const char *name);  // the first line of /proc/PID/NAME
bool blockedInWrite(pid_t pid);
bool ended(pid_t pid);  // gone, or a zombie
#endif

}  // namespace checks
