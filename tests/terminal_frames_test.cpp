// The real bricks in a real pseudo-terminal, held at each of its sleeps: what
// the terminal shows there is, cell for cell, the fake console's picture of the
// same frame of the same game, and the closing screen is the fake's too.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "stepped_game.h"

namespace {

using stepped::STEP_SECONDS;

const std::string PROMPT = "Press any key to continue . . .";

// Plays a whole game, typing each key during its sleep, and compares the
// terminal with the expected picture at every sleep and at the end.
void playAndCompare(const std::vector<stepped::Keys> &keys)
{
    stepped::Expected expected = stepped::expectedGame(keys);
    stepped::Game game;
    for (size_t k = 1; k <= expected.frames.size(); k++) {
        ASSERT_TRUE(game.waitForSleep(STEP_SECONDS)) << "sleep " << k << " did not come";
        ASSERT_EQ(game.screen.text(), expected.frames[k - 1]) << "at sleep " << k;
        ASSERT_TRUE(game.screen.alternateScreen()) << "at sleep " << k;
        ASSERT_FALSE(game.screen.cursorVisible()) << "at sleep " << k;
        ASSERT_TRUE(game.typeKeysOf((int)k, keys)) << "at sleep " << k;
        game.goOn();
    }
    bool closing =
        game.waitForScreen([&] { return game.screen.row(2).find(PROMPT) != std::string::npos; }, STEP_SECONDS);
    ASSERT_FALSE(game.sleepPending()) << "bricks sleeps more often than the fake console's game";
    ASSERT_TRUE(closing) << "no closing prompt:\n" << game.screen.text();
    EXPECT_EQ(game.screen.text(), expected.closing) << "the closing screen";

    // A key typed before bricks starts to wait is dropped, so it is typed again until bricks ends.
    int status = 0;
    bool ended = false;
    for (int tries = 0; tries < STEP_SECONDS && !ended; tries++) {
        game.session.type("x");
        ended = game.session.waitForStatus(status, 1);
    }
    ASSERT_TRUE(ended) << "bricks did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    game.catchUp();
    EXPECT_FALSE(game.screen.alternateScreen()) << "the terminal's own screen is back";
    EXPECT_TRUE(game.screen.cursorVisible());
}

TEST(TerminalFramesTest, EverySleepOfAGameLeftAloneShowsTheFakeConsolesPicture)
{
    playAndCompare({});
}

// The paddle runs right into the wall, stops, runs left, stops for other
// keys, turns at once, and takes two keys typed in one sleep.
TEST(TerminalFramesTest, EverySleepOfAGameWithKeysShowsTheFakeConsolesPicture)
{
    playAndCompare({{3, "l"}, {45, "x"}, {50, "j"}, {62, "k"}, {66, "l"}, {70, "j"}, {80, "lj"}, {90, " "}, {95, "l"}});
}

}  // namespace
