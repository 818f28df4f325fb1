// The real bricks in a real pseudo-terminal: every way of ending or pausing it
// leaves the terminal as it was, and odd terminals get a clear word.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "pty_session.h"
#include "terminal_checks.h"
#include "vterm_screen.h"

namespace {

using namespace checks;

const std::string BRICK_ROW = " " + std::string(76, '#') + "   ";  // rows 2 to 4, bricks from column 2

// The screen of a terminal that has shown the output from position from on.
std::string screenAfter(const pty::Session &session, size_t from = 0)
{
    vt::Screen screen(80, 25);
    screen.feed(session.output.substr(from));
    return screen.text();
}

bool showsABrick(const std::string &screen)
{
    return screen.find('#') != std::string::npos;
}

// The whole field drawn from position from on: every brick, and the status line.
bool fieldDrawn(const pty::Session &session, size_t from)
{
    vt::Screen screen(80, 25);
    screen.feed(session.output.substr(from));
    for (int y = 2; y <= 4; y++)
        if (screen.row(y) != BRICK_ROW) return false;
    return screen.row(25).compare(0, STATUS.size(), STATUS) == 0;
}

void waitForPlay(pty::Session &session, size_t from = 0)
{
    ASSERT_TRUE(session.readUntil([&] { return fieldDrawn(session, from); }, START_SECONDS))
        << "the game never drew its field: " << tail(session.output);
}

TEST(TerminalEndTest, AGameLeftAloneEndsOnTheKoreanLostMessageAndAKeyGivesTheTerminalBack)
{
    pty::Session session(80, 25);
    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);
    ASSERT_NE(session.output.find(ENTER_PLAY), std::string::npos) << "the game plays on the alternate screen";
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
        waitForPlay(session);
        if (c.typed)
            session.type(c.typed);
        else
            session.sendSignal(c.signo);
        expectEndedBy(session, c.signo);
    }
}

// Stops bricks with Ctrl-Z, checks that the terminal is given back while it is
// stopped, brings it back with fg, and returns where the continued output starts.
size_t suspendAndContinue(pty::Session &session)
{
    session.type("\x1a");
    expectStopped(session, SIGTSTP);
    waitAWhile(session, 0.2);
    expectTerminalBack(session);
    size_t resumed = session.output.size();
    session.fg();
    return resumed;
}

TEST(TerminalSuspendTest, CtrlZGivesTheTerminalBackAndContinuingRedrawsTheField)
{
    pty::Session session(80, 25);
    waitForPlay(session);
    size_t resumed = suspendAndContinue(session);
    waitForPlay(session, resumed);
    EXPECT_NE(session.output.find(ENTER_PLAY, resumed), std::string::npos) << "back on the alternate screen";
    EXPECT_NE(session.output.find(HIDE_CURSOR, resumed), std::string::npos) << "the cursor hidden again";
    expectRawMode(session);

    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
}

TEST(TerminalSuspendTest, CtrlZAtTheClosingScreenShowsTheMessageAgainOnReturn)
{
    pty::Session session(80, 25);
    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);
    size_t resumed = suspendAndContinue(session);
    ASSERT_TRUE(session.readUntilShown(PROMPT, resumed, END_SECONDS)) << tail(session.output);
    EXPECT_NE(session.output.find(LOST_IN_UTF8, resumed), std::string::npos);
    expectRawMode(session);

    endWithAKey(session);
}

TEST(TerminalSizeTest, ATooSmallTerminalGetsTheNoticeAndTheGameStartsWhenItIsLargeEnough)
{
    pty::Session session(80, 24);
    ASSERT_TRUE(session.readUntilShown("80 columns by 24 rows", 0, START_SECONDS)) << tail(session.output);
    EXPECT_NE(session.output.find("at least 80 columns by 25 rows"), std::string::npos);

    size_t grown = session.output.size();
    session.resize(79, 25);
    ASSERT_TRUE(session.readUntilShown("79 columns by 25 rows", grown, START_SECONDS)) << tail(session.output);
    EXPECT_FALSE(showsABrick(screenAfter(session))) << "no game before the terminal is large enough";

    grown = session.output.size();
    session.resize(80, 25);
    waitForPlay(session, grown);
    expectRawMode(session);

    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
}

TEST(TerminalSizeTest, QAtTheNoticeLeavesWithStatusOne)
{
    pty::Session session(40, 20);
    ASSERT_TRUE(session.readUntilShown("40 columns by 20 rows", 0, START_SECONDS)) << tail(session.output);
    EXPECT_FALSE(showsABrick(screenAfter(session)));
    session.type("q");
    expectExit(session, 1);
}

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
