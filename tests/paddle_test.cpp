/*
 * Drives the paddle without a ball, frame by frame, on the fake console and a fresh grid. Keys are
 * queued first, then each frame() call steps the paddle and returns the column its bar shows at,
 * while solid() reads from the grid which columns stop a ball. A key read in one frame shows in
 * the next, so the expected columns run one frame behind the keys.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid_test.h"

namespace {

using Columns = std::vector<int>;

// The columns of the given inclusive ranges.
Columns spans(std::initializer_list<std::pair<int, int>> ranges)
{
    Columns columns;
    for (auto range : ranges)
        for (int x = range.first; x <= range.second; x++) columns.push_back(x);
    return columns;
}

class PaddleTest : public FreshGridTest {
protected:
    void SetUp() override
    {
        FreshGridTest::SetUp();
        setUpPaddle(paddle);
    }
    // Runs the paddle's part of a frame; returns the column it was drawn at.
    int frame()
    {
        stepPaddle(paddle, grid);
        std::string row23 = fake::row(fake::screenNow(), 23);
        size_t left = row23.find('=');
        // On a blank row left is npos and this check passes, but the next one fails because npos +
        // 12 wraps round to 11.
        EXPECT_EQ(row23.find_first_not_of(' '), left);
        EXPECT_EQ(row23.find_last_not_of(' '), left + 12) << "13 '=' and nothing else on row 23";
        return (int)left + 1;
    }
    Columns solid(int y) const
    {
        Columns columns;
        // Column 0 counts because the footprint on row 24 starts one column left of the bar. The
        // side walls are listed too and merge with a paddle that covers them, as in {1, 8} at the
        // left edge.
        for (int x = 0; x <= 80; x++)
            if (cellAt(grid, x, y) == CELL_WALL) columns.push_back(x);
        return columns;
    }
    Paddle paddle;
};

TEST_F(PaddleTest, StartsInTheMiddleSolidUnderItsLeftEightColumns)
{
    EXPECT_EQ(paddle.barLen, 13);
    EXPECT_EQ(std::string(paddle.bar), std::string(13, '='));
    EXPECT_EQ(std::string(paddle.eraser), std::string(13, ' '));
    EXPECT_EQ(frame(), 34);
    EXPECT_EQ(solid(23), spans({{1, 1}, {34, 41}, {80, 80}}));
    EXPECT_EQ(solid(24), spans({{1, 1}, {33, 42}, {80, 80}}));
}

TEST_F(PaddleTest, AKeyKeepsItMovingOneColumnAFrameUpToTheEdge)
{
    struct Case {
        char key;
        int edge;
        Columns solid23, solid24;
    } cases[] = {
        {'l', 68, spans({{1, 1}, {68, 75}, {80, 80}}), spans({{1, 1}, {67, 76}, {80, 80}})},
        {'j', 1, spans({{1, 8}, {80, 80}}), spans({{0, 9}, {80, 80}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        SetUp();
        fake::pushKeys(std::string(1, c.key));
        int step = c.key == 'l' ? 1 : -1;
        // Going right, frame 34 reaches 68, where 13 columns end at 80; going left, frame 33
        // reaches 1. Forty frames include a few held at either edge.
        for (int n = 0; n < 40; n++) {
            int expected = 34 + step * n;
            // The factor step lets one test serve both directions: for j on frame 35, -1 * (-1 -
            // 1) is 2, so the edge is expected.
            if (step * (expected - c.edge) > 0) expected = c.edge;
            ASSERT_EQ(frame(), expected) << "frame " << n;
        }
        EXPECT_EQ(solid(23), c.solid23);
        EXPECT_EQ(solid(24), c.solid24);
        fake::pushKeys(std::string(1, c.key));  // pressed again at the edge: no change
        EXPECT_EQ(frame(), c.edge);
        EXPECT_EQ(frame(), c.edge);
    }
}

TEST_F(PaddleTest, AnyOtherKeyStopsIt)
{
    const int stoppers[] = {'J', 'L', 'x', ' ', 0, 27, '[', 'C', 'D', 224, 77, 75};
    for (int key : stoppers) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        SetUp();
        fake::pushKeys("l");
        frame();
        frame();
        fake::console.keys.push_back(key);
        EXPECT_EQ(frame(), 36);  // the move worked out on the previous frame shows
        EXPECT_EQ(frame(), 36);
        EXPECT_EQ(frame(), 36);
    }
}

TEST_F(PaddleTest, OneKeyIsReadPerFrame)
{
    fake::pushKeys("lj");
    EXPECT_EQ(frame(), 34);
    EXPECT_EQ(fake::console.keys.size(), 1u);
    EXPECT_EQ(frame(), 35);
    EXPECT_EQ(fake::console.keys.size(), 0u);
    EXPECT_EQ(frame(), 34);
    EXPECT_EQ(frame(), 33);
}

// At column 1 the footprint covers the left wall's cells on rows 23 and 24;
// moving on clears them, and the wall keeps the gap.
TEST_F(PaddleTest, LeavingColumnOneOpensAGapInTheLeftWall)
{
    fake::pushKeys("j");
    while (frame() > 1) {
    }
    fake::pushKeys("l");
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 2);
    EXPECT_EQ(cellAt(grid, 1, 23), CELL_EMPTY);
    // At column 2 the paddle's own footprint on row 24, columns 1 to 10, fills this cell; at
    // column 3 it starts at 2.
    EXPECT_EQ(cellAt(grid, 1, 24), CELL_WALL);
    EXPECT_EQ(cellAt(grid, 0, 24), CELL_EMPTY);
    EXPECT_EQ(frame(), 3);
    for (int n = 0; n < 10; n++) frame();
    EXPECT_EQ(cellAt(grid, 1, 23), CELL_EMPTY);
    EXPECT_EQ(cellAt(grid, 1, 24), CELL_EMPTY);
    EXPECT_EQ(cellAt(grid, 1, 22), CELL_WALL);
}

}  // namespace
