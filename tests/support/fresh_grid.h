// A grid as a new game has it, in a clean fake console, and its bricks counted.
#pragma once

#include "bricks.h"

// Three rows of bricks from the left brick column to the right one.
constexpr int BRICKS_AT_START = (BRICK_RIGHT - BRICK_LEFT + 1) * (BRICK_BOTTOM - BRICK_TOP + 1);

// Resets the fake console and lays out a new game on a blank grid of MAP_CELLS cells.
void layOutFreshGrid(char *grid);

int countBricks(const char *grid);
