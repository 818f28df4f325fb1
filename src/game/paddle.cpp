// The paddle: a bar of 13 '=' on row 23, steered with j and l.
#include "bricks.h"

#include <cstring>

namespace {

// The solid cells under a bar whose left end is at (x, y): its left eight
// columns, and on the row below one column more on each side.
void setFootprint(char *grid, int x, int y, int code)
{
    for (int i = 0; i < PADDLE_SOLID_COLUMNS; i++) setCell(grid, x + i, y, code);
    for (int i = -1; i <= PADDLE_SOLID_COLUMNS; i++) setCell(grid, x + i, y + 1, code);
}

}  // namespace

void setUpPaddle(Paddle &paddle)
{
    std::memset(paddle.bar, 0, sizeof paddle.bar);
    std::memset(paddle.eraser, 0, sizeof paddle.eraser);
    std::memset(paddle.bar, '=', BAR_LENGTH);
    std::memset(paddle.eraser, ' ', BAR_LENGTH);
    paddle.barLen = (int)std::strlen(paddle.bar);
    paddle.padX = PADDLE_START_COLUMN;
    paddle.padY = PADDLE_ROW;
    paddle.oldPadX = paddle.padX;
    paddle.oldPadY = paddle.padY;
    paddle.key = 0;
    paddle.delta = 0;
}

// Redraws the paddle where it now is, keeps its solid cells in step with the
// drawing, reads at most one key and works out the next frame's column.
void stepPaddle(Paddle &paddle, char *grid)
{
    moveCursor(paddle.oldPadX, paddle.oldPadY);
    writeText(paddle.eraser);
    setFootprint(grid, paddle.oldPadX, paddle.oldPadY, CELL_EMPTY);
    moveCursor(paddle.padX, paddle.padY);
    writeText(paddle.bar);
    setFootprint(grid, paddle.padX, paddle.padY, CELL_WALL);
    paddle.oldPadX = paddle.padX;
    paddle.oldPadY = paddle.padY;

    // Without a new key the paddle goes on the way it was going.
    if (keyWaiting()) {
        paddle.key = (char)readKey();
        paddle.delta = paddle.key == 'j' ? -1 : paddle.key == 'l' ? 1 : 0;
    }

    paddle.padX += paddle.delta;
    if (paddle.padX < MAP_LEFT) paddle.padX = MAP_LEFT;
    if (paddle.padX + paddle.barLen - 1 > MAP_RIGHT) paddle.padX = MAP_RIGHT - paddle.barLen + 1;
}
