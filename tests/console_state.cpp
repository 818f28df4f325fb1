// Prints the console's output code page and its cursor's visibility and size,
// so the Windows scenarios (tests/windows/play-scenario) can compare the
// console before and after the game.
// Standard output may be a file: the console is opened by name.
#include <cstdio>
#include <windows.h>

int main()
{
    HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    CONSOLE_CURSOR_INFO cursorInfo = {};
    if (console == INVALID_HANDLE_VALUE || !GetConsoleCursorInfo(console, &cursorInfo)) {
        std::printf("no console\n");
        return 1;
    }
    std::printf("code page %u, cursor %s, size %lu\n", GetConsoleOutputCP(), cursorInfo.bVisible ? "shown" : "hidden",
                (unsigned long)cursorInfo.dwSize);
    CloseHandle(console);
    return 0;
}
