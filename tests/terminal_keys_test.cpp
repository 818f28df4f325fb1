// The real bricks in a pseudo-terminal, held at each of its sleeps, with keys
// typed faster than it reads them: a key held down and a flood of keys never
// leave the paddle behind the player, and a key the game had no time to read
// is not taken for an answer to the closing screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "stepped_game.h"
#include "terminal_checks.h"

namespace {

using stepped::STEP_SECONDS;

// Plays until sleep last, typing at each sleep what keysAt gives for it, and
// returns the paddle's column at each sleep (index 0 unused).
template <typename KeysAt>
std::vector<int> paddleColumns(int last, KeysAt keysAt)
{
    stepped::Game game;
    std::vector<int> columns = {0};
    for (int k = 1; k <= last; k++) {
        EXPECT_TRUE(game.waitForSleep(STEP_SECONDS)) << "sleep " << k << " did not come";
        columns.push_back(stepped::paddleColumn(game.screen));
        std::string keys = keysAt(k);
        if (!keys.empty()) {
            EXPECT_TRUE(game.type(keys, STEP_SECONDS)) << "at sleep " << k;
        }
        game.goOn();
    }
    return columns;
}

// l held down for 1.5 s at 30 a second, three keys every two frames of 50 ms,
// then j: the paddle turns two frames later, as after a single l.
TEST(TerminalKeysTest, AfterAKeyHeldDownTheNextKeyIsReadAtOnce)
{
    constexpr int FIRST = 2, TURN = 32;
    std::vector<int> columns = paddleColumns(TURN + 3, [](int k) {
        if (k >= FIRST && k < TURN) return std::string(k % 2 == 0 ? "ll" : "l");
        return std::string(k == TURN ? "j" : "");
    });
    EXPECT_EQ(columns[TURN + 1], columns[TURN] + 1) << "the paddle was moving right";
    EXPECT_EQ(columns[TURN + 2], columns[TURN + 1] - 1) << "j was read in the frame after it was typed";
}

// 200 keys at once (a paste), then l: the paddle moves off within a few frames.
TEST(TerminalKeysTest, AfterAFloodOfKeysTheNextKeyIsReadWithinAFewFrames)
{
    constexpr int FLOOD = 3, MOVE = 4;
    std::string flood;
    for (int i = 0; i < 200; i++) flood += (char)('a' + i % 8);  // none of them j or l: each stops the paddle
    std::vector<int> columns = paddleColumns(MOVE + 8, [&](int k) {
        return k == FLOOD ? flood : k == MOVE ? std::string("l") : std::string();
    });
    EXPECT_EQ(columns[MOVE], columns[1]) << "the paddle had not moved yet";
    EXPECT_GT(columns[MOVE + 8], columns[MOVE]) << "l was read behind the flood";
}

// A key that moves the paddle and a function key in one read (F5's five
// bytes, F1's three, Ctrl-Right's six): each is one key, so l still moves the
// paddle a column before the next key stops it.
TEST(TerminalKeysTest, AFunctionKeyIsOneKeyAndDropsNoKeyBeforeIt)
{
    constexpr int TYPED = 3;
    for (const char *keys : {"l\x1b[15~", "l\x1bOP", "l\x1b[1;5C"}) {
        SCOPED_TRACE(keys + 1);
        std::vector<int> columns =
            paddleColumns(TYPED + 6, [&](int k) { return k == TYPED ? std::string(keys) : std::string(); });
        EXPECT_EQ(columns[TYPED + 6], columns[TYPED] + 1) << "the paddle moved one column and stopped";
    }
}

// A key typed in the last moment of play was meant for the paddle: it does not
// end the closing screen, which stays up until a key typed after it shows.
TEST(TerminalKeysTest, AKeyTypedDuringTheLastFrameLeavesTheClosingScreenWaiting)
{
    const int last = (int)stepped::expectedGame({}).frames.size();
    stepped::Game game;
    for (int k = 1; k <= last; k++) {
        ASSERT_TRUE(game.waitForSleep(STEP_SECONDS)) << "sleep " << k << " did not come";
        if (k == last) {
            ASSERT_TRUE(game.type("l", STEP_SECONDS));
        }
        game.goOn();
    }
    auto promptShown = [&] { return game.screen.row(2).find(checks::PROMPT) != std::string::npos; };
    ASSERT_TRUE(game.waitForScreen(promptShown, STEP_SECONDS)) << "no closing prompt:\n" << game.screen.text();
    int status = 0;
    EXPECT_FALSE(game.session.waitForStatus(status, 1)) << "the key typed during play ended the closing screen";
    game.catchUp();
    EXPECT_TRUE(promptShown()) << game.screen.text();

    ASSERT_TRUE(game.endWithAKey(status)) << "bricks did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
