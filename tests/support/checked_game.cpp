#include "checked_game.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid.h"

namespace checked {

namespace {

// The paddle's left end runs from column 1 to 68; its solid cells then reach
// columns 1 to 75 of row 23 and 0 to 76 of row 24. No other cell ever turns
// from wall to empty or back.
constexpr int PADDLE_LEFTMOST = MAP_LEFT;
constexpr int PADDLE_RIGHTMOST = MAP_RIGHT - BAR_LENGTH + 1;

// With main's launch values the ball leaves the grid only through its top-left
// corner, having come up column 0 from the gap the paddle opens in the left
// wall. Column -1 reads the right wall of the row above on rows 2 to 25, so
// the ball gets past it only on row 1, first drawn at column -1, or at -2 when
// a bounce in column 0 has put it a step out of its stride. From there every
// cell it reads is empty: it flies on two columns left and one row up per
// drawing frame, truncation toward zero draws it on row 0 until it is a whole
// row above the grid, and the next drawing frame loses it. These are the only ways it
// is drawn outside the grid, on consecutive drawing frames.
const Cells TOP_LEFT_EXITS[] = {{{-1, 1}, {-3, 0}, {-5, 0}}, {{-2, 1}, {-4, 0}}};

std::string cellsText(const Cells &cells)
{
    std::string text;
    for (auto [x, y] : cells) text += (text.empty() ? "(" : ", (") + std::to_string(x) + ", " + std::to_string(y) + ")";
    return text;
}

bool inPaddleReach(int x, int y)
{
    if (y == PADDLE_ROW) return x >= PADDLE_LEFTMOST && x < PADDLE_RIGHTMOST + PADDLE_SOLID_COLUMNS;
    if (y == PADDLE_ROW + 1) return x >= PADDLE_LEFTMOST - 1 && x <= PADDLE_RIGHTMOST + PADDLE_SOLID_COLUMNS;
    return false;
}

bool isMainLaunch(const Play &play)
{
    return play.startX == LAUNCH_COLUMN && play.startY == LAUNCH_ROW && play.stepX == LAUNCH_STEP_X &&
           play.stepY == LAUNCH_STEP_Y;
}

// The out-of-play test comes before every draw and reads the row the draw
// uses, so from a launch row of 0 to 24 no other row is ever drawn.
bool onPlayRow(int y)
{
    return y >= 0 && y <= MAP_BOTTOM;
}

// Whether a cell may change from one code to the other between two checks.
bool allowedChange(int x, int y, int was, int is)
{
    bool brickStruck = was == CELL_BRICK && is == CELL_EMPTY;
    bool paddleMoved =
        inPaddleReach(x, y) && (was == CELL_EMPTY || was == CELL_WALL) && (is == CELL_EMPTY || is == CELL_WALL);
    return brickStruck || paddleMoved;
}

// Checks the game's state once a frame, when the game polls the keyboard, and
// once it has returned. The poll comes after the paddle has been redrawn and
// before the ball is: the status line shows what the previous frame left,
// untouched by a ball drawn on row 25, and no brick has been struck since.
struct Checker {
    const Play &play;
    const char *grid;
    std::string previousGrid;
    int bricks;  // kept up to date from the cells that change
    fake::Status previous = {START_LIVES, 0};
    int polls = 0;
    Cells flight;  // where the ball was drawn outside the grid since it was last inside
    int longestStray = 0;
    std::string moment = "before the first frame";
    std::string broken;

    Checker(const Play &p, const char *g) : play(p), grid(g), previousGrid(g, MAP_CELLS), bricks(countBricks(g)) {}

    void fail(const std::string &what)
    {
        if (broken.empty()) broken = moment + ": " + what;
    }

    void checkStatus(fake::Status now)
    {
        if (now.lives < 0 || now.score < 0) return fail("the status line cannot be read");
        int rise = now.score - previous.score;
        if (rise != 0 && rise != BRICK_POINTS)
            fail("the score went from " + std::to_string(previous.score) + " to " + std::to_string(now.score));
        int fall = previous.lives - now.lives;
        if (fall != 0 && fall != 1)
            fail("the lives went from " + std::to_string(previous.lives) + " to " + std::to_string(now.lives));
        if (bricks + now.score / BRICK_POINTS != BRICKS_AT_START)
            fail(std::to_string(bricks) + " bricks are left at a score of " + std::to_string(now.score));
        previous = now;
    }

    // Only rows that differ are looked at cell by cell: this runs every frame.
    void checkGrid()
    {
        for (int y = 0; y < MAP_ROWS; y++) {
            int start = y * MAP_COLUMNS;
            if (std::memcmp(&previousGrid[start], grid + start, MAP_COLUMNS) == 0) continue;
            for (int x = 0; x < MAP_COLUMNS; x++) {
                int was = (unsigned char)previousGrid[start + x], is = (unsigned char)grid[start + x];
                if (was == is) continue;
                bricks += (is == CELL_BRICK) - (was == CELL_BRICK);
                if (!allowedChange(x, y, was, is))
                    fail("cell (" + std::to_string(x) + ", " + std::to_string(y) + ") went from " +
                         std::to_string(was) + " to " + std::to_string(is));
                previousGrid[start + x] = (char)is;
            }
        }
    }

    // One '*' is written per drawing frame.
    void checkBall()
    {
        auto &stars = fake::console.starsWritten;
        for (auto [x, y] : stars) {
            bool inGrid = x >= 0 && x < MAP_COLUMNS && y >= 0 && y < MAP_ROWS;
            if (inGrid)
                flight.clear();
            else
                flight.emplace_back(x, y);
            if ((int)flight.size() > longestStray) longestStray = (int)flight.size();
            if (onPlayRow(play.startY) && !onPlayRow(y)) fail("the ball was drawn on row " + std::to_string(y));
            if (isMainLaunch(play) && !onATopLeftExit(flight))
                fail("the ball was drawn outside the grid at " + cellsText(flight) +
                     ", not on its way out at the top left");
        }
        stars.clear();
    }

    // Frame n polls after n sleeps, once the frames before it are done.
    void atPoll()
    {
        int frameNo = (int)fake::console.sleeps.size();
        moment = "in frame " + std::to_string(frameNo);
        if (++polls != frameNo + 1) fail("the keyboard was not polled once a frame");
        // Before the first frame has written it the status line may be blank.
        fake::Status now = frameNo == 0 ? previous : fake::statusShown(fake::screenNow());
        checkGrid();
        checkStatus(now);
        if (now.lives <= 0 || now.score >= WINNING_SCORE) fail("the game went on when it was over");
        checkBall();
    }

    void atEnd(GameResult result)
    {
        int frames = (int)fake::console.sleeps.size();
        moment = "at the end of frame " + std::to_string(frames - 1);
        if (polls != frames) fail("the keyboard was not polled once a frame");
        fake::Status now = fake::statusShown(fake::screenNow());
        checkGrid();
        checkStatus(now);
        checkBall();
        GameResult expected = now.lives == 0 ? 'l' : now.score >= WINNING_SCORE ? 'w' : 0;
        if (expected == 0)
            fail("the game ended with lives " + std::to_string(now.lives) + " and score " + std::to_string(now.score));
        else if (result != expected)
            fail(std::string("the game ended as '") + result + "', not '" + expected + "'");
    }

    // The frame was stopped in its sleep, after its ball was drawn.
    void atLimit()
    {
        moment = "in frame " + std::to_string((int)fake::console.sleeps.size() - 1);
        if (polls != (int)fake::console.sleeps.size()) fail("the keyboard was not polled once a frame");
        checkGrid();
        checkBall();
    }
};

// The key for this frame, waiting when the game polls.
void feedFrame(const Play &play, int frameNo)
{
    int key = frameNo < (int)play.keys.size() ? play.keys[frameNo] : NO_KEY;
    if (key != NO_KEY) fake::console.keys.push_back(key);
}

}  // namespace

bool onATopLeftExit(const Cells &flight)
{
    for (const Cells &exit : TOP_LEFT_EXITS)
        if (flight.size() <= exit.size() && std::equal(flight.begin(), flight.end(), exit.begin())) return true;
    return false;
}

Outcome playChecked(const Play &play)
{
    std::unique_ptr<char[]> grid(new char[MAP_CELLS]);
    layOutFreshGrid(grid.get());

    Checker checker(play, grid.get());
    GameResult result = 0;
    fake::console.sleepLimit = play.frameLimit;
    fake::console.recordFrames = false;  // only the screen as it stands is looked at
    fake::console.onKeyPoll = [&] {
        checker.atPoll();
        feedFrame(play, (int)fake::console.sleeps.size());
    };
    try {
        result = playGame(play.startX, play.startY, play.stepX, play.stepY, grid.get());
        checker.atEnd(result);
    } catch (const fake::SleepLimitReached &) {
        checker.atLimit();
    }
    fake::console.onKeyPoll = nullptr;
    return {checker.broken, checker.longestStray, result};
}

}  // namespace checked
