#include <gtest/gtest.h>

#include <cstring>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid_test.h"

namespace {

int expectedLayout(int x, int y)
{
    bool topWall = y == 1 && x >= 1 && x <= 80;
    bool sideWall = (x == 1 || x == 80) && y >= 1 && y <= 24;
    if (topWall || sideWall) return CELL_WALL;
    if (y >= 2 && y <= 4 && x >= 2 && x <= 77) return CELL_BRICK;
    return CELL_EMPTY;
}

// The fixture's guard bands show that nothing outside the block is ever read or written.
class FieldTest : public FreshGridTest {};

TEST_F(FieldTest, ResetMapLaysOutWallsAndBricks)
{
    std::memset(grid, CELL_EMPTY, MAP_CELLS);
    resetMap(grid);
    for (int y = 0; y <= 25; y++)
        for (int x = 0; x <= 80; x++)
            EXPECT_EQ(grid[y * 81 + x], expectedLayout(x, y)) << "cell (" << x << ", " << y << ")";
    EXPECT_EQ(countBricks(grid), 228);
    EXPECT_TRUE(guardsIntact());
}

TEST_F(FieldTest, ResetMapClearsTheScreenAndHomesTheCursor)
{
    int clearsBefore = fake::console.clears;
    fake::console.cursorX = 40;
    fake::console.cursorY = 12;
    resetMap(grid);
    EXPECT_EQ(fake::console.clears, clearsBefore + 1);
    EXPECT_EQ(fake::console.cursorX, 1);
    EXPECT_EQ(fake::console.cursorY, 1);
}

TEST_F(FieldTest, ResetMapEmptiesTheInteriorButNotRow24OrColumn80)
{
    setCell(grid, 5, 23, CELL_BRICK);
    setCell(grid, 5, 24, CELL_BRICK);
    setCell(grid, 79, 10, CELL_BRICK);
    setCell(grid, 0, 24, CELL_WALL);
    resetMap(grid);
    EXPECT_EQ(cellAt(grid, 5, 23), CELL_EMPTY);
    EXPECT_EQ(cellAt(grid, 79, 10), CELL_EMPTY);
    EXPECT_EQ(cellAt(grid, 5, 24), CELL_BRICK);
    EXPECT_EQ(cellAt(grid, 0, 24), CELL_WALL);
}

TEST_F(FieldTest, DrawMapShowsThreeRowsOfBricksAndInvisibleWalls)
{
    std::memset(fake::console.screen, '.', sizeof fake::console.screen);
    drawMap(grid);
    std::string screen = fake::screenNow();
    std::string brickRow = " " + std::string(76, '#') + "   ";
    for (int y = 1; y <= 24; y++)
        EXPECT_EQ(fake::row(screen, y), y >= 2 && y <= 4 ? brickRow : std::string(80, ' ')) << "row " << y;
    EXPECT_EQ(fake::row(screen, 25), std::string(80, '.')) << "the status row is not the field's";
}

TEST_F(FieldTest, DrawCellWritesNothingForAnUnknownCode)
{
    setCell(grid, 10, 10, 7);
    fake::console.screen[9][9] = '.';
    drawCell(10, 10, grid);
    EXPECT_EQ(fake::at(10, 10), '.');
}

TEST_F(FieldTest, ReadsAndWritesOutsideTheBlockTouchNothing)
{
    struct Case {
        int x, y, expected;
    } cases[] = {
        {-1, 0, CELL_EMPTY},             // just before the block
        {-81, 0, CELL_EMPTY},            // a row above it
        {0, 26, CELL_EMPTY},             // just past its end
        {81, 25, CELL_EMPTY},            // beside row 25: the cell after the end
        {1000000, 1000000, CELL_EMPTY},  // far away
        {-1000000, -1000000, CELL_EMPTY},
        {-1, 5, CELL_WALL},    // column -1 is the row above's column 80
        {81, 4, CELL_EMPTY},   // column 81 is the row below's column 0
        {82, 4, CELL_WALL},    // column 82 is the row below's column 1
        {80, 25, CELL_EMPTY},  // the last cell inside the block
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cellAt(grid, c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
        setCell(grid, c.x, c.y, CELL_BRICK);
    }
    EXPECT_TRUE(guardsIntact());
}

}  // namespace
