// Collision resolution: the ball off walls and paddle cells, then off bricks.
#include "bricks.h"

namespace {

int cellUnder(const char *grid, float x, float y)
{
    return cellAt(grid, gridCoord(x), gridCoord(y));
}

void removeBrick(char *grid, const BallState &ball)
{
    int x = gridCoord(ball.ballX);
    int y = gridCoord(ball.ballY);
    moveCursor(x, y);
    writeChar(' ');
    setCell(grid, x, y, CELL_EMPTY);
}

// If the ball is on a cell of the given kind, reflects it. The face struck is
// told by two neighbours: the ball's column on the last drawn row ("across")
// and its row at the last drawn column ("along"). The reversed component is
// recomputed from the last drawn position; every test reads the position as it
// stands at that moment. Returns whether the ball struck such a cell; a struck
// brick is removed while the ball is still on it.
bool reflectOff(int kind, BallState &b, char *grid)
{
    if (cellUnder(grid, b.ballX, b.ballY) != kind) return false;
    int across = cellUnder(grid, b.ballX, b.prevY);
    int along = cellUnder(grid, b.prevX, b.ballY);
    if (kind == CELL_BRICK) removeBrick(grid, b);

    if (across == kind && along == CELL_EMPTY) {  // a vertical face
        b.dirX = -b.dirX;
        b.ballX = b.prevX + b.dirX;
        if (cellUnder(grid, b.ballX, b.ballY) == kind) {
            if (cellUnder(grid, b.ballX, b.prevY) == CELL_EMPTY) {
                b.ballX = b.prevX;
                b.ballY = b.prevY;
                b.dirY = -b.dirY;
            } else {
                b.dirX = -b.dirX;
                b.ballX = b.prevX;
            }
        }
    } else if (across == CELL_EMPTY && along == kind) {  // a horizontal face
        b.dirY = -b.dirY;
        b.ballY = b.prevY + b.dirY;
        if (cellUnder(grid, b.ballX, b.ballY) == kind) {
            if (cellUnder(grid, b.prevX, b.ballY) == CELL_EMPTY) {
                b.ballX = b.prevX;
                b.ballY = b.prevY;
                b.dirX = -b.dirX;
            } else {
                b.dirY = -b.dirY;
                b.ballY = b.prevY;
            }
        }
    } else {  // a corner, or anything else
        b.dirX = -b.dirX;
        b.dirY = -b.dirY;
        b.ballX = b.prevX + b.dirX;
        b.ballY = b.prevY + b.dirY;
        if (cellUnder(grid, b.ballX, b.ballY) == kind) {
            b.ballX = b.prevX;
            b.ballY = b.prevY;
        }
    }
    return true;
}

}  // namespace

// Walls first, then bricks on the position the walls left. Only the brick
// under the ball after the walls is removed, so at most one per frame.
void resolveCollisions(BallState &ball, char *grid, int &score)
{
    reflectOff(CELL_WALL, ball, grid);
    if (reflectOff(CELL_BRICK, ball, grid)) score += BRICK_POINTS;
}
