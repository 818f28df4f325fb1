// The real bricks at a terminal's edges: an earlier program's attributes and
// character set left behind, a stop the game did not make itself, a terminal
// without an alternate screen, a signal before anything is drawn, and the
// stops and continues of a game whose terminal nobody reads.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "pty_session.h"
#include "terminal_checks.h"
#include "vterm_screen.h"

namespace {

using namespace checks;

constexpr char LEAVE_ALTERNATE_SCREEN[] = "\x1b[?1049l";

// An earlier program left reverse video on a red background and the
// line-drawing character set: the field and the status line come out plain
// all the same.
TEST(TerminalEdgeTest, WhatAnEarlierProgramLeftDoesNotColourTheField)
{
    for (const char *leftOver : {"\x1b[7;41m", "\x1b(0"}) {
        SCOPED_TRACE(tail(leftOver));
        pty::Session session(80, 25);
        waitForField(session);
        vt::Screen screen(80, 25);
        screen.feed(leftOver + session.output);
        EXPECT_EQ(screen.row(25).compare(0, STATUS.size(), STATUS), 0) << screen.row(25);
        for (int y : {2, 10, 25})
            for (int x : {1, 2, 40, 80}) EXPECT_TRUE(screen.plainAt(x, y)) << "the cell at " << x << "," << y;
        session.sendSignal(SIGTERM);
        expectEndedBy(session, SIGTERM);
    }
}

// Stopped by kill -STOP and brought back with fg, not by its own Ctrl-Z: the
// game is still on the alternate screen, so it does not enter it again (a
// second enter would overwrite the cursor the terminal saved for the shell),
// and the key the player typed meanwhile still reaches the paddle.
TEST(TerminalEdgeTest, AStopTheGameDidNotMakeKeepsItsScreenAndTheKeysTyped)
{
    pty::Session session(80, 25);
    waitForField(session);
    session.sendSignal(SIGSTOP);
    int status = nextStatus(session);
    ASSERT_TRUE(WIFSTOPPED(status)) << "not stopped: " << status;
    session.type("l");
    size_t resumed = session.output.size();
    session.fg();
    waitForField(session, resumed);
    ASSERT_TRUE(session.readUntil(
        [&] {
            vt::Screen screen(80, 25);
            screen.feed(session.output);
            size_t paddle = screen.row(23).find('=');
            return paddle != std::string::npos && paddle > 33;  // it starts at column 34
        },
        START_SECONDS))
        << "the paddle never moved right";
    EXPECT_EQ(pty::countOf(session.output, ENTER_ALTERNATE_SCREEN), 1) << "the alternate screen entered again";

    session.sendSignal(SIGTERM);
    expectEndedBy(session, SIGTERM);
    vt::Screen shell(80, 25);
    shell.feed(session.output);
    EXPECT_FALSE(shell.alternateScreen());
    EXPECT_TRUE(shell.cursorVisible()) << "the shell's cursor hidden";
    EXPECT_EQ(shell.cursorRow(), 1) << "the shell's cursor moved";
}

// On a terminal without an alternate screen (GNU screen with altscreen off,
// the Linux console) the field stays on the shell's screen: after Ctrl-C or
// Ctrl-Z the shell's next line starts below it, not inside it.
TEST(TerminalEdgeTest, WithoutAnAlternateScreenTheShellGoesOnBelowTheField)
{
    for (const char *key : {"\x03", "\x1a"}) {
        SCOPED_TRACE(tail(key));
        pty::Session session(80, 25);
        waitForField(session);
        session.type(key);
        int status = nextStatus(session);
        ASSERT_TRUE(WIFSIGNALED(status) || WIFSTOPPED(status)) << "neither ended nor stopped: " << status;
        std::string shown = session.output;
        for (const std::string &sequence : {ENTER_ALTERNATE_SCREEN, std::string(LEAVE_ALTERNATE_SCREEN)})
            for (size_t at; (at = shown.find(sequence)) != std::string::npos;) shown.erase(at, sequence.size());
        vt::Screen screen(80, 30);  // a taller terminal keeps the whole field in view
        screen.feed(shown);
        EXPECT_GT(screen.cursorRow(), 25) << "the shell would write into the field";
        EXPECT_EQ(screen.row(25).compare(0, STATUS.size(), STATUS), 0) << "the status line is still there";
        if (WIFSTOPPED(status)) {
            session.sendSignal(SIGTERM);
            session.sendSignal(SIGCONT);
            expectEndedBy(session, SIGTERM);
        }
    }
}

// Ctrl-C after raw mode is taken but before anything has reached the
// terminal (held at its first look for a key, before its first flush):
// nothing is left to undo but the settings, so no sequence that leaves an
// alternate screen goes out, which on a terminal that never entered it would
// move the cursor home.
TEST(TerminalEdgeTest, ASignalBeforeAnythingIsDrawnLeavesNoScreenBehind)
{
    pty::Session session(80, 25, std::vector<std::string>{"LD_PRELOAD=" HELD_START_SHIM_PATH, "HELD_START_MS=3000"});
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(START_SECONDS);
    while (session.settings().c_lflag & ICANON) {  // not read through the session, which waits for output
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "raw mode never taken";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    session.type("\x03");
    int status = nextStatus(session);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    expectSettingsBack(session);
    EXPECT_EQ(session.output.find(LEAVE_ALTERNATE_SCREEN), std::string::npos) << tail(session.output);
    EXPECT_EQ(session.output.find(ENTER_ALTERNATE_SCREEN), std::string::npos) << tail(session.output);
}

// A terminal nobody reads any more: a Ctrl-Z, or a continue, does not hold
// the game in a write with its signals held, so the shell's kill still ends
// it within about a second.
TEST(TerminalEdgeTest, OnAStalledTerminalAStopOrAContinueStillLetsTheGameBeKilled)
{
    for (int first : {SIGTSTP, SIGCONT}) {
        SCOPED_TRACE(strsignal(first));
        pty::Session session(80, 25);
        waitForField(session);
        session.stallOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the game's next flush fills the rest
        session.sendSignal(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a bounded write gives up after about 1 s
        session.sendSignal(SIGTERM);
        session.sendSignal(SIGCONT);
        EXPECT_TRUE(holdsWithin([&] { return ended(session.game); }, 2))
            << "still running 2 s after the kill, the terminal unread";
        int status = 0;
        ASSERT_TRUE(session.waitForStatus(status, END_SECONDS));
        while (WIFSTOPPED(status)) ASSERT_TRUE(session.waitForStatus(status, END_SECONDS));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    }
}

}  // namespace
