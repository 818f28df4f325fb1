// The game loop: launch, frames, the ball's flight, the title and status lines.
#include "bricks.h"
#include "texts.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace {

constexpr int STATUS_ROW = MAP_BOTTOM + 1;

void drawTitleAndStatus(int lives, int score)
{
    char status[96];
    std::snprintf(status, sizeof status, texts::STATUS_FORMAT, lives, score);
    moveCursor(1, 1);
    writeText(canShowKorean() ? texts::TITLE : texts::TITLE_IN_ENGLISH);
    moveCursor(1, STATUS_ROW);
    writeText(status);
}

void drawBall(float x, float y, char glyph)
{
    moveCursor(gridCoord(x), gridCoord(y));
    writeChar(glyph);
}

// A missed ball passes row 25. A ball that steps over that row between drawing
// frames, or leaves the top of the grid through the gap the paddle opens in
// the left wall, would never come back; it is out of play just the same.
bool ballOutOfPlay(const BallState &ball)
{
    int row = gridCoord(ball.ballY);
    return row > MAP_BOTTOM || row < 0;
}

}  // namespace

void aimBall(int stepX, int stepY, float &dirX, float &dirY, int &speed)
{
    float fx = (float)stepX;
    float fy = (float)stepY;
    speed = stepX;
    if (stepX != 0 && std::llabs((long long)stepX) >= std::llabs((long long)stepY)) {
        dirX = stepX > 0 ? 1.0f : -1.0f;
        dirY = fy / std::fabs(fx);
    } else if (stepY != 0) {
        dirX = fx / std::fabs(fy);
        dirY = stepY > 0 ? 1.0f : -1.0f;
        speed = stepY;
    } else {
        dirX = dirY = 0.0f;
    }
    if (speed < 1) speed = 1;  // a negative dominant step moves at speed 1, whatever its size
}

GameResult playGame(int startX, int startY, int stepX, int stepY, char *grid)
{
    Paddle paddle;
    setUpPaddle(paddle);

    BallState ball;
    int speed;
    aimBall(stepX, stepY, ball.dirX, ball.dirY, speed);
    drawMap(grid);
    ball.ballX = ball.prevX = (float)startX;
    ball.ballY = ball.prevY = (float)startY;

    int lives = START_LIVES;
    int score = 0;
    for (int frameNo = 0;; frameNo++) {
        stepPaddle(paddle, grid);

        bool drawingFrame = frameNo % speed == 0;
        if (drawingFrame) {
            if (ballOutOfPlay(ball)) {
                // Back at the launch cell, still heading the way it was.
                ball.ballX = (float)startX;
                ball.ballY = (float)startY;
                lives -= 1;
            }
            drawBall(ball.ballX, ball.ballY, '*');
            if (ball.ballX != ball.prevX || ball.ballY != ball.prevY) drawBall(ball.prevX, ball.prevY, ' ');
        }

        if (!sleepFor(FRAME_MS / speed)) return PLAYER_LEFT;

        if (drawingFrame) {
            ball.prevX = ball.ballX;
            ball.prevY = ball.ballY;
        }
        ball.ballX += ball.dirX;
        ball.ballY += ball.dirY;
        resolveCollisions(ball, grid, score);

        drawTitleAndStatus(lives, score);
        if (lives == 0) return 'l';
        if (score >= WINNING_SCORE) return 'w';
    }
}
