// The real bricks on a terminal smaller than 80x25: the size notice, before
// the game and during it, pauses everything until the terminal is large
// enough, and q at the notice leaves with status 1. A terminal that does not
// tell its size gets no notice.
#include <gtest/gtest.h>

#include <signal.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_session.h"
#include "terminal_checks.h"

namespace {

using namespace checks;

using Clock = std::chrono::steady_clock;

const std::string SMALL_NOTICE = "This one is 60 columns by 20 rows";
const std::string NOTICE_END = "press q to leave.";
const std::string FIT_REQUEST = "\x1b[8;25;80t";  // XTWINOPS: 25 rows by 80 columns
constexpr double NO_KEY_GAME_SECONDS = 7.55;      // 151 frames of 50 ms

// Makes the terminal 60x20; whether the notice says so in time. shrunk is
// where the output stood before.
bool shrinkToTheNotice(pty::Session &session, size_t &shrunk)
{
    shrunk = session.output.size();
    session.resize(60, 20);
    return session.readUntilShown(SMALL_NOTICE, shrunk, START_SECONDS);
}

TEST(TerminalSizeTest, ATooSmallTerminalGetsTheNoticeAndTheGameStartsWhenItIsLargeEnough)
{
    pty::Session session(80, 24);
    ASSERT_TRUE(session.readUntilShown("80 columns by 24 rows", 0, START_SECONDS)) << tail(session.output);
    EXPECT_NE(session.output.find("at least 80 columns by 25 rows"), std::string::npos);
    EXPECT_EQ(session.output.find(FIT_REQUEST), std::string::npos) << "started from a shell, it resized the terminal";

    size_t grown = session.output.size();
    session.resize(79, 25);
    ASSERT_TRUE(session.readUntilShown("79 columns by 25 rows", grown, START_SECONDS)) << tail(session.output);
    EXPECT_FALSE(showsABrick(screenAfter(session))) << "no game before the terminal is large enough";

    grown = session.output.size();
    session.resize(80, 25);
    waitForField(session, grown);
    expectRawMode(session);

    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
}

// A program that starts bricks --fit, as the menu entry does, in its place.
struct FittedBricks {
    std::string path;
    FittedBricks()
    {
        int fd = pty::makeScratchFile("bricks-fit", path);
        std::string script = "#!/bin/sh\nexec " + pty::shellWords(pty::commandFor(BRICKS_PATH, {"--fit"})) + "\n";
        EXPECT_TRUE(fd >= 0 && pty::writeAll(fd, script)) << "no script at " << path;
        close(fd);
        chmod(path.c_str(), 0700);
    }
    ~FittedBricks() { unlink(path.c_str()); }
};

// Started with --fit on a terminal one row short, as a menu's terminal
// opens: the terminal is asked to take 80x25, and the game plays as soon as
// it has, without the notice; one that does not grow gets the notice.
TEST(TerminalSizeTest, FitAsksATooSmallTerminalToGrowBeforeTheNotice)
{
    FittedBricks fitted;
    for (bool grows : {true, false}) {
        SCOPED_TRACE(grows ? "a terminal that grows" : "a terminal that ignores the request");
        pty::Session session(80, 24, pty::ENVIRONMENT, fitted.path.c_str());
        ASSERT_TRUE(session.readUntilShown(FIT_REQUEST, 0, START_SECONDS)) << tail(session.output);
        if (grows) {
            session.resize(80, 25);
            waitForField(session);
            EXPECT_EQ(session.output.find(NOTICE_END), std::string::npos) << "the notice though it grew";
        } else {
            EXPECT_TRUE(session.readUntilShown(NOTICE_END, 0, START_SECONDS)) << tail(session.output);
        }
        session.sendSignal(SIGTERM);
        expectEndedBy(session, SIGTERM);
    }
}

// A terminal that does not tell its size, or tells only half of it (a serial
// line, a pseudo-terminal nobody gave a size), is taken to be large enough:
// no notice, the game plays.
TEST(TerminalSizeTest, ATerminalThatDoesNotTellItsSizeIsTakenToBeLargeEnough)
{
    struct Case {
        const char *name;
        int columns, rows;
    } cases[] = {{"0 by 0", 0, 0}, {"no columns", 0, 25}, {"no rows", 80, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pty::Session session(c.columns, c.rows);
        waitForField(session);
        EXPECT_EQ(session.output.find(NOTICE_END), std::string::npos) << "the size notice was shown";
        session.sendSignal(SIGTERM);
        expectEndedBy(session, SIGTERM);
    }
}

TEST(TerminalSizeTest, QAtTheNoticeLeavesWithStatusOne)
{
    pty::Session session(40, 20);
    ASSERT_TRUE(session.readUntilShown("40 columns by 20 rows", 0, START_SECONDS)) << tail(session.output);
    EXPECT_FALSE(showsABrick(screenAfter(session)));
    session.type("q");
    expectExit(session, 1);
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
    waitForStatusLine(session);

    size_t shrunk = 0;
    ASSERT_TRUE(shrinkToTheNotice(session, shrunk)) << tail(session.output);
    ASSERT_TRUE(session.readUntilShown(NOTICE_END, shrunk, START_SECONDS)) << tail(session.output);
    EXPECT_NE(session.output.find("at least 80 columns by 25 rows", shrunk), std::string::npos);
    std::string notice = screenAfter(session, shrunk);
    waitAWhile(session, PAUSE_SECONDS);
    EXPECT_EQ(screenAfter(session, shrunk), notice) << "a frame ran behind the notice: " << tail(session.output);
    expectRawMode(session);

    size_t grown = session.output.size();
    session.resize(80, 25);
    waitForStatusLine(session, grown);
    ASSERT_TRUE(session.readUntilShown(PROMPT, grown, WHOLE_GAME_SECONDS)) << tail(session.output);
    std::chrono::duration<double> played = Clock::now() - started;
    EXPECT_GE(played.count(), NO_KEY_GAME_SECONDS + PAUSE_SECONDS) << "the game did not stand still";

    size_t closing = 0;
    ASSERT_TRUE(shrinkToTheNotice(session, closing)) << tail(session.output);
    session.type("x");
    waitAWhile(session, SETTLE_SECONDS);
    size_t regrown = session.output.size();
    session.resize(80, 25);
    ASSERT_TRUE(session.readUntilShown(PROMPT, regrown, START_SECONDS))
        << "the closing screen again: " << tail(session.output);
    EXPECT_NE(session.output.find(LOST_IN_UTF8, regrown), std::string::npos);
    endWithAKey(session);
}

// One resize, one notice: the notice is not drawn a second time for the same
// shrink, which would flicker.
TEST(TerminalSizeTest, OneShrinkDrawsTheNoticeOnce)
{
    pty::Session session(80, 25);
    waitForStatusLine(session);
    size_t shrunk = 0;
    ASSERT_TRUE(shrinkToTheNotice(session, shrunk)) << tail(session.output);
    waitAWhile(session, SETTLE_SECONDS);
    EXPECT_EQ(pty::countOf(session.output, NOTICE_END, shrunk), 1) << tail(session.output);
    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
}

TEST(TerminalSizeTest, QAtTheNoticeDuringPlayLeavesWithStatusOne)
{
    pty::Session session(80, 25);
    waitForStatusLine(session);
    size_t shrunk = 0;
    ASSERT_TRUE(shrinkToTheNotice(session, shrunk)) << tail(session.output);
    session.type("q");
    expectExit(session, 1);
}

}  // namespace
