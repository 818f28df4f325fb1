// Opens the Windows console, draws, and then crashes, as a fault in the game
// would, so the Windows scenarios (play-scenario) can check that the player's
// screen buffer and code page come back all the same.
#include <windows.h>

#include "console.h"

int main()
{
    if (!openConsole()) return 1;
    setCursorVisible(0);
    moveCursor(1, 1);
    writeText("a crash comes next");
    sleepFor(100);
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
