// The real bricks as a job of a job-control shell that shares its terminal:
// started in the background it waits for fg; Ctrl-Z gives the terminal back
// and fg carries on, at play or at the closing screen; bg leaves the shell
// alone; a stopped game that is killed ends; and a terminal the shell has
// left non-blocking loses no byte. And with no shell: run by the terminal
// window itself, Ctrl-Z cannot stop it; on a terminal that is not its
// controlling terminal, it has no foreground to wait for.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>

#include "pty_session.h"
#include "terminal_checks.h"
#include "vterm_screen.h"

namespace {

using namespace checks;

using Start = pty::Session::Start;

// `bricks &`: it stops as a background job does that wants the terminal, and
// writes nothing and changes nothing until fg gives it the terminal.
TEST(TerminalJobTest, StartedInTheBackgroundItWaitsStoppedUntilFg)
{
    pty::Session session(80, 25, Start::background);
    expectStopped(session, SIGTTOU);
    waitAWhile(session, SETTLE_SECONDS);
    EXPECT_EQ(session.output, "") << "nothing is written from the background";
    expectSettingsBack(session);

    session.fg();
    waitForStatusLine(session);
    EXPECT_EQ(session.output.find(ENTER_ALTERNATE_SCREEN), 0u)
        << "the alternate screen first: " << tail(session.output);
    expectRawMode(session);

    session.type("\x03");  // reaches bricks only if it is the foreground job
    expectEndedBy(session, SIGINT);
}

// Ctrl-Z, bg, fg: bg leaves the shell's terminal alone (bricks stops again
// before it touches it); fg draws the picture again and play goes on.
TEST(TerminalJobTest, BgAfterCtrlZLeavesTheShellAloneAndFgGoesOn)
{
    pty::Session session(80, 25);
    waitForStatusLine(session);
    session.type("\x1a");
    expectStopped(session, SIGTSTP);
    waitAWhile(session, SETTLE_SECONDS);
    expectTerminalBack(session);

    size_t stopped = session.output.size();
    session.bg();
    expectStopped(session, SIGTTOU);
    waitAWhile(session, SETTLE_SECONDS);
    EXPECT_EQ(session.output.size(), stopped) << "written from the background: " << tail(session.output);
    expectSettingsBack(session);

    session.fg();
    waitForStatusLine(session, stopped);
    EXPECT_EQ(session.output.find(ENTER_ALTERNATE_SCREEN, stopped), stopped) << "the alternate screen first";
    expectRawMode(session);
    ASSERT_TRUE(session.readUntilShown(PROMPT, stopped, WHOLE_GAME_SECONDS)) << tail(session.output);
    endWithAKey(session);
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
    waitForField(session);
    size_t resumed = suspendAndContinue(session);
    waitForField(session, resumed, RETURN_SECONDS);
    EXPECT_NE(session.output.find(ENTER_ALTERNATE_SCREEN, resumed), std::string::npos)
        << "back on the alternate screen";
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
    ASSERT_TRUE(session.readUntilShown(PROMPT, resumed, RETURN_SECONDS)) << tail(session.output);
    EXPECT_NE(session.output.find(LOST_IN_UTF8, resumed), std::string::npos);
    expectRawMode(session);

    endWithAKey(session);
}

// Killed while stopped after Ctrl-Z, as bash's kill %1 does it (the signal to
// the job, then SIGCONT; kill -INT leaves the continue to the player): the
// game ends by that signal at once, the terminal the shell's as it was, and
// is not stopped again by taking the terminal back from the background.
TEST(TerminalSuspendTest, AStoppedGameThatIsKilledEndsByTheSignalWhenContinued)
{
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        pty::Session session(80, 25);
        waitForField(session);
        session.type("\x1a");
        expectStopped(session, SIGTSTP);
        size_t stopped = session.output.size();
        auto killed = std::chrono::steady_clock::now();
        session.sendSignal(signo);
        session.sendSignal(SIGCONT);
        expectEndedBy(session, signo);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
        EXPECT_LT(seconds, 1.0) << "ended only after " << seconds << " s";
        EXPECT_EQ(session.output.size(), stopped) << "written after the kill: " << tail(session.output);
    }
}

// Run by a terminal window itself (xterm -e bricks, the desktop entry), with
// no shell to stop it for: Ctrl-Z gives the terminal back only for a moment,
// the game takes it straight back, draws the field again and plays on; a
// SIGCONT from outside (kill -CONT) changes nothing either.
TEST(TerminalSuspendTest, WithNoShellAboveItCtrlZLeavesTheGamePlayingOnItsScreen)
{
    pty::Session session(80, 25, Start::alone);
    waitForField(session);
    int status = 0;
    struct Nudge {
        const char *what;
        const char *typed;  // a key, or nothing: SIGCONT is sent
    };
    for (const Nudge &n : {Nudge{"Ctrl-Z", "\x1a"}, Nudge{"SIGCONT", nullptr}}) {
        SCOPED_TRACE(n.what);
        size_t from = session.output.size();
        if (n.typed)
            session.type(n.typed);
        else
            session.sendSignal(SIGCONT);
        waitForField(session, from, RETURN_SECONDS);
        EXPECT_FALSE(session.waitForStatus(status, SETTLE_SECONDS)) << "bricks stopped or ended, status " << status;
        vt::Screen screen(80, 25);
        screen.feed(session.output);
        EXPECT_TRUE(screen.alternateScreen()) << "back on the alternate screen";
        EXPECT_FALSE(screen.cursorVisible());
        expectRawMode(session);
    }

    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
}

// Started on a terminal that is not its controlling terminal (setsid bricks):
// there is no foreground to wait for, so the game plays there; SIGTERM ends it
// with the terminal back.
TEST(TerminalJobTest, OnATerminalThatIsNotItsControllingTerminalTheGamePlays)
{
    pty::Session session(80, 25, Start::detached);
    waitForField(session);
    expectRawMode(session);
    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
}

std::string withoutDots(std::string bytes)
{
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '.'), bytes.end());
    return bytes;
}

// A terminal left non-blocking whose reader has stopped reading: bricks waits
// for it instead of dropping what it writes, during play and in the restore,
// so it writes exactly what the same game writes to a terminal that is read.
TEST(TerminalOutputTest, ATerminalLeftNonBlockingLosesNoByte)
{
    pty::Session reference(80, 25);
    pty::Session session(80, 25);
    waitForStatusLine(session);
    session.fillOutput();
    // The reader is away while the reference game plays to its end.
    ASSERT_TRUE(reference.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(reference.output);
    endWithAKey(reference);

    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);
    session.fillOutput();
    session.type("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    expectExit(session, 0);

    std::string written = withoutDots(session.output), expected = withoutDots(reference.output);
    auto differ = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "bytes lost from byte " << (differ.first - written.begin()) << " on";
}

}  // namespace
