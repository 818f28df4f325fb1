// The real bricks as a job of a job-control shell, on a terminal that changes
// under it: it takes the terminal only in the foreground, pauses behind the
// size notice while the terminal is too small, reads Ctrl-S as a key, loses
// no byte on a terminal left non-blocking, and ends on any key pressed once
// its closing prompt shows.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "pty_session.h"
#include "terminal_checks.h"

namespace {

using namespace checks;

using Clock = std::chrono::steady_clock;
using Start = pty::Session::Start;

const std::string SMALL_NOTICE = "This one is 60 columns by 20 rows";
const std::string NOTICE_END = "press q to leave.";
constexpr double NO_KEY_GAME_SECONDS = 7.55;  // 151 frames of 50 ms
constexpr double SETTLE_SECONDS = 0.3;        // for bytes that should not come

void waitForPlay(pty::Session &session, size_t from = 0)
{
    ASSERT_TRUE(session.readUntilShown(STATUS, from, START_SECONDS))
        << "the game never drew its status line: " << tail(session.output);
}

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
    waitForPlay(session);
    EXPECT_EQ(session.output.find(ENTER_PLAY), 0u) << "the alternate screen first: " << tail(session.output);
    expectRawMode(session);

    session.type("\x03");  // reaches bricks only if it is the foreground job
    expectEndedBy(session, SIGINT);
}

// Ctrl-Z, bg, fg: bg leaves the shell's terminal alone (bricks stops again
// before it touches it); fg draws the picture again and play goes on.
TEST(TerminalJobTest, BgAfterCtrlZLeavesTheShellAloneAndFgGoesOn)
{
    pty::Session session(80, 25);
    waitForPlay(session);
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
    waitForPlay(session, stopped);
    EXPECT_EQ(session.output.find(ENTER_PLAY, stopped), stopped) << "the alternate screen first";
    expectRawMode(session);
    ASSERT_TRUE(session.readUntilShown(PROMPT, stopped, WHOLE_GAME_SECONDS)) << tail(session.output);
    endWithAKey(session);
}

// With flow control on, Ctrl-S would freeze the game's output, and the game
// with it, until Ctrl-Q; here it is a key, and the game plays to its end.
TEST(TerminalKeyTest, CtrlSIsAKeyAndTheBallKeepsMoving)
{
    pty::Session session(80, 25);
    waitForPlay(session);
    expectRawMode(session);
    size_t typed = session.output.size();
    session.type("\x13");
    ASSERT_TRUE(session.readUntilShown(PROMPT, typed, WHOLE_GAME_SECONDS))
        << "the game froze after Ctrl-S: " << tail(session.output);
    EXPECT_NE(session.output.find(LOST_IN_UTF8, typed), std::string::npos);
    endWithAKey(session);
}

// Made smaller than 80x25, the game stands still behind the size notice: no
// frame runs, and once the terminal is large again it goes on where it stopped,
// so it lasts the pause longer. The closing screen waits behind the notice too,
// and a key pressed there does not end the game.
TEST(TerminalSizeTest, AShrinkPausesTheGameBehindTheNoticeUntilTheTerminalIsLargeAgain)
{
    constexpr double PAUSE_SECONDS = 2;  // longer than the 1.5 s the first ball lasts
    auto started = Clock::now();
    pty::Session session(80, 25);
    waitForPlay(session);

    size_t shrunk = session.output.size();
    session.resize(60, 20);
    ASSERT_TRUE(session.readUntilShown(SMALL_NOTICE, shrunk, START_SECONDS)) << tail(session.output);
    ASSERT_TRUE(session.readUntilShown(NOTICE_END, shrunk, START_SECONDS)) << tail(session.output);
    EXPECT_NE(session.output.find("at least 80 columns by 25 rows", shrunk), std::string::npos);
    size_t noticeShown = session.output.size();
    waitAWhile(session, PAUSE_SECONDS);
    EXPECT_EQ(session.output.size(), noticeShown) << "a frame ran behind the notice: " << tail(session.output);
    expectRawMode(session);

    size_t grown = session.output.size();
    session.resize(80, 25);
    waitForPlay(session, grown);
    ASSERT_TRUE(session.readUntilShown(PROMPT, grown, WHOLE_GAME_SECONDS)) << tail(session.output);
    std::chrono::duration<double> played = Clock::now() - started;
    EXPECT_GE(played.count(), NO_KEY_GAME_SECONDS + PAUSE_SECONDS) << "the game did not stand still";

    size_t closing = session.output.size();
    session.resize(60, 20);
    ASSERT_TRUE(session.readUntilShown(SMALL_NOTICE, closing, START_SECONDS)) << tail(session.output);
    session.type("x");
    waitAWhile(session, SETTLE_SECONDS);
    size_t regrown = session.output.size();
    session.resize(80, 25);
    ASSERT_TRUE(session.readUntilShown(PROMPT, regrown, START_SECONDS))
        << "the closing screen again: " << tail(session.output);
    EXPECT_NE(session.output.find(LOST_IN_UTF8, regrown), std::string::npos);
    endWithAKey(session);
}

TEST(TerminalSizeTest, QAtTheNoticeDuringPlayLeavesWithStatusOne)
{
    pty::Session session(80, 25);
    waitForPlay(session);
    size_t shrunk = session.output.size();
    session.resize(60, 20);
    ASSERT_TRUE(session.readUntilShown(SMALL_NOTICE, shrunk, START_SECONDS)) << tail(session.output);
    session.type("q");
    expectExit(session, 1);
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
    ASSERT_TRUE(session.readUntilShown(STATUS, 0, START_SECONDS)) << tail(session.output);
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
