// The real bricks in a real pseudo-terminal, held at each of its sleeps: what
// the terminal shows there is, cell for cell, the fake console's picture of the
// same frame of the same game, and the closing screen is the fake's too. When
// the picture on the terminal is lost (another program wrote over it, the
// window changed size, the game was suspended), the next frame puts it back
// whole. Ctrl-L asks for that and is still a key that stops the paddle.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "stepped_game.h"
#include "terminal_checks.h"

namespace {

using checks::ENTER_ALTERNATE_SCREEN;
using checks::PROMPT;
using stepped::STEP_SECONDS;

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

    int status = 0;
    ASSERT_TRUE(game.endWithAKey(status)) << "bricks did not end";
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

// ---- A lost picture ------------------------------------------------------------

constexpr int LOSS_SLEEP = 20;  // the picture is lost during this sleep
constexpr int LAST_SLEEP = 32;
// Another program's message: it goes to the last row, whatever the size, and scrolls the screen up.
const std::string GARBAGE = "\x1b[999;1H\n\nBroadcast message from root: the system is going down\n";

void garble(stepped::Game &game)
{
    game.writeFromOutside(GARBAGE);
}

void resizeTo100x30(stepped::Game &game)
{
    garble(game);  // many terminals lose or reflow what they show when resized
    game.resize(100, 30);
}

void resizeBackTo80x25(stepped::Game &game)
{
    garble(game);
    game.resize(80, 25);
}

// Ctrl-Z, then the job continued as fg does it; on the way back the terminal
// enters its alternate screen again, which starts blank.
void suspendAndContinue(stepped::Game &game)
{
    size_t before = game.session.output.size();
    game.session.type("\x1a");
    int status = 0;
    ASSERT_TRUE(game.session.waitForStatus(status, STEP_SECONDS)) << "bricks did not stop";
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    game.catchUp();
    EXPECT_FALSE(game.screen.alternateScreen()) << "the terminal is given back while bricks is stopped";
    game.session.fg();
    ASSERT_TRUE(game.session.readUntil(
        [&] { return game.session.output.find(ENTER_ALTERNATE_SCREEN, before) != std::string::npos; }, STEP_SECONDS))
        << "bricks did not take the terminal back";
    game.catchUp();
}

struct Disturbance {
    int atSleep;
    std::function<void(stepped::Game &)> losePicture;
};

struct Case {
    const char *name;
    std::vector<stepped::Keys> keys;  // the paddle is set moving right after sleep 2
    std::vector<Disturbance> disturbances;
};

const Case CASES[] = {
    {"CtrlLAfterAnotherProgramWroteToTheTerminal", {{2, "l"}, {LOSS_SLEEP, "\x0c"}}, {{LOSS_SLEEP, garble}}},
    // Ctrl-L typed ahead of other keys in one read, more than can wait: the repaint is not lost.
    {"CtrlLAheadOfOtherKeys",
     {{2, "l"},
      {LOSS_SLEEP,
       "\x0c"
       "abcd"}},
     {{LOSS_SLEEP, garble}}},
    {"AResizeTo100x30AndBackTo80x25", {{2, "l"}}, {{LOSS_SLEEP, resizeTo100x30}, {LOSS_SLEEP + 5, resizeBackTo80x25}}},
    {"CtrlZAndFg", {{2, "l"}}, {{LOSS_SLEEP, suspendAndContinue}}},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class TerminalRepaintTest : public testing::TestWithParam<Case> {};

// Plays the case's game up to LAST_SLEEP, comparing the terminal with the
// expected picture at every sleep, and loses the picture where the case says.
TEST_P(TerminalRepaintTest, TheNextFrameAfterALostPictureShowsItWhole)
{
    const Case &c = GetParam();
    stepped::Expected expected = stepped::expectedGame(c.keys);
    ASSERT_GE(expected.frames.size(), (size_t)LAST_SLEEP);
    stepped::Game game;
    for (int k = 1; k <= LAST_SLEEP; k++) {
        ASSERT_TRUE(game.waitForSleep(STEP_SECONDS)) << "sleep " << k << " did not come";
        auto picture = [&] {
            return stepped::onTerminalOf(expected.frames[(size_t)k - 1], game.screen.columns(), game.screen.rows());
        };
        ASSERT_EQ(game.screen.text(), picture()) << "at sleep " << k;
        for (const Disturbance &d : c.disturbances) {
            if (d.atSleep != k) continue;
            d.losePicture(game);
            if (HasFatalFailure()) return;
            ASSERT_NE(game.screen.text(), picture()) << "the picture is lost at sleep " << k;
        }
        ASSERT_TRUE(game.typeKeysOf(k, c.keys)) << "at sleep " << k;
        game.goOn();
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, TerminalRepaintTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Ctrl-L is read as a key like any other: the moving paddle stops.
TEST(TerminalCtrlLTest, CtrlLStopsThePaddle)
{
    stepped::Game game;
    std::vector<int> columns = {0};  // the paddle's column at each sleep
    for (int k = 1; k <= LOSS_SLEEP + 5; k++) {
        ASSERT_TRUE(game.waitForSleep(STEP_SECONDS)) << "sleep " << k << " did not come";
        columns.push_back(stepped::paddleColumn(game.screen));
        const char *key = k == 2 ? "l" : k == LOSS_SLEEP ? "\x0c" : nullptr;
        if (key) {
            ASSERT_TRUE(game.type(key, STEP_SECONDS));
        }
        game.goOn();
    }
    EXPECT_EQ(columns[LOSS_SLEEP], columns[LOSS_SLEEP - 1] + 1) << "the paddle was moving right";
    for (int k = LOSS_SLEEP + 2; k <= LOSS_SLEEP + 5; k++)
        EXPECT_EQ(columns[k], columns[LOSS_SLEEP + 1]) << "at sleep " << k;
}

}  // namespace
