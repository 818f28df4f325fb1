// The Windows console's screen buffers: the game's own, the player's put back
// at the end, and the size notice's.
#include "screen_buffers.h"

#include "console.h"
#include "size_notice.h"

#include <conio.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

constexpr WORD PLAIN = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;  // grey on black
constexpr SMALL_RECT WHOLE_SCREEN = {0, 0, SCREEN_COLUMNS - 1, SCREEN_ROWS - 1};
constexpr DWORD NOTICE_POLL_MS = 50;

// Opened by name before the switch: under Wine the standard handle follows
// whichever buffer is active, so it cannot bring the player's back.
HANDLE playersBuffer = INVALID_HANDLE_VALUE;
HANDLE gameBuffer = INVALID_HANDLE_VALUE;
HANDLE noticeBuffer = INVALID_HANDLE_VALUE;  // made when first needed
int gameOutput = -1;                         // the C runtime's descriptor holding gameBuffer
int playersOutput = -1;                      // standard output's descriptor as it was, copied
constexpr UINT KOREAN_CODE_PAGE = 949;       // the game's texts are CP949 bytes

// What the player sees, changed by the game's thread and by the control
// handler's (Ctrl-C, a closed window) or a crash at any moment, so only under
// the lock: which buffer is active, and the console's output code page.
CRITICAL_SECTION switching;
bool gameShown = false;       // the game's or the notice's buffer may be active
bool playersForGood = false;  // the player's buffer is back: nothing makes another active
UINT playersCodePage = 0;

struct Room {
    int columns, rows;
};

// Makes the game's or the notice's buffer active, unless the player's is
// back for good.
void makeActive(HANDLE buffer)
{
    EnterCriticalSection(&switching);
    if (!playersForGood) {
        SetConsoleActiveScreenBuffer(buffer);
        gameShown = true;
    }
    LeaveCriticalSection(&switching);
}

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

// What the console window shows of a buffer. Wine lets a window be set larger
// than its terminal; the largest window it allows is the terminal's size.
Room roomOf(HANDLE buffer)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer, &info)) return {SCREEN_COLUMNS, SCREEN_ROWS};  // taken to be enough
    Room room = {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
    COORD largest = GetLargestConsoleWindowSize(buffer);
    if (largest.X > 0 && largest.X < room.columns) room.columns = largest.X;
    if (largest.Y > 0 && largest.Y < room.rows) room.rows = largest.Y;
    return room;
}

bool largeEnough(Room room)
{
    return room.columns >= SCREEN_COLUMNS && room.rows >= SCREEN_ROWS;
}

// The notice in a buffer of its own, so the game's picture waits unharmed,
// with the window the game's buffer had: switching changes no window size.
// Wine draws every row of a buffer made active on its terminal's rows one for
// one, scrolling past the last, so the buffer is made active no taller than
// the largest window and given its 25 rows afterwards.
void showNotice(Room room, bool shownNow)
{
    if (noticeBuffer == INVALID_HANDLE_VALUE) {
        noticeBuffer = newBuffer();
        CONSOLE_CURSOR_INFO hidden = {1, FALSE};
        SetConsoleCursorInfo(noticeBuffer, &hidden);
    }
    if (noticeBuffer == INVALID_HANDLE_VALUE) return;
    if (shownNow) {
        COORD largest = GetLargestConsoleWindowSize(noticeBuffer);
        shapeBuffer(noticeBuffer, largest.Y > 0 && largest.Y < SCREEN_ROWS ? largest.Y : (SHORT)SCREEN_ROWS);
    }
    notice::Line lines[notice::LINES];
    notice::sizeNotice("console window", room.columns, room.rows, lines);
    DWORD written = 0;
    for (SHORT y = 0; y < notice::LINES; y++) {
        COORD start = {0, y};
        WriteConsoleOutputCharacterA(noticeBuffer, lines[y], (DWORD)std::strlen(lines[y]), start, &written);
        start.X = (SHORT)std::strlen(lines[y]);  // the rest of the row blank, as the text may have been longer
        FillConsoleOutputCharacterA(noticeBuffer, ' ', (DWORD)(SCREEN_COLUMNS - start.X), start, &written);
    }
    SMALL_RECT window = {0, 0, lastIndex(room.columns, SCREEN_COLUMNS), lastIndex(room.rows, SCREEN_ROWS)};
    SetConsoleWindowInfo(noticeBuffer, TRUE, &window);
    if (!shownNow) return;
    makeActive(noticeBuffer);
    SetConsoleScreenBufferSize(noticeBuffer, COORD{SCREEN_COLUMNS, SCREEN_ROWS});
}

// Any other key typed at the notice is dropped.
bool leaveTyped()
{
    while (_kbhit()) {
        int key = _getch();
        if (key == 'q' || key == 'Q') return true;
    }
    return false;
}

}  // namespace

namespace buffers {

void prepare()
{
    static bool lockMade = false;
    if (!lockMade) InitializeCriticalSection(&switching);
    lockMade = true;
    gameShown = playersForGood = false;
}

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
    EnterCriticalSection(&switching);
    if (!playersForGood) {
        playersCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(KOREAN_CODE_PAGE);  // the console shows the CP949 bytes as Korean
        SetConsoleActiveScreenBuffer(gameBuffer);
        gameShown = true;
    }
    LeaveCriticalSection(&switching);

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
    EnterCriticalSection(&switching);
    if (!playersForGood && gameShown) {
        SetConsoleActiveScreenBuffer(playersBuffer);
        SetConsoleOutputCP(playersCodePage);
    }
    playersForGood = true;
    LeaveCriticalSection(&switching);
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
    letGo(noticeBuffer);
    letGo(playersBuffer);
}

bool waitForRoom()
{
    Room room = roomOf(gameBuffer);
    if (largeEnough(room)) return true;
    showNotice(room, true);
    HANDLE shown = noticeBuffer != INVALID_HANDLE_VALUE ? noticeBuffer : gameBuffer;
    for (;;) {
        if (leaveTyped()) return false;
        Sleep(NOTICE_POLL_MS);
        Room now = roomOf(shown);
        if (largeEnough(now)) break;
        if (now.columns != room.columns || now.rows != room.rows) showNotice(now, false);
        room = now;
    }
    SetConsoleWindowInfo(gameBuffer, TRUE, &WHOLE_SCREEN);
    makeActive(gameBuffer);
    return true;
}

}  // namespace buffers
