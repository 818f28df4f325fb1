// Runs a program in this console and writes down the player's screen buffer
// whole before and after it: every row's characters and attributes, the
// buffer's size, the window on it, the cursor, the code page. While the
// program runs, a file NAME-window.txt holding "COLUMNS ROWS" sets the active
// buffer's window to that size and is removed, as when the player makes the
// console window smaller or larger. With --scroll-back the buffer is first
// made 300 rows tall and 60 lines in assorted colours are written to it.
// Exits with the program's status.
// Usage: console_around [--scroll-back] NAME PROGRAM [ARGUMENT...]
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

std::string errorsPath;  // NAME-errors.txt: what went wrong, kept where the pane may not show it

// Says what went wrong on stderr and in NAME-errors.txt, with Windows' last error.
void complain(const char *format, ...)
{
    DWORD error = GetLastError();
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "console_around: %s: error %lu\n", text, (unsigned long)error);
    if (std::FILE *errors = std::fopen(errorsPath.c_str(), "ab")) {
        std::fprintf(errors, "%s: error %lu\n", text, (unsigned long)error);
        std::fclose(errors);
    }
}

constexpr SHORT TALL_ROWS = 300;
constexpr int COLOURED_LINES = 60;
constexpr WORD COLOURS[] = {0x1e, 0x2f, 0x4e, 0x5f, 0x70, 0x0a, 0x0c, 0x9f};
constexpr DWORD POLL_MS = 100;

HANDLE activeBuffer()
{
    return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

void fillScrollBack(HANDLE buffer)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer, &info)) return;
    SetConsoleScreenBufferSize(buffer, COORD{info.dwSize.X, TALL_ROWS});
    for (int line = 0; line < COLOURED_LINES; line++) {
        WORD colour = COLOURS[line % (sizeof COLOURS / sizeof COLOURS[0])];
        char text[64];
        int length = std::snprintf(text, sizeof text, "scroll-back line %d in colours %#x\n", line + 1, colour);
        SetConsoleTextAttribute(buffer, colour);
        DWORD written = 0;
        WriteConsoleA(buffer, text, (DWORD)length, &written, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO now;
        if (GetConsoleScreenBufferInfo(buffer, &now))
            FillConsoleOutputAttribute(buffer, colour, (DWORD)now.dwSize.X,
                                       COORD{0, (SHORT)(now.dwCursorPosition.Y - 1)}, &written);
    }
    SetConsoleTextAttribute(buffer, info.wAttributes);
}

// Attributes as runs: "1e*80" for a row of 80 cells of 0x1e.
std::string attributeRuns(const WORD *colours, int count)
{
    std::string runs;
    for (int x = 0; x < count;) {
        int end = x;
        while (end < count && colours[end] == colours[x]) end++;
        char run[24];
        std::snprintf(run, sizeof run, "%s%02x*%d", runs.empty() ? "" : " ", colours[x], end - x);
        runs += run;
        x = end;
    }
    return runs;
}

bool writeBuffer(HANDLE buffer, const std::string &path)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor;
    DWORD outputMode = 0;
    if (!GetConsoleScreenBufferInfo(buffer, &info)) {
        complain("no screen buffer information for %s", path.c_str());
        return false;
    }
    if (!GetConsoleCursorInfo(buffer, &cursor)) {
        complain("no cursor information for %s", path.c_str());
        return false;
    }
    GetConsoleMode(buffer, &outputMode);
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) {
        complain("cannot write %s", path.c_str());
        return false;
    }
    std::fprintf(out, "buffer %dx%d, window %d,%d to %d,%d, cursor at %d,%d %s size %lu, attributes %#x\n",
                 info.dwSize.X, info.dwSize.Y, info.srWindow.Left, info.srWindow.Top, info.srWindow.Right,
                 info.srWindow.Bottom, info.dwCursorPosition.X, info.dwCursorPosition.Y,
                 cursor.bVisible ? "shown" : "hidden", (unsigned long)cursor.dwSize, info.wAttributes);
    std::fprintf(out, "code page %u, output mode %#lx\n", GetConsoleOutputCP(), (unsigned long)outputMode);
    int width = info.dwSize.X;
    std::wstring cells((size_t)width, L' ');
    std::string text((size_t)width * 4, '\0');
    std::basic_string<WORD> colours((size_t)width, 0);
    for (SHORT y = 0; y < info.dwSize.Y; y++) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(buffer, &cells[0], (DWORD)width, COORD{0, y}, &read);
        ReadConsoleOutputAttribute(buffer, &colours[0], (DWORD)width, COORD{0, y}, &read);
        int length = WideCharToMultiByte(CP_UTF8, 0, cells.data(), width, &text[0], (int)text.size(), nullptr, nullptr);
        std::string row = text.substr(0, (size_t)(length > 0 ? length : 0));
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::fprintf(out, "%3d |%s| %s\n", y, row.c_str(), attributeRuns(colours.data(), width).c_str());
    }
    std::fclose(out);
    return true;
}

// The player changes the console window's size.
void takeWindowRequest(const std::string &path)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) return;
    int columns = 0, rows = 0;
    bool read = std::fscanf(in, "%d %d", &columns, &rows) == 2;
    std::fclose(in);
    DeleteFileA(path.c_str());
    HANDLE shown = activeBuffer();
    SMALL_RECT window = {0, 0, (SHORT)(columns - 1), (SHORT)(rows - 1)};
    if (read && shown != INVALID_HANDLE_VALUE && !SetConsoleWindowInfo(shown, TRUE, &window))
        complain("no %dx%d window", columns, rows);
    if (shown != INVALID_HANDLE_VALUE) CloseHandle(shown);
}

// Ctrl-C ends the program run, not this one, which still writes the buffer down.
BOOL WINAPI stayOnCtrlC(DWORD)
{
    return TRUE;
}

}  // namespace

int main(int argc, char **argv)
{
    int first = 1;
    bool scrollBack = argc > 1 && std::strcmp(argv[1], "--scroll-back") == 0;
    if (scrollBack) first++;
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: console_around [--scroll-back] NAME PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::string name = argv[first];
    errorsPath = name + "-errors.txt";
    std::string commandLine;
    for (int i = first + 1; i < argc; i++) {
        std::string word = argv[i];
        if (word.find(' ') != std::string::npos) {
            word.insert(0, 1, '"');
            word += '"';
        }
        commandLine += (commandLine.empty() ? "" : " ") + word;
    }

    HANDLE players = activeBuffer();
    if (players == INVALID_HANDLE_VALUE) {
        complain("no console");
        return 2;
    }
    if (scrollBack) fillScrollBack(players);
    if (!writeBuffer(players, name + "-before.txt")) return 2;

    SetConsoleCtrlHandler(stayOnCtrlC, TRUE);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        complain("cannot start %s", commandLine.c_str());
        return 2;
    }
    while (WaitForSingleObject(process.hProcess, POLL_MS) == WAIT_TIMEOUT) takeWindowRequest(name + "-window.txt");
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    if (!writeBuffer(players, name + "-after.txt")) return 2;
    CloseHandle(players);
    return (int)status;
}
