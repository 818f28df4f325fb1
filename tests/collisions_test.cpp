#include <gtest/gtest.h>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid_test.h"

namespace {

struct Ball {
    float x, y, prevX, prevY, dirX, dirY;
};

std::ostream &operator<<(std::ostream &out, const Ball &b)
{
    return out << "ball (" << b.x << ", " << b.y << ") last drawn (" << b.prevX << ", " << b.prevY << ") dir ("
               << b.dirX << ", " << b.dirY << ")";
}

BallState stateOf(const Ball &b)
{
    return BallState{b.x, b.y, b.prevX, b.prevY, b.dirX, b.dirY};
}

void expectBall(const BallState &s, const Ball &b)
{
    EXPECT_EQ(s.ballX, b.x);
    EXPECT_EQ(s.ballY, b.y);
    EXPECT_EQ(s.prevX, b.prevX);
    EXPECT_EQ(s.prevY, b.prevY);
    EXPECT_EQ(s.dirX, b.dirX);
    EXPECT_EQ(s.dirY, b.dirY);
}

class CollisionTest : public FreshGridTest {
public:
    void SetUp() override
    {
        FreshGridTest::SetUp();
        drawMap(grid);
    }
    void clear(int x, int y) { setCell(grid, x, y, CELL_EMPTY); }
    // The paddle's solid cells with its left end at column x, as the paddle writes them.
    void paddleAt(int x)
    {
        Paddle paddle;
        setUpPaddle(paddle);
        paddle.padX = paddle.oldPadX = x;
        stepPaddle(paddle, grid);
    }
};

// The ball has just stepped (speed 2, so it may be two steps from where it was
// last drawn); one pass of the collision routine.
TEST_F(CollisionTest, TheBallIsReflectedByTheFaceItStrikes)
{
    // One case to a pair of lines, the start and the expected ball under each other.
    // clang-format off
    struct Case {
        const char *what;
        void (*setUp)(CollisionTest &);
        Ball before, after;
        int points;
        int removedX = 0, removedY = 0;  // the brick struck, if any
    } cases[] = {
        {"right wall below the bricks: vertical face, keeps moving down", [](CollisionTest &) {},
         {80, 10.5f, 79, 10, 1, 0.5f}, {78, 10.5f, 79, 10, -1, 0.5f}, 0},
        {"top wall where the bricks below are gone: horizontal face",
         [](CollisionTest &t) { t.clear(30, 2), t.clear(31, 2); },
         {31, 1.5f, 30, 2, 1, -0.5f}, {31, 2.5f, 30, 2, 1, 0.5f}, 0},
        {"top-left corner", [](CollisionTest &t) { t.clear(2, 2), t.clear(3, 2); },
         {1, 1.5f, 2, 2, -1, -0.5f}, {3, 2.5f, 2, 2, 1, 0.5f}, 0},
        {"top-right corner", [](CollisionTest &) {},
         {80, 1.5f, 79, 2, 1, -0.5f}, {78, 2.5f, 79, 2, -1, 0.5f}, 0},
        {"brick struck from below in row 4: horizontal face", [](CollisionTest &) {},
         {31, 4.5f, 30, 5, 1, -0.5f}, {31, 5.5f, 30, 5, 1, 0.5f}, 10, 31, 4},
        {"steeply up into row 4 within one column: the struck brick is also \"along\"", [](CollisionTest &) {},
         {30.5f, 4, 30, 5, 0.5f, -1}, {30.5f, 6, 30, 5, 0.5f, 1}, 10, 30, 4},
        {"solid paddle cell, last drawn over the paddle too: back up", [](CollisionTest &t) { t.paddleAt(34); },
         {37, 23, 35, 22, 1, 0.5f}, {37, 21.5f, 35, 22, 1, -0.5f}, 0},
        {"past the paddle's left end: corner, both reversed", [](CollisionTest &t) { t.paddleAt(34); },
         {34, 23, 32, 22, 1, 0.5f}, {31, 21.5f, 32, 22, -1, -0.5f}, 0},
        {"brick in column 77 struck from column 79 with a brick on the last drawn row: into the wall column",
         [](CollisionTest &) {}, {77, 4, 79, 3, -1, 0.5f}, {80, 4, 79, 3, 1, 0.5f}, 10, 77, 4},
        // The follow-up meets the brick at (43, 3), which only sends the ball back.
        {"two steps into a brick in a tunnel, the repositioned ball on a second brick",
         [](CollisionTest &t) { t.clear(41, 3), t.clear(42, 3); },
         {40, 3, 42, 3, -1, 0}, {42, 3, 42, 3, -1, 0}, 10, 40, 3},
        // The wall's corner case puts the ball on the brick at (38, 3), struck in
        // the same frame; that reflection leaves it inside the top wall.
        {"top wall above a brick: onto a brick, struck in the same frame", [](CollisionTest &t) { t.clear(39, 2); },
         {40, 1.5f, 39, 2.5f, 1, -1}, {40, 1.5f, 39, 2.5f, 1, -1}, 10, 38, 3},
        {"a ball left in the wall column meets column 82, the next row's left wall: corner",
         [](CollisionTest &) {}, {82, 5, 80, 4, 1, 0.5f}, {79, 3.5f, 80, 4, -1, -0.5f}, 0},
        {"column 81 reads the next row's column 0: nothing there", [](CollisionTest &) {},
         {81, 4.5f, 80, 4, 1, 0.5f}, {81, 4.5f, 80, 4, 1, 0.5f}, 0},
        {"nothing under the ball", [](CollisionTest &) {},
         {40, 12, 39, 11.5f, 1, 0.5f}, {40, 12, 39, 11.5f, 1, 0.5f}, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << "; " << c.before);
        SetUp();
        c.setUp(*this);
        int bricksBefore = countBricks(grid);
        BallState ball = stateOf(c.before);
        int score = 0;
        resolveCollisions(ball, grid, score);
        expectBall(ball, c.after);
        EXPECT_EQ(score, c.points);
        EXPECT_EQ(countBricks(grid), bricksBefore - c.points / 10);
        if (c.points > 0) {
            EXPECT_EQ(cellAt(grid, c.removedX, c.removedY), CELL_EMPTY);
        }
    }
}

TEST_F(CollisionTest, AStruckBrickVanishesFromTheGridAndTheScreen)
{
    BallState ball = stateOf({31, 4.5f, 30, 5, 1, -0.5f});
    int score = 0;
    ASSERT_EQ(fake::at(31, 4), '#');
    resolveCollisions(ball, grid, score);
    EXPECT_EQ(cellAt(grid, 31, 4), CELL_EMPTY);
    EXPECT_EQ(fake::at(31, 4), ' ');
    EXPECT_EQ(cellAt(grid, 30, 4), CELL_BRICK);
    EXPECT_EQ(fake::at(30, 4), '#');
}

TEST_F(CollisionTest, TwoBricksOnConsecutiveFramesGiveTwentyPoints)
{
    // A ball moving left along a two-cell tunnel in row 3 strikes a brick at
    // each end in turn.
    clear(40, 3);
    clear(41, 3);
    fake::console.sleepLimit = 2;
    EXPECT_THROW(playGame(40, 3, -1, 0, grid), fake::SleepLimitReached);
    std::vector<fake::Status> status = fake::statusAfterEachFrame();
    EXPECT_EQ(status[0].score, 10);
    EXPECT_EQ(status[1].score, 20);
    EXPECT_EQ(cellAt(grid, 39, 3), CELL_EMPTY);
    EXPECT_EQ(cellAt(grid, 42, 3), CELL_EMPTY);
}

}  // namespace
