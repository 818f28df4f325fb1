// bricks: a brick-breaking game for an 80x25 text screen.
// The game's own header: the grid with its extents and cell codes, the
// game's routines and the program flow. The console it draws on is in
// console.h, the rules' numbers in rules.h.
#pragma once

#include <cstdio>

#include "console.h"
#include "rules.h"

// ---- The grid ------------------------------------------------------------

constexpr int MAP_LEFT = 1;     // leftmost field column
constexpr int MAP_RIGHT = 80;   // rightmost field column
constexpr int MAP_TOP = 1;      // top field row
constexpr int MAP_BOTTOM = 24;  // bottom field row; the status line is one below

constexpr int MAP_COLUMNS = 81;  // columns 0 to 80
constexpr int MAP_ROWS = 26;     // rows 0 to 25
constexpr int MAP_CELLS = MAP_ROWS * MAP_COLUMNS;

constexpr int CELL_EMPTY = 0;
constexpr int CELL_WALL = 1;  // a wall, or a solid cell of the paddle
constexpr int CELL_BRICK = 2;

// The grid: cell (column x, row y) is the byte at offset y * 81 + x of one block.
extern char map[MAP_CELLS];

// The cell at (x, y), read as offset y * 81 + x without clipping, so column -1
// and 81 reach the neighbouring rows; anything outside the block is empty.
int cellAt(const char *grid, int x, int y);
// Stores a cell code at (x, y); a cell outside the block is left alone.
void setCell(char *grid, int x, int y, int code);

void buildMap(char *grid);
void resetMap(char *grid);
void drawMap(const char *grid);
void drawCell(int x, int y, const char *grid);

// ---- Game ---------------------------------------------------------------

using GameResult = char;                 // 'w' for a won game, 'l' for a lost one
constexpr GameResult PLAYER_LEFT = 'q';  // the player left while the game was paused

struct BallState {
    float ballX, ballY;  // where the ball is
    float prevX, prevY;  // where it was at the last drawing frame
    float dirX, dirY;    // its step per frame
};

struct Paddle {
    char bar[20];
    char eraser[20];
    int barLen;
    int padX, padY;
    int oldPadX, oldPadY;
    char key;
    int delta;  // columns moved per frame: -1, 0 or +1
};

// A float becomes a grid or screen coordinate by truncation toward zero.
// Values far outside the grid are pinned, so the conversion never overflows.
inline int gridCoord(float v)
{
    constexpr float LIMIT = 1000000.0f;
    if (v >= LIMIT) return 1000000;
    if (v <= -LIMIT) return -1000000;
    return (int)v;
}

// Turns the launch steps into the ball's direction and the frames per drawing frame.
void aimBall(int stepX, int stepY, float &dirX, float &dirY, int &speed);
GameResult playGame(int startX, int startY, int stepX, int stepY, char *grid);

void setUpPaddle(Paddle &paddle);
void stepPaddle(Paddle &paddle, char *grid);

void resolveCollisions(BallState &ball, char *grid, int &score);

// The closing message for a finished game, as CP949 bytes ending in a line
// feed, or in English on a console that cannot show Korean.
const char *closingMessage(GameResult outcome);
// Answers the command line before anything else: --help or -h prints the usage,
// --version the version, both on out; any other word is refused on err. Returns
// the exit status, or PLAY_GAME when there are no arguments and PLAY_FITTED
// for --fit alone.
constexpr int PLAY_GAME = -1;
constexpr int PLAY_FITTED = -2;
int answerArguments(int argc, const char *const argv[], std::FILE *out, std::FILE *err);
// The whole program: one game on a prepared console, the closing screen, the
// wait; returns the exit status. With fitScreen the console is asked first
// for a screen of the game's size.
int runBricks(bool fitScreen = false);
