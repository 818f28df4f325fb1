#include <gtest/gtest.h>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid_test.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

const std::string STATUS_AT_START = "LifePoint = 5    Score = 0    //47102953 Quorvane";
// A screen row holding the text from column 1 and blanks after it.
std::string rowOf(const std::string &text)
{
    return text + std::string(80 - text.size(), ' ');
}

const std::string TITLE_BYTES = "  \xBA\xAE\xB5\xB9\xB1\xFA\xB1\xE2 \xB0\xD4\xC0\xD3  ";

class GameTest : public FreshGridTest {};
class LaunchTest : public FreshGridTest {};

TEST_F(LaunchTest, StepsGiveDirectionSpeedAndFrameTime)
{
    struct Case {
        int stepX, stepY;
        float dirX, dirY;
        int speed, sleepMs;
    } cases[] = {
        {2, 1, 1.0f, 0.5f, 2, 50},
        {1, 2, 0.5f, 1.0f, 2, 50},
        {2, -1, 1.0f, -0.5f, 2, 50},
        // A tie goes across: the step across is the speed.
        {2, -2, 1.0f, -1.0f, 2, 50},
        {-2, 1, -1.0f, 0.5f, 1, 100},
        {3, 1, 1.0f, 1.0f / 3.0f, 3, 33},
        {0, 1, 0.0f, 1.0f, 1, 100},
        {-1, -3, -1.0f / 3.0f, -1.0f, 1, 100},
        {0, 0, 0.0f, 0.0f, 1, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "launch steps (" << c.stepX << ", " << c.stepY << ")");
        float dirX = 99, dirY = 99;
        int speed = 99;
        aimBall(c.stepX, c.stepY, dirX, dirY, speed);
        EXPECT_EQ(dirX, c.dirX);
        EXPECT_EQ(dirY, c.dirY);
        EXPECT_EQ(speed, c.speed);

        SetUp();
        fake::console.sleepLimit = 3;
        EXPECT_THROW(playGame(40, 12, c.stepX, c.stepY, grid), fake::SleepLimitReached);
        EXPECT_EQ(fake::console.sleeps, std::vector<int>(4, c.sleepMs));
    }
}

// Each drawing frame draws the ball and erases it where it was last drawn,
// also when it moves along one axis only: one '*' on the screen, never a trail.
TEST_F(GameTest, AMovingBallIsDrawnInOneCellOnly)
{
    struct Case {
        int startX, startY, stepX, stepY;
    } cases[] = {{40, 12, 0, 1}, {40, 12, 1, 0}, {40, 12, 0, -1}, {20, 10, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "launch steps (" << c.stepX << ", " << c.stepY << ")");
        SetUp();
        fake::console.sleepLimit = 40;
        EXPECT_THROW(playGame(c.startX, c.startY, c.stepX, c.stepY, grid), fake::SleepLimitReached);
        const auto &frames = fake::console.frames;
        ASSERT_EQ(frames.size(), 41u);
        EXPECT_EQ(fake::find(frames[0], '*'), (Cells{{c.startX, c.startY}}));
        // Where the paddle's row is drawn over it, not even that one.
        for (size_t k = 1; k < frames.size(); k++) EXPECT_LE(fake::find(frames[k], '*').size(), 1u) << "frame " << k;
    }
}

TEST_F(GameTest, ABallThatNeverMovesStaysDrawnAtItsLaunchCell)
{
    fake::console.sleepLimit = 20;
    EXPECT_THROW(playGame(40, 12, 0, 0, grid), fake::SleepLimitReached);
    for (const std::string &frame : fake::console.frames) EXPECT_EQ(fake::find(frame, '*'), (Cells{{40, 12}}));
}

TEST_F(GameTest, WithNoKeyTheBallIsLostFiveTimesAndTheGameIsLost)
{
    EXPECT_EQ(playGame(20, 10, 2, 1, grid), 'l');
    const auto &frames = fake::console.frames;
    ASSERT_EQ(frames.size(), 151u);
    EXPECT_EQ(fake::console.sleeps, std::vector<int>(151, 50));

    // Drawn every second frame, two columns and one row further each time.
    EXPECT_EQ(fake::find(frames[0], '*'), (Cells{{20, 10}}));
    EXPECT_EQ(fake::find(frames[1], '*'), (Cells{{20, 10}}));
    EXPECT_EQ(fake::find(frames[2], '*'), (Cells{{22, 11}}));
    EXPECT_EQ(fake::find(frames[4], '*'), (Cells{{24, 12}}));
    // It crosses the paddle's row at column 46, which is drawn but not solid.
    EXPECT_EQ(fake::find(frames[26], '*'), (Cells{{46, 23}}));
    EXPECT_EQ(fake::find(frames[28], '*'), (Cells{{48, 24}}));
    // On frame 30 it has reached row 25: back at the launch cell, the last '*' erased.
    EXPECT_EQ(fake::find(frames[30], '*'), (Cells{{20, 10}}));
    // Relaunched on the same path, still moving down and right.
    EXPECT_EQ(fake::find(frames[32], '*'), (Cells{{22, 11}}));

    std::vector<fake::Status> status = fake::statusAfterEachFrame();
    for (int k = 0; k <= 150; k++) {
        int lost = (k >= 30) + (k >= 60) + (k >= 90) + (k >= 120) + (k >= 150);
        EXPECT_EQ(status[k].lives, 5 - lost) << "after frame " << k;
        EXPECT_EQ(status[k].score, 0) << "after frame " << k;
    }
    EXPECT_EQ(fake::row(fake::screenNow(), 25), rowOf("LifePoint = 0    Score = 0    //47102953 Quorvane"));
}

TEST_F(GameTest, TitleAndStatusAreWrittenByteForByte)
{
    fake::console.sleepLimit = 1;
    EXPECT_THROW(playGame(20, 10, 2, 1, grid), fake::SleepLimitReached);
    const std::string &afterFirstFrame = fake::console.frames[1];
    EXPECT_EQ(fake::row(afterFirstFrame, 1).substr(0, 17), TITLE_BYTES);
    EXPECT_EQ(fake::row(afterFirstFrame, 25), rowOf(STATUS_AT_START));
}

TEST_F(GameTest, DrawMapShowsTheFieldBeforeTheFirstFrame)
{
    fake::console.sleepLimit = 0;
    EXPECT_THROW(playGame(20, 10, 2, 1, grid), fake::SleepLimitReached);
    const std::string &frame0 = fake::console.frames[0];
    for (int y = 2; y <= 4; y++) EXPECT_EQ(fake::row(frame0, y), " " + std::string(76, '#') + "   ");
    EXPECT_EQ(fake::row(frame0, 23).substr(33, 13), std::string(13, '='));
}

// A ball that would never come back is out of play like a missed one.
TEST_F(GameTest, ABallThatLeavesTheFieldCostsALife)
{
    struct Case {
        const char *what;
        int startX, startY, stepX, stepY;
        bool gapInLeftWall;
        int firstLoss, period;  // frames
    } cases[] = {
        // Drawn on rows 24 and 26: it steps over row 25 between drawing frames.
        {"over row 25", 20, 10, 1, 2, false, 16, 16},
        // Reflected off column -1 (the row above's wall cell) it runs up column 0
        // and out through the top-left corner.
        {"up column 0", 0, 21, -1, -1, true, 22, 22},
        {"straight up column 0", 0, 22, 0, -1, true, 23, 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.gapInLeftWall) {
            setCell(grid, 1, 23, CELL_EMPTY);
            setCell(grid, 1, 24, CELL_EMPTY);
        }
        fake::console.sleepLimit = 1000;
        EXPECT_EQ(playGame(c.startX, c.startY, c.stepX, c.stepY, grid), 'l');
        std::vector<fake::Status> status = fake::statusAfterEachFrame();
        ASSERT_EQ(status.size(), (size_t)(c.firstLoss + 4 * c.period + 1));
        for (int k = 0; k < (int)status.size(); k++) {
            int lost = k < c.firstLoss ? 0 : 1 + (k - c.firstLoss) / c.period;
            EXPECT_EQ(status[k].lives, 5 - lost) << "after frame " << k;
        }
        for (const std::string &frame : fake::console.frames)
            for (auto cell : fake::find(frame, '*')) EXPECT_LE(cell.second, 24);
    }
}

}  // namespace
