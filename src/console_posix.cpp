// The console on a POSIX terminal: termios for the keyboard, ANSI control
// sequences for the screen. The program draws into the screen record; at each
// flush, before every sleep and every wait for a key, what changed goes out in
// one write.
//
// The game plays on the terminal's alternate screen in raw mode. Every way out
// (the normal end, exit, a terminating signal, a crash) puts the terminal back
// as it was; Ctrl-Z gives it back while the game is stopped and takes it again
// on return; a resize, a return and Ctrl-L paint the picture again from the record.
// As a job it takes the terminal only in the foreground: started with & or
// continued with bg it stops until fg. A terminal made too small pauses it.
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
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// ---- Terminal modes and signals -------------------------------------------
// Everything here may run inside a signal handler: only write, select,
// tcgetattr, tcsetattr, tcgetpgrp, getpgrp, sigaction, sigprocmask,
// sigpending and raise, and flags of type volatile sig_atomic_t.

constexpr char ENTER_PLAY[] = "\x1b[?1049h";
constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char LEAVE_PLAY[] = "\x1b[?25h\x1b[?1049l";  // cursor shown, alternate screen left

// Every signal whose default action ends the process: the terminal is put
// back first. The real-time signals, which end it too, are added at start.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef __linux__
    SIGIO,     SIGPWR,  // these end a process on Linux; elsewhere they are ignored
#endif
};

termios savedTermios;
volatile sig_atomic_t consoleOpen = 0;    // between openConsole and closeConsole
volatile sig_atomic_t terminalTaken = 0;  // raw mode and the alternate screen are in force
volatile sig_atomic_t cursorHidden = 0;
volatile sig_atomic_t redrawRequested = 0;
volatile sig_atomic_t sizeUnsure = 1;  // the terminal may have been resized since its size was last read
int wakePipe[2] = {-1, -1};            // a byte arrives after a resize or a return, to end a wait
char crashStack[1 << 16];              // a stack overflow still gets the terminal back

// Waits until fd can be written to again; false when it never can.
bool waitUntilWritable(int fd)
{
    fd_set out;
    FD_ZERO(&out);
    FD_SET(fd, &out);
    int ready = select(fd + 1, nullptr, &out, nullptr, nullptr);
    return ready > 0 || (ready < 0 && errno == EINTR);
}

// Everything or, on a terminal that is gone, nothing more. A terminal left
// non-blocking by another program is waited for, so no byte is lost.
void writeSafely(const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(STDOUT_FILENO)) continue;
        if (n <= 0) return;
        bytes += n;
        length -= (size_t)n;
    }
}

// Every signal but SIGTTOU is held off while the terminal changes, so a
// handler never sees half a change; SIGTTOU stays free so that the system
// can still stop a game that is not in the foreground (a blocked SIGTTOU
// would let it change the terminal from the background).
void holdSignals(sigset_t &previous)
{
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    sigprocmask(SIG_BLOCK, &all, &previous);
}

void releaseSignals(const sigset_t &previous)
{
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// False when the terminal has another process group in the foreground, as
// when the game was started with & or continued with bg; a terminal that is
// not the game's controlling terminal has no foreground to lose.
bool inForeground()
{
    pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground == -1 || foreground == getpgrp();
}

// Keys as they are typed, without echo. Ctrl-S, Ctrl-Q, Ctrl-O and Ctrl-V are
// keys like any other; ISIG stays, so Ctrl-C, Ctrl-Z and Ctrl-\ still work.
termios rawMode(const termios &original)
{
    termios raw = original;
    raw.c_iflag &= ~(tcflag_t)IXON;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// The one way back to the terminal as it was; does nothing the second time.
// A terminal that another job holds is the shell's: it is left alone.
void restoreTerminal()
{
    int savedErrno = errno;
    sigset_t previous;
    holdSignals(previous);
    if (terminalTaken && inForeground()) {
        writeSafely(LEAVE_PLAY, sizeof LEAVE_PLAY - 1);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
    }
    terminalTaken = 0;
    releaseSignals(previous);
    errno = savedErrno;
}

void emitUnrecorded(const char *bytes, size_t length);

void setHandler(int signo, void (*handler)(int), int flags)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
}

void onContinue(int);

// Stops the game by SIGTTOU's default action, as the system stops a
// background job that would change the terminal; true once it has been
// continued. A group with no shell above it is not stopped by the system:
// false. The SIGCONT that continues it is dropped; the caller acts on it.
bool stopUntilContinued()
{
    sigset_t continued, previous, pending;
    sigemptyset(&continued);
    sigaddset(&continued, SIGCONT);
    sigprocmask(SIG_BLOCK, &continued, &previous);
    setHandler(SIGTTOU, SIG_DFL, 0);
    raise(SIGTTOU);
    sigpending(&pending);
    bool stopped = sigismember(&pending, SIGCONT) == 1;
    if (stopped) {
        setHandler(SIGCONT, SIG_IGN, 0);  // discards the pending SIGCONT
        setHandler(SIGCONT, onContinue, SA_RESTART);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return stopped;
}

// Raw mode, the alternate screen and the cursor as the game last set it, once
// the game's process group has the terminal in the foreground: until then the
// game stops, touching nothing, and looks again each time it is continued.
// False when it can never have the terminal. On return from suspension the
// sequences go out at once; at start they wait in the output for the first
// picture, which then goes out in one write.
bool takeTerminal(bool atStart)
{
    int savedErrno = errno;
    sigset_t previous;
    holdSignals(previous);
    while (!inForeground()) {
        releaseSignals(previous);
        bool continued = stopUntilContinued();
        errno = savedErrno;
        if (!continued) return false;
        holdSignals(previous);
    }
    if (!terminalTaken) tcgetattr(STDIN_FILENO, &savedTermios);  // as the shell hands it over
    termios raw = rawMode(savedTermios);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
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
    consoleOpen = 1;  // in the same held moment, so a Ctrl-Z straight after start is handled as in play
    releaseSignals(previous);
    errno = savedErrno;
    return true;
}

void requestRedraw()
{
    int savedErrno = errno;
    redrawRequested = 1;
    sizeUnsure = 1;
    if (wakePipe[1] >= 0) {
        char byte = 0;
        (void)!write(wakePipe[1], &byte, 1);  // a full pipe already wakes the wait
    }
    errno = savedErrno;
}

// Terminal put back, then the process ends by the same signal, as if uncaught,
// so the shell sees 128 + its number (and a crash still leaves its core).
void onEndingSignal(int signo)
{
    restoreTerminal();
    setHandler(signo, SIG_DFL, 0);
    raise(signo);  // held until this handler returns
}

// SIGCONT, after Ctrl-Z or any stop: the terminal is taken again, once the
// game is in the foreground, and the picture drawn again. A game that can
// never have the terminal again ends as if the terminal had hung up.
void onContinue(int)
{
    if (!consoleOpen) return;
    if (takeTerminal(false)) {
        requestRedraw();
        return;
    }
    raise(SIGHUP);
    _exit(1);  // SIGHUP ignored: the terminal is gone for the game all the same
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

constexpr int CTRL_L = 0x0C;

void onResize(int)
{
    requestRedraw();
}

// A signal the game was started with ignored (nohup, a shell without job
// control) stays ignored.
void handleEnding(int signo)
{
    struct sigaction current;
    if (sigaction(signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    setHandler(signo, onEndingSignal, SA_ONSTACK);
}

void installHandlers()
{
    stack_t alternate;
    alternate.ss_sp = crashStack;
    alternate.ss_size = sizeof crashStack;
    alternate.ss_flags = 0;
    sigaltstack(&alternate, nullptr);
    for (int signo : ENDING_SIGNALS) handleEnding(signo);
#ifdef SIGRTMIN
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; signo++) handleEnding(signo);
#endif
    setHandler(SIGTSTP, onSuspend, SA_RESTART);
    setHandler(SIGCONT, onContinue, SA_RESTART);
    setHandler(SIGWINCH, onResize, SA_RESTART);
}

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
bool waitForKeyOrWake()
{
    bool key = keyReady(true);
    drainWakePipe();
    return key;
}

// ---- Output ----------------------------------------------------------------
// The program draws into the screen record; each flush sends the terminal
// what changed since the last, after any mode sequences, in one write.

char output[screen::MAX_UPDATE + 4096];
size_t outputLength = 0;

// CP949 characters are converted to the terminal's character set; where that
// is not possible the bytes go out as they are.
const iconv_t NO_CONVERSION = (iconv_t)-1;  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
iconv_t toTerminal = NO_CONVERSION;

size_t encodeForTerminal(const char *character, size_t length, char *out, size_t room)
{
    char *in = const_cast<char *>(character);
    iconv(toTerminal, nullptr, nullptr, nullptr, nullptr);
    size_t outLeft = room;
    if (iconv(toTerminal, &in, &length, &out, &outLeft) == (size_t)-1 || length != 0) return 0;
    return room - outLeft;
}

// What is waiting goes out, without the record's changes.
void sendOutput()
{
    writeSafely(output, outputLength);  // a terminal that is gone shows nothing more
    outputLength = 0;
}

void emitUnrecorded(const char *bytes, size_t length)
{
    if (outputLength + length > sizeof output - screen::MAX_UPDATE) sendOutput();
    std::memcpy(output + outputLength, bytes, length);
    outputLength += length;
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
                               "Make it larger to play, or press q to leave.",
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

// A terminal made too small pauses the game behind the size notice: no frame
// runs and no key reaches the game. q leaves as at start; once the terminal
// is large enough again the picture is drawn again and play goes on.
void pauseWhileTooSmall()
{
    if (!sizeUnsure) return;  // a resize or a return from suspension always asks for a redraw first
    sizeUnsure = 0;
    int columns, rows;
    terminalSize(columns, rows);
    if (largeEnough(columns, rows)) return;
    if (!waitForRoom()) {  // which has the picture painted again once there is room
        closeConsole();
        std::exit(1);
    }
}

}  // namespace

// Not a terminal, or a dumb one: one line on standard error, and the terminal
// is not touched. Another job's terminal: stopped until fg. Too small: a
// notice until it is large enough, or the player leaves.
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
    screen::reset(toTerminal == NO_CONVERSION ? nullptr : encodeForTerminal);
#ifdef __linux__
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake from each frame's sleep as close to time as the system can
#endif

    static bool exitHookSet = false;
    if (!exitHookSet) std::atexit(closeConsole);
    exitHookSet = true;
    openWakePipe();
    installHandlers();
    if (!takeTerminal(true)) {
        std::fprintf(stderr, "bricks: the terminal belongs to another job: start bricks in the foreground\n");
        return 0;
    }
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

void setCursorVisible(int visible)
{
    cursorHidden = !visible;
    const char *sequence = visible ? SHOW_CURSOR : HIDE_CURSOR;
    emitUnrecorded(sequence, std::strlen(sequence));
}

int keyWaiting()
{
    return keyReady(false);
}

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
    pauseWhileTooSmall();
    flushOutput();
    timespec left = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Keys typed during play are thrown away before the prompt shows; any key
// after it ends the wait. A terminal made too small pauses it as in play;
// after a resize or a return from suspension the closing screen is painted again.
void waitForKey()
{
    tcflush(STDIN_FILENO, TCIFLUSH);
    writeText("Press any key to continue . . . ");
    pauseWhileTooSmall();
    flushOutput();
    while (!waitForKeyOrWake()) {
        pauseWhileTooSmall();
        flushOutput();
    }
    readKey();
    emitUnrecorded("\r\n", 2);
}
