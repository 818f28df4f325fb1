// The game on the real Windows console, linked with GNU ld's --wrap so that
// at every sleep what the console window shows is read back from the active
// screen buffer and written down, and the key script's keys for that sleep
// are typed into the console's input; the closing screen is read at the
// closing wait. Beside the screens, a file of faults: a sleep at which the
// active buffer is not 80x25 at the window's origin, the cursor shows, or a
// cell has other colours than grey on black.
// Usage: console_frames KEY_SCRIPT SCREENS FAULTS
#include "bricks.h"
#include "frame_record.h"

#include <windows.h>

extern "C" bool __real__Z8sleepFori(int milliseconds);
extern "C" bool __real__Z10waitForKeyv();

namespace {

constexpr WORD PLAIN = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

std::vector<record::Keys> script;
std::FILE *screens = nullptr;
std::FILE *faults = nullptr;
int sleeps = 0;

// What the window shows, as the active buffer holds its bytes (the console's
// code page is the game's, 949), with any fault written down.
std::vector<std::string> shownRows(const std::string &label)
{
    std::vector<std::string> rows;
    HANDLE shown = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor;
    if (shown == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(shown, &info) ||
        !GetConsoleCursorInfo(shown, &cursor)) {
        std::fprintf(faults, "%s: the active screen buffer cannot be read\n", label.c_str());
        return rows;
    }
    const SMALL_RECT &window = info.srWindow;
    if (info.dwSize.X != SCREEN_COLUMNS || info.dwSize.Y != SCREEN_ROWS || window.Left != 0 || window.Top != 0)
        std::fprintf(faults, "%s: the active buffer is %dx%d, its window at column %d, row %d\n", label.c_str(),
                     info.dwSize.X, info.dwSize.Y, window.Left, window.Top);
    if (cursor.bVisible) std::fprintf(faults, "%s: the cursor shows\n", label.c_str());
    for (SHORT y = 0; y < SCREEN_ROWS; y++) {
        COORD start = {window.Left, (SHORT)(window.Top + y)};
        char bytes[2 * SCREEN_COLUMNS + 1] = {};  // a double-byte character may fill one cell
        WORD colours[SCREEN_COLUMNS] = {};
        DWORD read = 0;
        ReadConsoleOutputCharacterA(shown, bytes, SCREEN_COLUMNS, start, &read);
        rows.emplace_back(bytes);  // Wine tells no count: the bytes end at the first zero
        ReadConsoleOutputAttribute(shown, colours, SCREEN_COLUMNS, start, &read);
        for (int x = 0; x < SCREEN_COLUMNS; x++)
            if (colours[x] != PLAIN) {
                std::fprintf(faults, "%s: row %d, column %d has attributes %#x\n", label.c_str(), y + 1, x + 1,
                             colours[x]);
                break;
            }
    }
    CloseHandle(shown);
    std::fflush(faults);
    return rows;
}

void typeKey(HANDLE input, char key)
{
    INPUT_RECORD strokes[2] = {};
    for (int i = 0; i < 2; i++) {
        KEY_EVENT_RECORD &event = strokes[i].Event.KeyEvent;
        strokes[i].EventType = KEY_EVENT;
        event.bKeyDown = i == 0;
        event.wRepeatCount = 1;
        event.wVirtualKeyCode = (WORD)(VkKeyScanA(key) & 0xff);
        event.uChar.AsciiChar = key;
    }
    DWORD written = 0;
    WriteConsoleInputA(input, strokes, 2, &written);
}

}  // namespace

// Read after the sleep: nothing is drawn between the sleep and the next frame.
extern "C" bool __wrap__Z8sleepFori(int milliseconds)
{
    if (!__real__Z8sleepFori(milliseconds)) return false;
    sleeps++;
    std::string label = "sleep " + std::to_string(sleeps);
    record::writeScreen(screens, label, shownRows(label));
    for (const record::Keys &keys : script)
        if (keys.afterSleep == sleeps)
            for (char key : keys.bytes) typeKey(GetStdHandle(STD_INPUT_HANDLE), key);
    return true;
}

// Read before the prompt, which is the command processor's text.
extern "C" bool __wrap__Z10waitForKeyv()
{
    std::fflush(stdout);
    record::writeScreen(screens, "closing", shownRows("closing"));
    return __real__Z10waitForKeyv();
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: console_frames KEY_SCRIPT SCREENS FAULTS\n");
        return 2;
    }
    script = record::readKeyScript(argv[1]);
    screens = record::openRecord(argv[2]);
    faults = record::openRecord(argv[3]);
    return runBricks();
}
