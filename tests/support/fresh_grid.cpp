/*
 * Blanks the grid and the fake console before resetMap, so nothing from an earlier test carries
 * over.
 */
#include "fresh_grid.h"

#include <cstring>

#include "fake_console.h"

void layOutFreshGrid(char *grid)
{
    fake::reset();
    std::memset(grid, CELL_EMPTY, MAP_CELLS);
    resetMap(grid);
}

int countBricks(const char *grid)
{
    int bricks = 0;
    for (int i = 0; i < MAP_CELLS; i++) bricks += grid[i] == CELL_BRICK;
    return bricks;
}
