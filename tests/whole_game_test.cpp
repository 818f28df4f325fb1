// Whole games with the game's own launch values, played by a script that
// reads the fake screen and presses keys as a player would.
#include <gtest/gtest.h>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid_test.h"

namespace {

int paddleColumn(const std::string &screen)
{
    return (int)fake::row(screen, 23).find('=') + 1;
}

// Steers the paddle so that the middle of its solid part is under the ball:
// one key a frame, 'l' or 'j' towards the ball, 'x' to stop there.
void followTheBall(const std::string &screen)
{
    std::vector<std::pair<int, int>> ball = fake::find(screen, '*');
    if (ball.empty() || !fake::console.keys.empty()) return;
    int want = ball[0].first - 3;
    int x = paddleColumn(screen);
    fake::pushKeys(x < want ? "l" : x > want ? "j" : "x");
}

class WholeGameTest : public FreshGridTest {
protected:
    void SetUp() override
    {
        FreshGridTest::SetUp();
        fake::console.sleepLimit = 20000;
    }
};

TEST_F(WholeGameTest, APlayerWhoKeepsThePaddleUnderTheBallWins)
{
    fake::console.onSleep = [](int) { followTheBall(fake::screenNow()); };
    EXPECT_EQ(playGame(20, 10, 2, 1, grid), 'w');
    fake::Status status = fake::statusShown(fake::screenNow());
    EXPECT_EQ(status.score, 300);
    EXPECT_EQ(status.lives, 5) << "the paddle caught every ball";
    EXPECT_EQ(countBricks(grid), 228 - 30);
    // The first ball came down on the paddle's solid cells and went back up.
    bool caught = false;
    for (size_t k = 24; k < 40 && !caught; k++)
        for (auto cell : fake::find(fake::console.frames[k], '*')) caught |= cell.second == 21 && k > 26;
    EXPECT_TRUE(caught);
}

// The last ball is let go at 290 points. It relaunches on the frame it is lost,
// and its first step strikes a brick put beside the launch cell: 300 points on
// the frame the last life goes, and the game is lost.
TEST_F(WholeGameTest, LosingTheLastLifeOnTheFrameOfThe300thPointLoses)
{
    bool bricksPlaced = false;
    int lastBallX = 0;
    fake::console.onSleep = [this, &bricksPlaced, &lastBallX](int) {
        std::string screen = fake::screenNow();
        fake::Status status = fake::statusShown(screen);
        if (status.lives != 1) return;  // the first four balls go by untouched
        if (status.score < 290) {
            followTheBall(screen);
            return;
        }
        std::vector<std::pair<int, int>> ball = fake::find(screen, '*');
        if (ball.empty()) return;
        // Out of its way: the paddle moves against the ball's drift.
        if (fake::console.keys.empty() && ball[0].first != lastBallX)
            fake::pushKeys(ball[0].first > lastBallX ? "j" : "l");
        lastBallX = ball[0].first;
        if (!bricksPlaced && ball[0].second >= 21) {
            setCell(grid, 19, 10, CELL_BRICK);
            setCell(grid, 21, 10, CELL_BRICK);
            bricksPlaced = true;
        }
    };
    EXPECT_EQ(playGame(20, 10, 2, 1, grid), 'l');
    ASSERT_TRUE(bricksPlaced);
    std::vector<fake::Status> status = fake::statusAfterEachFrame();
    ASSERT_GE(status.size(), 2u);
    EXPECT_EQ(status.back().lives, 0);
    EXPECT_EQ(status.back().score, 300);
    EXPECT_EQ(status[status.size() - 2].lives, 1);
    EXPECT_EQ(status[status.size() - 2].score, 290);
}

}  // namespace
