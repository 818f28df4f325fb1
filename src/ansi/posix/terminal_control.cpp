// The POSIX terminal's modes, its signals and job control. Everything here may
// run inside a signal handler: only async-signal-safe calls (write, select,
// tcflush, tcgetattr, tcsetattr, tcgetpgrp, getpgrp, sigaction, sigaltstack,
// sigprocmask, sigpending, raise, _exit, memcpy) and flags of type
// volatile sig_atomic_t.
//
// The game plays on the terminal's alternate screen in raw mode. Every way out
// (the normal end, exit, a terminating signal, a crash) puts the terminal back
// as it was; Ctrl-Z gives it back while the game is stopped and takes it again
// on return. As a job it takes the terminal only in the foreground: started
// with & or continued with bg it stops until fg.
#include "terminal_control.h"

#include "sequences.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace control {

namespace {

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
volatile sig_atomic_t consoleOpen = 0;     // from takeTerminal to releaseTerminal
volatile sig_atomic_t terminalTaken = 0;   // raw mode is in force
volatile sig_atomic_t alternateShown = 0;  // the alternate screen was entered and not left since
volatile sig_atomic_t repaintRequested = 0;
volatile sig_atomic_t sizeUnsure = 1;  // the terminal may have been resized since its size was last read
volatile sig_atomic_t wakeDescriptor = -1;
char crashStack[1 << 16];  // a stack overflow still gets the terminal back

// Writes everything, waiting for room as long as it takes (a terminal left
// non-blocking by another program loses no byte) or, briefly, for about a
// second in all; stops at once on a terminal that is gone.
void writeOut(const char *bytes, size_t length, bool briefly)
{
    for (int waits = 0; length > 0 && waits < 10;) {
        fd_set out;
        FD_ZERO(&out);
        FD_SET(STDOUT_FILENO, &out);
        timeval tenth = {0, 100000};
        if (briefly && select(STDOUT_FILENO + 1, nullptr, &out, nullptr, &tenth) <= 0) {
            waits++;
            continue;
        }
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!briefly && select(STDOUT_FILENO + 1, nullptr, &out, nullptr, nullptr) < 0 && errno != EINTR) return;
            continue;
        }
        if (n <= 0) return;
        bytes += n;
        length -= (size_t)n;
    }
}

// A few sequences gathered for one write.
struct Sequences {
    char bytes[64];
    size_t length = 0;

    template <size_t SIZE>
    void add(const char (&sequence)[SIZE])
    {
        static_assert(SIZE <= sizeof bytes, "a sequence fits");
        if (length + SIZE - 1 > sizeof bytes) return;
        std::memcpy(bytes + length, sequence, SIZE - 1);
        length += SIZE - 1;
    }
};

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

// How the terminal is given back: at the end of the program, for a stop of
// the game's own (Ctrl-Z), or for a signal that ends it.
enum class Giving { atEnd, forStop, forEndingSignal };

// The one way back to the terminal as it was; does nothing the second time.
// A terminal that another job holds is the shell's: it is left alone. The
// restoring write gives up after about a second, with every signal held, so
// that a terminal nobody reads (a stalled connection) cannot hold the game;
// when a signal ends the game, what waits to be drawn is dropped first. The
// alternate screen is left only if it was entered. In play the cursor goes
// below the field first, for a terminal without an alternate screen, where
// the shell's next line would land in the field; and the settings come back
// at once, since TCSAFLUSH would wait for the output to drain.
void restoreTerminal(Giving how)
{
    int savedErrno = errno;
    sigset_t previous;
    holdSignals(previous);
    if (terminalTaken && inForeground()) {
        if (how == Giving::forEndingSignal) tcflush(STDOUT_FILENO, TCOFLUSH);
        Sequences restoring;
        if (how != Giving::atEnd && alternateShown) restoring.add(sequence::BELOW_THE_SCREEN);
        restoring.add(sequence::SHOW_CURSOR);
        if (alternateShown) restoring.add(sequence::LEAVE_ALTERNATE_SCREEN);
        writeOut(restoring.bytes, restoring.length, true);
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    terminalTaken = 0;
    alternateShown = 0;
    releaseSignals(previous);
    errno = savedErrno;
}

// held: a signal held off while the handler runs, or 0.
void setHandler(int signo, void (*handler)(int), int flags, int held = 0)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (held != 0) sigaddset(&action.sa_mask, held);
    sigaction(signo, &action, nullptr);
}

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
        struct sigaction handler;
        sigaction(SIGCONT, nullptr, &handler);
        setHandler(SIGCONT, SIG_IGN, 0);  // discards the pending SIGCONT
        sigaction(SIGCONT, &handler, nullptr);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return stopped;
}

// How the game takes the terminal: at start; back from its own stop, which
// gave the terminal back; or back from a stop it did not make (kill -STOP, a
// debugger), which left the terminal as the game had it.
enum class Taking { atStart, afterOwnStop, afterOtherStop };

// Raw mode once the game is in the foreground, stopping until then; false
// when it can never have the terminal. Back from its own stop, the alternate
// screen is entered again at once, from a known start, the cursor hidden
// until the repaint says otherwise; keys typed before then were the shell's.
// Back from another's stop, raw mode is set again in case the shell changed
// it, and the keys the player typed meanwhile stay. Every write is bounded,
// as every signal but SIGTTOU is held.
bool enterRawMode(Taking how)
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
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    if (how != Taking::afterOtherStop) tcflush(STDIN_FILENO, TCIFLUSH);
    if (how == Taking::afterOwnStop) {
        Sequences entering;
        entering.add(sequence::ENTER_ALTERNATE_SCREEN);
        entering.add(sequence::KNOWN_START);
        entering.add(sequence::HIDE_CURSOR);
        alternateShown = 1;
        writeOut(entering.bytes, entering.length, true);
    }
    terminalTaken = 1;
    consoleOpen = 1;  // in the same held moment, so a Ctrl-Z straight after start is handled as in play
    releaseSignals(previous);
    errno = savedErrno;
    return true;
}

void requestRepaint()
{
    int savedErrno = errno;
    repaintRequested = 1;
    sizeUnsure = 1;
    if (wakeDescriptor >= 0) {
        char byte = 0;
        (void)!write(wakeDescriptor, &byte, 1);  // a full pipe already wakes the wait
    }
    errno = savedErrno;
}

// Terminal put back, then the process ends by the same signal, as if uncaught,
// so the shell sees 128 + its number (and a crash still leaves its core).
void onEndingSignal(int signo)
{
    restoreTerminal(Giving::forEndingSignal);
    setHandler(signo, SIG_DFL, 0);
    raise(signo);  // held until this handler returns
}

// True when a signal that ends the game waits to be handled: a job killed
// while stopped (bash's kill %1 sends SIGTERM, then SIGCONT) is ended by it,
// not taken back.
bool endingSignalPending()
{
    sigset_t pending;
    sigpending(&pending);
    for (int signo : ENDING_SIGNALS)
        if (sigismember(&pending, signo) == 1) return true;
#ifdef SIGRTMIN
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; signo++)
        if (sigismember(&pending, signo) == 1) return true;
#endif
    return false;
}

// SIGCONT, after Ctrl-Z or any stop: the terminal is taken again, once the
// game is in the foreground, and the picture painted again. A game that can
// never have the terminal again ends as if the terminal had hung up.
void onContinue(int)
{
    if (!consoleOpen || endingSignalPending()) return;
    if (enterRawMode(terminalTaken ? Taking::afterOtherStop : Taking::afterOwnStop)) {
        requestRepaint();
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
    restoreTerminal(Giving::forStop);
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
    requestRepaint();
}

// A signal the game was started with ignored (nohup, a shell without job
// control) stays ignored. SIGCONT waits while the ending handler runs, so a
// continue that comes with the ending signal cannot take the terminal back
// in the middle of it and stop the game again.
void handleEnding(int signo)
{
    struct sigaction current;
    if (sigaction(signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    setHandler(signo, onEndingSignal, SA_ONSTACK, SIGCONT);
}

}  // namespace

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

void wakeOnRepaint(int fd)
{
    wakeDescriptor = fd;
}

bool takeTerminal()
{
    if (!enterRawMode(Taking::atStart)) return false;
    repaintRequested = 0;  // the first picture is painted whole in any case
    return true;
}

void enteringAlternateScreen()
{
    alternateShown = 1;
}

void releaseTerminal()
{
    consoleOpen = 0;
    restoreTerminal(Giving::atEnd);
}

bool takeRepaintRequest()
{
    if (!repaintRequested) return false;
    repaintRequested = 0;
    return true;
}

bool takeSizeUnsure()
{
    if (!sizeUnsure) return false;
    sizeUnsure = 0;
    return true;
}

void writeAll(const char *bytes, size_t length)
{
    writeOut(bytes, length, false);
}

}  // namespace control
