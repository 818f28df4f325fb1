// The console on a POSIX terminal: termios for the keyboard, ANSI control
// sequences for the cursor. A frame's bytes are collected and written at once,
// before every sleep and every wait for a key.
//
// The game plays on the terminal's alternate screen in raw mode. Every way out
// (the normal end, exit, a terminating signal, a crash) puts the terminal back
// as it was; Ctrl-Z gives it back while the game is stopped and takes it again
// on return; a resize or a return asks for the whole picture to be drawn again.
#include "bricks.h"
#include "screen.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// ---- Terminal modes and signals -------------------------------------------
// Everything here may run inside a signal handler: only write, tcsetattr,
// sigaction, sigprocmask and raise, and flags of type volatile sig_atomic_t.

constexpr char ENTER_PLAY[] = "\x1b[?1049h";
constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char LEAVE_PLAY[] = "\x1b[?25h\x1b[?1049l";  // cursor shown, alternate screen left
constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

termios savedTermios;
termios rawTermios;
volatile sig_atomic_t consoleOpen = 0;   // between openConsole and closeConsole
volatile sig_atomic_t terminalTaken = 0;  // raw mode and the alternate screen are in force
volatile sig_atomic_t cursorHidden = 0;
volatile sig_atomic_t redrawRequested = 0;
int wakePipe[2] = {-1, -1};  // a byte arrives after a resize or a return, to end a wait
char crashStack[1 << 16];     // a stack overflow still gets the terminal back

void writeSafely(const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= (size_t)n;
    }
}

// Every signal is held off while the terminal changes, so a handler never
// sees half a change.
void holdSignals(sigset_t &previous)
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
}

void releaseSignals(const sigset_t &previous)
{
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The one way back to the terminal as it was; does nothing the second time.
void restoreTerminal()
{
    int savedErrno = errno;
    sigset_t previous;
    holdSignals(previous);
    if (terminalTaken) {
        terminalTaken = 0;
        writeSafely(LEAVE_PLAY, sizeof LEAVE_PLAY - 1);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
    }
    releaseSignals(previous);
    errno = savedErrno;
}

void emitUnrecorded(const char *bytes, size_t length);

// Raw mode, the alternate screen and the cursor as the game last set it. On
// return from suspension the sequences go out at once; at start they wait in
// the output for the first picture, which then goes out in one write.
void takeTerminal(bool atStart)
{
    int savedErrno = errno;
    sigset_t previous;
    holdSignals(previous);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawTermios);
    char sequence[sizeof ENTER_PLAY + sizeof HIDE_CURSOR];
    std::memcpy(sequence, ENTER_PLAY, sizeof ENTER_PLAY - 1);
    size_t length = sizeof ENTER_PLAY - 1;
    if (cursorHidden) {
        std::memcpy(sequence + length, HIDE_CURSOR, sizeof HIDE_CURSOR - 1);
        length += sizeof HIDE_CURSOR - 1;
    }
    if (atStart)
        emitUnrecorded(sequence, length);
    else
        writeSafely(sequence, length);
    terminalTaken = 1;
    releaseSignals(previous);
    errno = savedErrno;
}

void requestRedraw()
{
    int savedErrno = errno;
    redrawRequested = 1;
    if (wakePipe[1] >= 0) {
        char byte = 0;
        (void)!write(wakePipe[1], &byte, 1);  // a full pipe already wakes the wait
    }
    errno = savedErrno;
}

void setHandler(int signo, void (*handler)(int), int flags)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
}

// Terminal put back, then the process ends by the same signal, as if uncaught,
// so the shell sees 128 + its number (and a crash still leaves its core).
void onFatalSignal(int signo)
{
    restoreTerminal();
    setHandler(signo, SIG_DFL, 0);
    raise(signo);  // held until this handler returns
}

void onSuspend(int signo);

void onContinue(int)
{
    if (consoleOpen) {
        takeTerminal(false);
        requestRedraw();
    }
}

// Ctrl-Z: the terminal is given back, the process stops, and on return it is
// taken again. A process group without a shell above it is not stopped by the
// system; it simply carries on.
void onSuspend(int signo)
{
    int savedErrno = errno;
    restoreTerminal();
    setHandler(signo, SIG_DFL, 0);
    raise(signo);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, signo);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here until continued
    setHandler(signo, onSuspend, SA_RESTART);
    if (consoleOpen && !terminalTaken) onContinue(SIGCONT);
    errno = savedErrno;
}

void onResize(int)
{
    requestRedraw();
}

void installHandlers()
{
    stack_t alternate;
    alternate.ss_sp = crashStack;
    alternate.ss_size = sizeof crashStack;
    alternate.ss_flags = 0;
    sigaltstack(&alternate, nullptr);
    for (int signo : FATAL_SIGNALS) setHandler(signo, onFatalSignal, SA_ONSTACK);
    setHandler(SIGTSTP, onSuspend, SA_RESTART);
    setHandler(SIGCONT, onContinue, SA_RESTART);
    setHandler(SIGWINCH, onResize, SA_RESTART);
}

void openWakePipe()
{
    if (pipe(wakePipe) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void drainWakePipe()
{
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool takeRedrawRequest()
{
    if (!redrawRequested) return false;
    redrawRequested = 0;
    return true;
}

// Waits for a key, a resize or a return from suspension; true when a key is waiting.
bool waitForKeyOrWake()
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int ready = poll(fds, wakePipe[0] >= 0 ? 2 : 1, -1);
    drainWakePipe();
    return ready > 0 && fds[0].revents != 0;
}

// ---- Output ----------------------------------------------------------------
// The program draws into the screen record; each flush sends the terminal
// what changed since the last, after any mode sequences, in one write.

char output[screen::MAX_UPDATE + 4096];
size_t outputLength = 0;

// CP949 characters are converted to the terminal's character set; where that
// is not possible the bytes go out as they are.
iconv_t toTerminal = (iconv_t)-1;

size_t encodeForTerminal(const char *character, size_t length, char *out, size_t room)
{
    char *in = const_cast<char *>(character);
    iconv(toTerminal, nullptr, nullptr, nullptr, nullptr);
    size_t outLeft = room;
    if (iconv(toTerminal, &in, &length, &out, &outLeft) == (size_t)-1 || length != 0) return 0;
    return room - outLeft;
}

void emitUnrecorded(const char *bytes, size_t length)
{
    if (outputLength + length > sizeof output - screen::MAX_UPDATE) {
        writeSafely(output, outputLength);
        outputLength = 0;
    }
    std::memcpy(output + outputLength, bytes, length);
    outputLength += length;
}

// What is waiting goes out, without the record's changes.
void sendOutput()
{
    writeSafely(output, outputLength);  // a terminal that is gone shows nothing more
    outputLength = 0;
}

// A lost picture (a resize, a return from suspension, Ctrl-L) is painted
// again whole from the record.
void flushOutput()
{
    if (takeRedrawRequest()) screen::forget();
    outputLength += screen::update(output + outputLength);
    sendOutput();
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

void showSizeNotice(int columns, int rows)
{
    char notice[256];
    int length = std::snprintf(notice, sizeof notice,
                               "\x1b[H\x1b[2J\x1b[?25l"
                               "bricks needs a terminal of at least %d columns by %d rows.\r\n"
                               "This one is %d columns by %d rows.\r\n"
                               "Make it larger to start the game, or press q to leave.",
                               SCREEN_COLUMNS, SCREEN_ROWS, columns, rows);
    emitUnrecorded(notice, (size_t)length);
    sendOutput();
}

// Until the terminal is large enough, says so and waits; false when the
// player leaves with q (Ctrl-C ends the process as anywhere else).
bool waitForRoom()
{
    int columns, rows;
    terminalSize(columns, rows);
    if (largeEnough(columns, rows)) return true;
    showSizeNotice(columns, rows);
    for (;;) {
        if (waitForKeyOrWake()) {
            unsigned char key = 0;
            ssize_t n = read(STDIN_FILENO, &key, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;  // the terminal is gone
            if (n > 0 && (key == 'q' || key == 'Q')) return false;
        }
        if (!takeRedrawRequest()) continue;
        terminalSize(columns, rows);
        if (largeEnough(columns, rows)) break;
        showSizeNotice(columns, rows);
    }
    screen::forget();
    return true;
}

// ---- Locale and terminal kind -------------------------------------------------

// The character set the Korean texts go out in: the locale's, except that a
// plain ASCII one (the C and POSIX locales) gets UTF-8, which a terminal of
// today shows, where the CP949 bytes would be garbage.
const char *textCharset()
{
    constexpr const char *ASCII_NAMES[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"};
    const char *codeset = nl_langinfo(CODESET);
    for (const char *ascii : ASCII_NAMES)
        if (std::strcmp(codeset, ascii) == 0) return "UTF-8";
    return codeset;
}

// A dumb terminal has no cursor to move; no TERM at all is taken as ANSI.
bool isDumbTerminal()
{
    const char *term = std::getenv("TERM");
    return term && std::strcmp(term, "dumb") == 0;
}

}  // namespace

// Not a terminal, or a dumb one: one line on standard error, and the terminal
// is not touched. Too small: a notice until it is large enough, or the player leaves.
int openConsole()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
        std::fprintf(stderr, "bricks: needs a terminal: standard input and output must be a terminal\n");
        return 0;
    }
    if (isDumbTerminal()) {
        std::fprintf(stderr, "bricks: cannot draw on this terminal: TERM=dumb has no cursor movement\n");
        return 0;
    }
    std::setlocale(LC_CTYPE, "");
    toTerminal = iconv_open(textCharset(), "CP949");
    screen::reset(toTerminal == (iconv_t)-1 ? nullptr : encodeForTerminal);
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake from each frame's sleep as close to time as the system can
#endif

    rawTermios = savedTermios;
    rawTermios.c_lflag &= ~(tcflag_t)(ICANON | ECHO);  // ISIG stays: Ctrl-C and Ctrl-Z still work
    rawTermios.c_cc[VMIN] = 1;
    rawTermios.c_cc[VTIME] = 0;

    static bool exitHookSet = false;
    if (!exitHookSet) std::atexit(closeConsole);
    exitHookSet = true;
    openWakePipe();
    installHandlers();
    consoleOpen = 1;
    takeTerminal(true);
    redrawRequested = 0;
    if (!waitForRoom()) {
        closeConsole();
        return 0;
    }
    redrawRequested = 0;
    return 1;
}

void closeConsole()
{
    if (!consoleOpen) return;
    flushOutput();
    consoleOpen = 0;
    restoreTerminal();
}

void moveCursor(int x, int y)
{
    screen::moveTo(x, y);
}

void setCursorVisible(int visible)
{
    cursorHidden = !visible;
    emitUnrecorded(visible ? "\x1b[?25h" : "\x1b[?25l", 6);
}

// Blanks the whole picture; the terminal is cleared whole at the next flush.
void clearScreen()
{
    moveCursor(1, 1);
    screen::clear();
}

void writeChar(char c)
{
    screen::writeChar(c);
}

void writeText(const char *text)
{
    screen::writeText(text);
}

int keyWaiting()
{
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) > 0;
}

constexpr int CTRL_L = 0x0C;

// Ctrl-L is a key like any other to the game; the picture is painted again as well.
int readKey()
{
    unsigned char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    if (key == CTRL_L) screen::forget();
    return key;
}

// Sleeps the whole time even when a signal arrives.
void sleepFor(int milliseconds)
{
    flushOutput();
    timespec left = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// After a resize or a return from suspension the closing screen is painted again.
void waitForKey()
{
    writeText("Press any key to continue . . . ");
    flushOutput();
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed during play do not end the wait
    while (!waitForKeyOrWake()) flushOutput();
    readKey();
    emitUnrecorded("\r\n", 2);
}
