// The console on Windows: kernel32's console calls for the cursor, the C
// runtime's console input and standard output for the characters, all on a
// screen buffer of the game's own (screen_buffers.cpp).
#include "console.h"
#include "key_queue.h"
#include "screen_buffers.h"

#include <clocale>
#include <conio.h>
#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace {

int cursorX = 1, cursorY = 1;
// False once a write outside the screen was dropped: the console's own cursor
// then no longer stands where the next character belongs.
bool consoleCursorInStep = true;

volatile LONG consoleOpen = 0;  // also read by the control handler's thread and on a crash

char outputBuffer[4096];

bool onScreen()
{
    return cursorX >= 1 && cursorX <= SCREEN_COLUMNS && cursorY >= 1 && cursorY <= SCREEN_ROWS;
}

void placeConsoleCursor(int x, int y)
{
    std::fflush(stdout);  // what was written lands before the cursor moves
    COORD Pos;
    Pos.X = (SHORT)(x - 1);
    Pos.Y = (SHORT)(y - 1);
    SetConsoleCursorPosition(GetStdHandle(STD_OUTPUT_HANDLE), Pos);
}

// Puts back the player's screen buffer, with its cursor as it was, and the
// code page; only the first call acts. Nothing of the C runtime's: a crash
// may have come in the middle of it. What waits in standard output's buffer
// belongs to the game's buffer, which nobody sees any more.
void restoreConsole()
{
    if (InterlockedExchange(&consoleOpen, 0) == 0) return;
    buffers::showPlayersBuffer();
}

// Ctrl-C, Ctrl-Break, a closed window: put the console back, then let the
// default handler end the process.
BOOL WINAPI onConsoleEvent(DWORD)
{
    restoreConsole();
    return FALSE;
}

// A crash: the console put back, then the crash goes on as it would have.
LONG WINAPI onCrash(EXCEPTION_POINTERS *)
{
    restoreConsole();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// A console window is sized by the player, and the game's buffer is 80x25 already.
void fitConsole() {}

bool openConsole()
{
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
        std::fprintf(stderr, "bricks: needs a console: standard output must be a console window\n");
        return false;
    }
    static bool exitHookSet = false;
    if (!exitHookSet) std::atexit(closeConsole);
    exitHookSet = true;
    buffers::prepare();
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    SetUnhandledExceptionFilter(onCrash);

    // The console shows the CP949 bytes as Korean whatever its code page was.
    // Wine's C runtime passes double-byte characters through to the console
    // only when its locale has the same code page and both bytes of a
    // character reach it in one write, so standard output is fully buffered
    // and flushed before every cursor move, sleep and wait. On a Windows
    // console this changes nothing that is seen.
    std::setlocale(LC_ALL, ".949");
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    consoleOpen = 1;  // before the switch, so a Ctrl-C in the middle of it still switches back
    if (!buffers::open()) {
        consoleOpen = 0;
        return false;
    }
    cursorX = cursorY = 1;
    consoleCursorInStep = true;
    if (!buffers::waitForRoom()) {
        closeConsole();
        return false;
    }
    return true;
}

// The console shows CP949 on its Korean code page.
bool canShowKorean()
{
    return true;
}

void closeConsole()
{
    restoreConsole();
    buffers::close();
}

void moveCursor(int x, int y)
{
    cursorX = x;
    cursorY = y;
    placeConsoleCursor(x, y);
    consoleCursorInStep = onScreen();
}

void setCursorVisible(int visible)
{
    CONSOLE_CURSOR_INFO cursorInfo = {};
    cursorInfo.dwSize = 1;
    cursorInfo.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &cursorInfo);
}

void clearScreen()
{
    moveCursor(1, 1);
    COORD Cur = {0, 0};
    DWORD dwLen = 0;
    FillConsoleOutputCharacterA(GetStdHandle(STD_OUTPUT_HANDLE), ' ', 2000, Cur, &dwLen);
}

void writeChar(char c)
{
    if (!onScreen()) {
        consoleCursorInStep = false;
    } else {
        if (!consoleCursorInStep) placeConsoleCursor(cursorX, cursorY);
        consoleCursorInStep = true;
        std::putchar(c);
    }
    cursorX++;
}

// A line feed is a cursor move: written on the last row it would scroll the console.
void writeText(const char *text)
{
    for (; *text; text++) {
        if (*text == '\n')
            moveCursor(1, cursorY + 1);
        else
            writeChar(*text);
    }
}

// Whatever has arrived in the console's input joins the key queue. A
// function or arrow key comes as 0 or 224 and then its code: one key.
bool keyWaiting()
{
    while (_kbhit()) {
        int key = _getch();
        if ((key == 0 || key == 224) && _kbhit()) _getch();
        keys::arrive(key);
    }
    return keys::waiting();
}

int readKey()
{
    return keys::waiting() ? keys::take() : _getch();
}

// A console window made smaller than 80x25 pauses the game behind the size
// notice; q there leaves.
bool sleepFor(int milliseconds)
{
    std::fflush(stdout);
    if (!buffers::waitForRoom()) return false;
    Sleep((DWORD)milliseconds);
    return true;
}

bool waitForKey()
{
    std::fflush(stdout);
    if (!buffers::waitForRoom()) return false;
    // Keys typed during play do not end the wait.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    keys::clear();
    std::system("PAUSE");
    return true;
}
