// The unit tests' fixture: a clean fake console and a grid freshly laid out
// for a new game, its block held between guard bands of bricks that show
// whether anything outside it was written.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "fresh_grid.h"

class FreshGridTest : public testing::Test {
protected:
    // Called again by a test that starts over.
    void SetUp() override { layOutFreshGrid(grid); }

    bool guardsIntact() const
    {
        for (char c : block.before)
            if (c != CELL_BRICK) return false;
        for (char c : block.after)
            if (c != CELL_BRICK) return false;
        return true;
    }

    struct Block {
        char before[256];
        char cells[MAP_CELLS];
        char after[256];
    };
    Block block = guarded();
    char *const grid = block.cells;

private:
    static Block guarded()
    {
        Block b;
        std::memset(b.before, CELL_BRICK, sizeof b.before);
        std::memset(b.cells, CELL_EMPTY, sizeof b.cells);
        std::memset(b.after, CELL_BRICK, sizeof b.after);
        return b;
    }
};
