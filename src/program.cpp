// Program flow: one game on a prepared console, then the closing screen.
#include "bricks.h"

namespace {

// "게임에서 승리했습니다\n" and "게임에서 패배했습니다\n" in CP949.
constexpr char WON_MESSAGE[] = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD \xBD\xC2\xB8\xAE\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9\n";
constexpr char LOST_MESSAGE[] = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD \xC6\xD0\xB9\xE8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9\n";

}  // namespace

const char *closingMessage(GameResult outcome)
{
    return outcome == 'w' ? WON_MESSAGE : LOST_MESSAGE;
}

int runBricks()
{
    if (!openConsole()) return 1;
    setCursorVisible(0);
    GameResult outcome = 0;
    resetMap(map);
    outcome = playGame(20, 10, 2, 1, map);
    clearScreen();
    moveCursor(1, 1);
    writeText(closingMessage(outcome));
    waitForKey();
    closeConsole();
    return 0;
}
