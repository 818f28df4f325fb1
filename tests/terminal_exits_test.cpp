// The real bricks in a real pseudo-terminal, ended every way it can end: left
// alone to its closing prompt and a key, a key pressed the instant that
// prompt shows, every signal that ends a program (Ctrl-C and Ctrl-\ among
// them; Ctrl-S, which would stop the output, is a key), a signal while
// nobody reads the terminal, the terminal closed under it, and without a
// terminal at all. Each way leaves the terminal, where there still is one,
// as it was. A signal it was started with ignored (nohup) does not end it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "pty_session.h"
#include "terminal_checks.h"

namespace {

using namespace checks;

#ifdef __linux__
using Clock = std::chrono::steady_clock;

// The processor time a process has used, user and system, in seconds.
double processorSeconds(pid_t pid)
{
    std::string stat = procEntry(pid, "stat");
    size_t name = stat.rfind(')');
    if (name == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name + 2));  // from the third field, the state, on
    std::string field;
    long ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; k++)
        if (k >= 14) ticks += std::stol(field);  // utime and stime
    return (double)ticks / (double)sysconf(_SC_CLK_TCK);
}

// The terminal closed under a game in play (its window closed, the connection
// dropped): the system hangs it up, and bricks ends at once rather than
// running on, at full speed, for a terminal that is gone.
TEST(TerminalEndTest, ClosingTheTerminalDuringPlayEndsTheGameAtOnce)
{
    pty::Session session(80, 25);
    waitForField(session);
    pid_t game = session.game;
    double before = processorSeconds(game);
    session.hangUp();
    EXPECT_TRUE(holdsWithin([&] { return ended(game); }, 2))
        << "still running 2 s after its terminal closed, with " << processorSeconds(game) - before
        << " s of processor time used since";
}

// A terminal nobody reads any more (a stalled connection): bricks waits in
// its write, and SIGTERM still ends it at once, by that signal, with the
// terminal's settings back.
TEST(TerminalEndTest, ASignalEndsTheGameWhoseTerminalIsNeverRead)
{
    pty::Session session(80, 25);
    waitForField(session);
    session.stallOutput();
    ASSERT_TRUE(holdsWithin([&] { return blockedInWrite(session.game); }, 10)) << "bricks never waited in a write";
    session.sendSignal(SIGTERM);
    EXPECT_TRUE(holdsWithin([&] { return ended(session.game); }, 2)) << "still running 2 s after SIGTERM";
    expectEndedBy(session, SIGTERM);
}

// The terminal's output held (Scroll Lock on a Linux console): bricks waits in
// its write, and SIGTERM still ends it within about a second, by that signal,
// with the terminal's settings back; what it would still draw cannot go out.
TEST(TerminalEndTest, ASignalEndsTheGameWhoseTerminalHoldsItsOutput)
{
    pty::Session session(80, 25);
    waitForField(session);
    session.holdOutput();
    ASSERT_TRUE(holdsWithin([&] { return blockedInWrite(session.game); }, 10)) << "bricks never waited in a write";
    session.sendSignal(SIGTERM);
    EXPECT_TRUE(holdsWithin([&] { return ended(session.game); }, 3)) << "still running 3 s after SIGTERM";
    session.letOutputGo();  // for the shell's stand-in, which marks the end of bricks' output
    int status = nextStatus(session);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expectSettingsBack(session);
}
#endif

TEST(TerminalEndTest, AGameLeftAloneEndsOnTheKoreanLostMessageAndAKeyGivesTheTerminalBack)
{
    pty::Session session(80, 25);
    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);
    ASSERT_NE(session.output.find(ENTER_ALTERNATE_SCREEN), std::string::npos)
        << "the game plays on the alternate screen";
    EXPECT_NE(session.output.find(HIDE_CURSOR), std::string::npos);
    EXPECT_NE(session.output.find(LOST_IN_UTF8), std::string::npos) << "the lost message in UTF-8";
    EXPECT_EQ(session.output.find("\xC6\xD0\xB9\xE8"), std::string::npos) << "no CP949 bytes reach a UTF-8 terminal";
    expectRawMode(session);

    endWithAKey(session);
    EXPECT_FALSE(showsABrick(screenAfter(session))) << "nothing of the game is left on the terminal's own screen";
}

// A terminating signal or a crash: the terminal comes back, then bricks ends
// by that signal as if it had not caught it, so a shell reports 128 + its number.
TEST(TerminalEndTest, EverySignalThatEndsTheGameGivesTheTerminalBack)
{
    struct Case {
        const char *name;
        const char *typed;  // a key that raises the signal, or nothing: the signal is sent
        int signo;
    } cases[] = {
        {"Ctrl-C", "\x03", SIGINT},        {"Ctrl-\\", "\x1c", SIGQUIT},    {"SIGTERM", nullptr, SIGTERM},
        {"SIGHUP", nullptr, SIGHUP},       {"SIGSEGV", nullptr, SIGSEGV},   {"SIGBUS", nullptr, SIGBUS},
        {"SIGFPE", nullptr, SIGFPE},       {"SIGABRT", nullptr, SIGABRT},   {"SIGILL", nullptr, SIGILL},
        {"SIGTRAP", nullptr, SIGTRAP},     {"SIGSYS", nullptr, SIGSYS},     {"SIGUSR1", nullptr, SIGUSR1},
        {"SIGUSR2", nullptr, SIGUSR2},     {"SIGALRM", nullptr, SIGALRM},   {"SIGVTALRM", nullptr, SIGVTALRM},
        {"SIGPROF", nullptr, SIGPROF},     {"SIGXCPU", nullptr, SIGXCPU},   {"SIGXFSZ", nullptr, SIGXFSZ},
        {"SIGPIPE", nullptr, SIGPIPE},
#ifdef SIGEMT
        {"SIGEMT", nullptr, SIGEMT},
#endif
#ifdef SIGSTKFLT
        {"SIGSTKFLT", nullptr, SIGSTKFLT},
#endif
#ifdef __linux__
        {"SIGIO", nullptr, SIGIO},         {"SIGPWR", nullptr, SIGPWR},
#endif
#ifdef SIGRTMIN
        {"SIGRTMIN", nullptr, SIGRTMIN},   {"SIGRTMAX", nullptr, SIGRTMAX},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pty::Session session(80, 25);
        waitForField(session);
        if (c.typed)
            session.type(c.typed);
        else
            session.sendSignal(c.signo);
        expectEndedBy(session, c.signo);
    }
}

// Started with a signal ignored, as nohup starts it with SIGHUP and a shell
// without job control with SIGINT: the signal stays ignored and play goes on,
// on the alternate screen in raw mode; SIGTERM still ends it, terminal back.
TEST(TerminalEndTest, ASignalTheGameWasStartedWithIgnoredChangesNothing)
{
    struct Case {
        const char *name;
        int signo;
        const char *typed;  // a key that raises the signal, or nothing: the signal is sent
    } cases[] = {
        {"nohup, then SIGHUP", SIGHUP, nullptr},
        {"SIGINT ignored, then Ctrl-C", SIGINT, "\x03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pty::Session session(80, 25, pty::Session::Start::foreground, {c.signo});
        waitForField(session);
        size_t signalled = session.output.size();
        if (c.typed)
            session.type(c.typed);
        else
            session.sendSignal(c.signo);
        int status = 0;
        EXPECT_FALSE(session.waitForStatus(status, 1)) << "bricks stopped or ended, status " << status;
        EXPECT_GT(session.output.size(), signalled) << "nothing drawn since";
        EXPECT_TRUE(session.output.find(SHOW_CURSOR_AND_LEAVE_ALTERNATE_SCREEN, signalled) == std::string::npos)
            << "the terminal was given back: " << tail(session.output);
        expectRawMode(session);

        session.sendSignal(SIGTERM);
        expectEndedBy(session, SIGTERM);
    }
}

// With flow control on, Ctrl-S would freeze the game's output, and the game
// with it, until Ctrl-Q; here it is a key, and the game plays to its end.
TEST(TerminalKeyTest, CtrlSIsAKeyAndTheBallKeepsMoving)
{
    pty::Session session(80, 25);
    waitForStatusLine(session);
    expectRawMode(session);
    size_t typed = session.output.size();
    session.type("\x13");
    ASSERT_TRUE(session.readUntilShown(PROMPT, typed, WHOLE_GAME_SECONDS))
        << "the game froze after Ctrl-S: " << tail(session.output);
    EXPECT_NE(session.output.find(LOST_IN_UTF8, typed), std::string::npos);
    endWithAKey(session);
}

// This process and the bricks it starts on one processor, where a key sent the
// instant the prompt shows can reach the terminal before bricks reads on.
struct OneProcessor {
#ifdef __linux__
    cpu_set_t before;
    bool pinned = false;

    OneProcessor()
    {
        if (sched_getaffinity(0, sizeof before, &before) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
            if (!CPU_ISSET(cpu, &before)) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pinned = sched_setaffinity(0, sizeof one, &one) == 0;
            return;
        }
    }
    ~OneProcessor()
    {
        if (pinned) sched_setaffinity(0, sizeof before, &before);
    }
#endif
};

// Run a few times (ctest runs them side by side): the race is rare.
class TerminalClosingPromptTest : public testing::TestWithParam<int> {};

TEST_P(TerminalClosingPromptTest, AKeyPressedTheInstantThePromptShowsEndsTheGame)
{
    [[maybe_unused]] OneProcessor pinned;
    pty::Session session(80, 25);
    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);
    endWithAKey(session);
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalClosingPromptTest, testing::Range(0, 4));

// Without a terminal on both standard input and output: one line on standard
// error, status 1, and the terminal that is there is left alone.
TEST(TerminalAbsentTest, WithoutATerminalBricksSaysSoInOneLineAndExitsOne)
{
    for (bool inputIsTerminal : {false, true}) {
        SCOPED_TRACE(inputIsTerminal ? "output is /dev/null" : "input is /dev/null");
        pty::DirectRun run =
            pty::runDirect(BRICKS_PATH, {}, pty::ENVIRONMENT, inputIsTerminal, !inputIsTerminal, END_SECONDS);
        EXPECT_TRUE(run.ended) << "bricks did not end in time";
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        EXPECT_EQ(pty::countOf(run.said, "\n"), 1) << run.said;
        EXPECT_TRUE(endsWith(run.said, "\n")) << run.said;
        EXPECT_NE(run.said.find("needs a terminal"), std::string::npos) << run.said;
        EXPECT_EQ(run.shown, "") << "nothing is written to the terminal";
        EXPECT_EQ(run.settingsAfter.c_lflag, run.settingsBefore.c_lflag);
    }
}

}  // namespace
