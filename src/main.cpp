// bricks: knock out the bricks with the ball; keep the ball in play with the paddle.
#include "bricks.h"

int main(int argc, char **argv)
{
    int answered = answerArguments(argc, argv, stdout, stderr);
    if (answered != PLAY_GAME && answered != PLAY_FITTED) return answered;
    return runBricks(answered == PLAY_FITTED);
}
