// The real bricks in a real pseudo-terminal: every way of ending or pausing it
// leaves the terminal as it was, and odd terminals get a clear word.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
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
    return screen.row(25).compare(0, 9, "LifePoint") == 0;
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
        int master, slave;
        ASSERT_TRUE(pty::openTerminal(master, slave, 80, 25));
        termios before;
        tcgetattr(slave, &before);
        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        pid_t child = fork();
        if (child == 0) {
            setsid();
            int nothing = open("/dev/null", O_RDWR);
            dup2(inputIsTerminal ? slave : nothing, STDIN_FILENO);
            dup2(inputIsTerminal ? nothing : slave, STDOUT_FILENO);
            dup2(errors[1], STDERR_FILENO);
            char *const argv[] = {const_cast<char *>("bricks"), nullptr};
            execve(BRICKS_PATH, argv, const_cast<char *const *>(pty::ENVIRONMENT));
            _exit(127);
        }
        close(errors[1]);

        std::string said;
        char bytes[512];
        pollfd err = {errors[0], POLLIN, 0};
        ssize_t n = 1;
        while (n > 0 && poll(&err, 1, (int)(END_SECONDS * 1000)) > 0) {
            n = read(errors[0], bytes, sizeof bytes);
            if (n > 0) said.append(bytes, (size_t)n);
        }
        int status = 0;
        if (n != 0) kill(child, SIGKILL);  // it hung: the failure below says so
        waitpid(child, &status, 0);
        EXPECT_EQ(n, 0) << "bricks did not end in time";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(pty::countOf(said, "\n"), 1) << said;
        EXPECT_TRUE(endsWith(said, "\n")) << said;
        EXPECT_NE(said.find("needs a terminal"), std::string::npos) << said;

        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        EXPECT_LE(read(master, bytes, sizeof bytes), 0) << "nothing is written to the terminal";
        termios now;
        tcgetattr(slave, &now);
        EXPECT_EQ(now.c_lflag, before.c_lflag);
        for (int fd : {master, slave, errors[0]}) close(fd);
    }
}

}  // namespace
