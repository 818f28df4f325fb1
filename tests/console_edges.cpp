// Writes through the Windows console layer at and past the screen's edges and
// then waits for a key, so the Windows scenarios (tests/windows/play-scenario)
// can read back what shows:
// only the characters inside the 80x25 screen, each in its own cell, and no
// scrolling from a line feed on the last row.
#include "console.h"

int main()
{
    if (!openConsole()) return 1;
    setCursorVisible(0);
    clearScreen();
    moveCursor(78, 1);
    writeText("abcd");  // d would fall past column 80
    moveCursor(0, 2);
    writeText("xyz");  // x would fall left of column 1
    moveCursor(1, 0);
    writeText("above");
    moveCursor(1, 26);
    writeText("below");
    moveCursor(5, 3);
    writeText("one\ntwo");
    moveCursor(1, 25);
    writeText("last\n");
    moveCursor(1, 6);
    waitForKey();
    closeConsole();
    return 0;
}
