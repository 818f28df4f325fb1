// The play field: the grid of cells, its layout at the start of a game, its drawing.
#include "bricks.h"

char map[MAP_CELLS];

int cellAt(const char *grid, int x, int y)
{
    long offset = (long)y * MAP_COLUMNS + x;
    // The ball can stray below, above or beside the block; there it meets nothing.
    if (offset < 0 || offset >= MAP_CELLS) return CELL_EMPTY;
    return grid[offset];
}

void setCell(char *grid, int x, int y, int code)
{
    long offset = (long)y * MAP_COLUMNS + x;
    if (offset < 0 || offset >= MAP_CELLS) return;
    grid[offset] = (char)code;
}

void buildMap(char *grid)
{
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++) {
        setCell(grid, MAP_LEFT, y, CELL_WALL);
        setCell(grid, MAP_RIGHT, y, CELL_WALL);
    }
    for (int x = MAP_LEFT; x <= MAP_RIGHT; x++) setCell(grid, x, MAP_TOP, CELL_WALL);
    for (int x = BRICK_LEFT; x <= BRICK_RIGHT; x++)
        for (int y = BRICK_TOP; y <= BRICK_BOTTOM; y++) setCell(grid, x, y, CELL_BRICK);
}

// Clears the interior but not row 24 or column 80, lays out a new game, clears the screen.
void resetMap(char *grid)
{
    for (int y = MAP_TOP; y < MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x < MAP_RIGHT; x++) setCell(grid, x, y, CELL_EMPTY);
    buildMap(grid);
    clearScreen();
    moveCursor(1, 1);
}

void drawMap(const char *grid)
{
    for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
        for (int x = MAP_LEFT; x <= MAP_RIGHT; x++) drawCell(x, y, grid);
}

// Walls are invisible; a code the game never stores draws nothing.
void drawCell(int x, int y, const char *grid)
{
    moveCursor(x, y);
    int code = cellAt(grid, x, y);
    if (code == CELL_EMPTY || code == CELL_WALL)
        writeChar(' ');
    else if (code == CELL_BRICK)
        writeChar('#');
}
