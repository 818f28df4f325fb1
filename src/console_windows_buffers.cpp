// The Windows console's screen buffers: the game's own, and the player's put
// back at the end.
#include "console_windows_buffers.h"

#include "console.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

constexpr WORD PLAIN = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;  // grey on black

// Opened by name before the switch: under Wine the standard handle follows
// whichever buffer is active, so it cannot bring the player's back.
HANDLE playersBuffer = INVALID_HANDLE_VALUE;
HANDLE gameBuffer = INVALID_HANDLE_VALUE;
int gameOutput = -1;          // the C runtime's descriptor holding gameBuffer
int playersOutput = -1;       // standard output's descriptor as it was, copied
volatile LONG gameShown = 0;  // also read by the control handler's thread

void letGo(HANDLE &handle)
{
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// The last 0-based index of a window size cut to 1 to most cells.
SHORT lastIndex(int size, int most)
{
    return (SHORT)((size < 1 ? 1 : size > most ? most : size) - 1);
}

HANDLE newBuffer()
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};  // PAUSE's cmd writes its prompt there
    return CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
}

// 80 columns by the given rows, blank in plain grey on black, the window as
// large as the console lets it be. The window shrinks first: a buffer cannot
// be smaller than it.
void shapeBuffer(HANDLE buffer, SHORT rows)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(buffer, &info)) {
        SMALL_RECT within = {0, 0, lastIndex(info.srWindow.Right - info.srWindow.Left + 1, SCREEN_COLUMNS),
                             lastIndex(info.srWindow.Bottom - info.srWindow.Top + 1, rows)};
        SetConsoleWindowInfo(buffer, TRUE, &within);
    }
    SetConsoleScreenBufferSize(buffer, COORD{SCREEN_COLUMNS, rows});
    SMALL_RECT whole = {0, 0, SCREEN_COLUMNS - 1, (SHORT)(rows - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &whole);
    DWORD written = 0;
    FillConsoleOutputAttribute(buffer, PLAIN, (DWORD)SCREEN_COLUMNS * (DWORD)rows, COORD{0, 0}, &written);
    SetConsoleTextAttribute(buffer, PLAIN);
}

}  // namespace

namespace buffers {

bool open()
{
    playersBuffer = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    gameBuffer = newBuffer();
    if (playersBuffer == INVALID_HANDLE_VALUE || gameBuffer == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "bricks: cannot use this console: it gives the game no screen buffer of its own\n");
        letGo(gameBuffer);
        letGo(playersBuffer);
        return false;
    }
    shapeBuffer(gameBuffer, SCREEN_ROWS);
    SetConsoleActiveScreenBuffer(gameBuffer);
    gameShown = 1;

    // The C runtime writes to the handle its standard output had at start:
    // its descriptor is made a copy of the game's buffer too.
    std::fflush(stdout);
    playersOutput = _dup(_fileno(stdout));
    gameOutput = _open_osfhandle((intptr_t)gameBuffer, _O_TEXT);
    if (playersOutput >= 0 && gameOutput >= 0) _dup2(gameOutput, _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, gameBuffer);
    return true;
}

void showPlayersBuffer()
{
    if (InterlockedExchange(&gameShown, 0) == 0) return;
    SetConsoleActiveScreenBuffer(playersBuffer);
}

void close()
{
    showPlayersBuffer();
    std::fflush(stdout);
    if (playersOutput >= 0) {
        _dup2(playersOutput, _fileno(stdout));
        _close(playersOutput);
        HANDLE restored =
            (HANDLE)_get_osfhandle(_fileno(stdout));  // NOLINT(performance-no-int-to-ptr): as the C runtime gives it
        SetStdHandle(STD_OUTPUT_HANDLE, restored);
    }
    playersOutput = -1;
    if (gameOutput >= 0) {
        _close(gameOutput);  // and gameBuffer with it
        gameBuffer = INVALID_HANDLE_VALUE;
    }
    gameOutput = -1;
    letGo(gameBuffer);
    letGo(playersBuffer);
}

}  // namespace buffers
