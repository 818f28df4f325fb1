// The terminal under the ANSI console on POSIX: the keyboard read through
// termios, the output in one write per flush, the Korean texts in the
// terminal's character set, and a pause while the terminal is too small.
// Who holds the terminal, through signals and job control, is in
// terminal_control.cpp.
#include "charset.h"
#include "terminal_control.h"

#include "console.h"
#include "sequences.h"
#include "size_notice.h"
#include "terminal.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// ---- Keys ------------------------------------------------------------------

int wakePipe[2] = {-1, -1};  // a byte arrives after a resize or a return, to end a wait

// select watches descriptors below FD_SETSIZE only; without the pipe a wait
// ends at a key or a signal.
void openWakePipe()
{
    if (pipe(wakePipe) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    if (wakePipe[0] >= FD_SETSIZE) {
        close(wakePipe[0]);
        close(wakePipe[1]);
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    control::wakeOnRepaint(wakePipe[1]);
}

void drainWakePipe()
{
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

// True when a key is waiting. With wait, first waits for a key or a byte on
// the wake pipe (or a signal). select, as poll cannot watch a terminal on macOS.
bool keyReady(bool wait)
{
    fd_set in;
    FD_ZERO(&in);
    FD_SET(STDIN_FILENO, &in);
    int highest = STDIN_FILENO;
    if (wait && wakePipe[0] >= 0) {
        FD_SET(wakePipe[0], &in);
        if (wakePipe[0] > highest) highest = wakePipe[0];
    }
    timeval now = {0, 0};
    if (select(highest + 1, &in, nullptr, nullptr, wait ? nullptr : &now) <= 0) return false;
    return FD_ISSET(STDIN_FILENO, &in);
}

// Waits for a key, a resize or a return from suspension; true when a key is waiting.
bool waitForKeyOrRepaint()
{
    bool key = keyReady(true);
    drainWakePipe();
    return key;
}

// ---- Output ----------------------------------------------------------------
// The terminal's own sequences (entering the alternate screen, the size
// notice) wait here for the next flush, which goes out with them in one write.

char output[terminal::MOST_SENT + 4096];
size_t outputLength = 0;
bool enterQueued = false;  // the output holds the sequences that enter the alternate screen

void sendOutput()
{
    if (enterQueued) control::enteringAlternateScreen();
    enterQueued = false;
    control::writeAll(output, outputLength);  // a terminal that is gone shows nothing more
    outputLength = 0;
}

void queue(const char *bytes, size_t length)
{
    if (outputLength + length > sizeof output) sendOutput();
    std::memcpy(output + outputLength, bytes, length);
    outputLength += length;
}

// ---- Terminal size -----------------------------------------------------------

// The terminal's size; a terminal that does not tell is taken to be large enough.
void terminalSize(int &columns, int &rows)
{
    winsize size;
    std::memset(&size, 0, sizeof size);
    columns = SCREEN_COLUMNS;
    rows = SCREEN_ROWS;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
}

bool largeEnough(int columns, int rows)
{
    return columns >= SCREEN_COLUMNS && rows >= SCREEN_ROWS;
}

// The notice on a blank screen, a line a row, the cursor hidden.
void showSizeNotice(int columns, int rows)
{
    notice::Line lines[notice::LINES];
    notice::sizeNotice("terminal", columns, rows, lines);
    queue(sequence::HOME_AND_CLEAR, sizeof sequence::HOME_AND_CLEAR - 1);
    queue(sequence::HIDE_CURSOR, sizeof sequence::HIDE_CURSOR - 1);
    for (int i = 0; i < notice::LINES; i++) {
        if (i > 0) queue("\r\n", 2);
        queue(lines[i], std::strlen(lines[i]));
    }
    sendOutput();
}

// Until the terminal is large enough, says so and waits; false when the
// player leaves with q (Ctrl-C ends the process as anywhere else). True at
// once when it is large enough; otherwise the picture is lost. The resize
// that brought the game here is spent before the notice shows, so that its
// wake-up byte and its request do not draw the notice a second time.
bool waitForRoom()
{
    int columns, rows;
    terminalSize(columns, rows);
    if (largeEnough(columns, rows)) return true;
    drainWakePipe();
    control::takeRepaintRequest();
    showSizeNotice(columns, rows);
    for (;;) {
        if (waitForKeyOrRepaint()) {
            unsigned char key = 0;
            ssize_t n = read(STDIN_FILENO, &key, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;  // the terminal is gone
            if (n > 0 && (key == 'q' || key == 'Q')) return false;
        }
        if (!control::takeRepaintRequest()) continue;
        terminalSize(columns, rows);
        if (largeEnough(columns, rows)) return true;
        showSizeNotice(columns, rows);
    }
}

// ---- Fitting the terminal to the game ----------------------------------------

constexpr int FIT_WAIT_MS = 50;
constexpr int FIT_WAITS = 10;  // half a second in all for the terminal to grow

bool fitAsked = false;

// Waits that long at most for a resize or a return from suspension.
void waitForWakeUp(int milliseconds)
{
    fd_set in;
    FD_ZERO(&in);
    if (wakePipe[0] >= 0) FD_SET(wakePipe[0], &in);
    timeval wait = {0, (suseconds_t)milliseconds * 1000};
    if (select(wakePipe[0] + 1, &in, nullptr, nullptr, &wait) > 0) drainWakePipe();
}

// A terminal smaller than the game is asked to take its size (XTWINOPS,
// which xterm and VTE honour; a size it has beyond 80x25 is kept) and given a
// moment to. One that does not grow gets the size notice as ever.
void growToFit()
{
    int columns, rows;
    terminalSize(columns, rows);
    if (largeEnough(columns, rows)) return;
    char request[32];
    int length = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", rows > SCREEN_ROWS ? rows : SCREEN_ROWS,
                               columns > SCREEN_COLUMNS ? columns : SCREEN_COLUMNS);
    queue(request, (size_t)length);
    sendOutput();
    for (int waits = 0; waits < FIT_WAITS && !largeEnough(columns, rows); waits++) {
        waitForWakeUp(FIT_WAIT_MS);
        terminalSize(columns, rows);
    }
}

// ---- Locale and terminal kind -------------------------------------------------

bool pausedForRoom = false;  // the size notice has stood in the picture's place
bool converted = false;      // iconv converts CP949 to the locale's character set
bool hangulShown = true;

// A dumb terminal has no cursor to move; no TERM at all is taken as ANSI.
bool isDumbTerminal()
{
    const char *term = std::getenv("TERM");
    return term && std::strcmp(term, "dumb") == 0;
}

bool isTerminal()
{
    termios settings;
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && tcgetattr(STDIN_FILENO, &settings) == 0;
}

}  // namespace

namespace terminal {

void askToFit()
{
    fitAsked = true;
}

// Not a terminal, or a dumb one: one line on standard error, and the terminal
// is not touched. Another job's terminal: stopped until fg. Too small: a
// notice until it is large enough, or the player leaves.
bool open()
{
    if (!isTerminal()) {
        std::fprintf(stderr, "bricks: needs a terminal: standard input and output must be a terminal\n");
        return false;
    }
    if (isDumbTerminal()) {
        std::fprintf(stderr, "bricks: cannot draw on this terminal: TERM=dumb has no cursor movement\n");
        return false;
    }
    std::setlocale(LC_CTYPE, "");
    converted = charset::useLocales();
    hangulShown = converted && charset::showsHangul();
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake from each frame's sleep as close to time as the system can
#endif

    static bool exitHookSet = false;
    if (!exitHookSet) std::atexit(closeConsole);
    exitHookSet = true;
    openWakePipe();
    control::installHandlers();
    if (!control::takeTerminal()) {
        std::fprintf(stderr, "bricks: the terminal belongs to another job: start bricks in the foreground\n");
        return false;
    }
    // With the first picture or notice, from a known start.
    queue(sequence::ENTER_ALTERNATE_SCREEN, sizeof sequence::ENTER_ALTERNATE_SCREEN - 1);
    queue(sequence::KNOWN_START, sizeof sequence::KNOWN_START - 1);
    enterQueued = true;
    if (fitAsked) growToFit();
    if (!waitForRoom()) {
        sendOutput();
        control::releaseTerminal();
        return false;
    }
    control::takeRepaintRequest();  // the first picture is painted whole in any case
    return true;
}

// CP949 characters are converted to the terminal's character set. A
// character set that iconv does not know, or one without Hangul, gets the
// game's texts in English.
Encoder encoder()
{
    return converted ? charset::encode : nullptr;
}

bool canShowKorean()
{
    return hangulShown;
}

bool playerReadsKorean()
{
    return charset::localeIsKorean();
}

void close()
{
    control::releaseTerminal();
}

// A terminal made too small pauses the game behind the size notice: no frame
// runs and no key reaches the game. q leaves as at start; once the terminal
// is large enough again the picture is painted again and play goes on. Its
// size is read again only after a resize or a return, which always ask for a
// repaint first.
bool roomToPlay()
{
    if (!control::takeSizeUnsure()) return true;
    int columns, rows;
    terminalSize(columns, rows);
    if (largeEnough(columns, rows)) return true;
    if (!waitForRoom()) return false;
    pausedForRoom = true;
    return true;
}

bool pictureLost()
{
    bool lost = control::takeRepaintRequest() || pausedForRoom;
    pausedForRoom = false;
    return lost;
}

void send(const char *bytes, size_t length)
{
    queue(bytes, length);
    if (outputLength > 0) sendOutput();
}

// A terminal shows the closing screen as it is drawn.
void showClosing(const char *, const char *) {}

size_t readTyped(char *bytes, size_t room)
{
    if (!keyReady(false)) return 0;
    ssize_t length;
    while ((length = read(STDIN_FILENO, bytes, room)) < 0 && errno == EINTR) {
    }
    return length > 0 ? (size_t)length : 0;
}

void dropTypedKeys()
{
    tcflush(STDIN_FILENO, TCIFLUSH);
}

bool waitForKeyOrRepaint()
{
    return ::waitForKeyOrRepaint();
}

// Sleeps the whole time even when a signal arrives: the standard library's
// sleep is a nanosleep taken up again for what is left after each signal.
void sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace terminal
