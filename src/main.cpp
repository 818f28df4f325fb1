// bricks: knock out the bricks with the ball; keep the ball in play with the paddle.
#include "bricks.h"

int main()
{
    return runBricks();
}
