// The console: the only code that touches the platform. The game draws and
// reads keys through these routines alone. Each console provides all of them,
// one folder each under src/:
//
//   ansi/            on a terminal that takes ANSI control sequences, with
//                    the screen record; one of the terminals beneath it:
//     ansi/posix/      a POSIX terminal (termios, signals, character sets)
//     ansi/web/        the page's terminal, xterm.js, in a browser
//   windows/         the Windows console (kernel32 and the C runtime), on
//                    screen buffers of the game's own
//   tests/support/fake_console.cpp
//                    the tests' console: a cell screen, scripted keys and
//                    a virtual clock
//
// What every console shares (the key queue, the size notice, the prompt) is
// in console/kit/.
//
// Coordinates are 1-based screen columns and rows; the screen is 80 columns
// by 25 rows.
#pragma once

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

// Before openConsole: a screen smaller than 80x25 is asked to take that size,
// where the console can ask (a terminal window); elsewhere nothing changes.
void fitConsole();
// Prepares the console for play; false when it cannot be used, having said why.
bool openConsole();
// Puts the console back as it was before openConsole; safe to call twice.
void closeConsole();
// Whether the console can show the game's Korean texts (CP949); where it
// cannot, the game writes them in English.
bool canShowKorean();

void moveCursor(int x, int y);
void setCursorVisible(int visible);
void clearScreen();
// Write at the cursor, which moves past what is written; a line feed in text
// moves it to column 1 of the next row. Nothing is shown outside the screen.
void writeChar(char c);
void writeText(const char *text);

bool keyWaiting();  // never blocks
int readKey();      // the waiting key's byte, without echo
// What the program drew reaches the screen before the sleep starts. False
// when the player has left while the game was paused (q at the size notice of
// a terminal or a Windows console window, or the terminal gone meanwhile): the
// program then ends at once.
bool sleepFor(int milliseconds);
// Prints a one-line prompt and returns after one key; false as sleepFor.
bool waitForKey();
