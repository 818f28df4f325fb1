// The console on Windows: kernel32's console calls for the cursor, the C
// runtime's console input and standard output for the characters.
#include "bricks.h"

#include <conio.h>
#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace {

// The 1-based cell the next character is meant for, counted here so that writeChar can clip
// without asking the console.
int cursorX = 1, cursorY = 1;

bool onScreen()
{
    return cursorX >= 1 && cursorX <= SCREEN_COLUMNS && cursorY >= 1 && cursorY <= SCREEN_ROWS;
}

}  // namespace

int openConsole()
{
    return 1;
}

void closeConsole()
{
}

void moveCursor(int x, int y)
{
    std::fflush(stdout);  // what was written lands before the cursor moves
    cursorX = x;
    cursorY = y;
    COORD Pos;
    // The console counts cells from 0, so column 1 becomes 0.
    Pos.X = (SHORT)(x - 1);
    Pos.Y = (SHORT)(y - 1);
    SetConsoleCursorPosition(GetStdHandle(STD_OUTPUT_HANDLE), Pos);
}

void setCursorVisible(int visible)
{
    CONSOLE_CURSOR_INFO cursorInfo = {};
    // The size is a percentage of the cell from 1 to 100; 0 would make the call fail.
    cursorInfo.dwSize = 1;
    cursorInfo.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &cursorInfo);
}

void clearScreen()
{
    // Also flushes pending text, which would otherwise land after the blanking.
    moveCursor(1, 1);
    COORD Cur = {0, 0};
    DWORD dwLen = 0;
    FillConsoleOutputCharacterA(GetStdHandle(STD_OUTPUT_HANDLE), ' ', 2000, Cur, &dwLen);
}

void writeChar(char c)
{
    if (onScreen()) std::putchar(c);
    // Clipped characters count too, so text running past column 80 is cut there.
    cursorX++;
}

void writeText(const char *text)
{
    for (; *text; text++) {
        if (*text == '\n') {
            std::putchar('\n');
            cursorX = 1;
            cursorY++;
        } else {
            writeChar(*text);
        }
    }
}

int keyWaiting()
{
    // Leaves the key queued, so the next readKey returns without blocking.
    return _kbhit();
}

int readKey()
{
    // Arrow and function keys take two calls: 0 or 0xE0, then the key's code.
    return _getch();
}

void sleepFor(int milliseconds)
{
    std::fflush(stdout);
    Sleep((DWORD)milliseconds);
}

void waitForKey()
{
    // PAUSE prompts from another process, so buffered text must go out first.
    std::fflush(stdout);
    std::system("PAUSE");
}

int redrawWanted()
{
    return 0;
}
