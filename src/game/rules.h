// The rules' numbers, named once: the game uses them, and so do the tests'
// helpers that check a game against the rules.
#pragma once

// main's launch: the ball starts at column 20, row 10 and moves 2 columns
// across and 1 row down per drawing frame.
constexpr int LAUNCH_COLUMN = 20;
constexpr int LAUNCH_ROW = 10;
constexpr int LAUNCH_STEP_X = 2;
constexpr int LAUNCH_STEP_Y = 1;

constexpr int FRAME_MS = 100;  // a frame sleeps FRAME_MS / speed
constexpr int START_LIVES = 5;
constexpr int BRICK_POINTS = 10;
constexpr int WINNING_SCORE = 300;

// The bricks: columns 2 to 77 of rows 2 to 4.
constexpr int BRICK_LEFT = 2;
constexpr int BRICK_RIGHT = 77;
constexpr int BRICK_TOP = 2;
constexpr int BRICK_BOTTOM = 4;

// The paddle: a bar of 13 '=' on row 23 whose left end starts at column 34.
// Only its left eight columns are solid on its own row; the row below is
// solid one column further out on each side (ten cells), so the ball passes
// through the last five drawn columns.
constexpr int BAR_LENGTH = 13;
constexpr int PADDLE_ROW = 23;
constexpr int PADDLE_START_COLUMN = 40 - BAR_LENGTH / 2;
constexpr int PADDLE_SOLID_COLUMNS = 8;
