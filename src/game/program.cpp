// Program flow: the command line answered, or one game on a prepared console,
// then the closing screen.
#include "bricks.h"
#include "texts.h"

#include <cstring>

namespace {

constexpr char USAGE[] =
    "Usage: bricks [--fit | -h | --help | --version]\n"
    "Knock out the bricks with the ball and keep the ball in play with the paddle,\n"
    "on a terminal or console of at least 80 columns by 25 rows.\n"
    "\n"
    "The paddle catches the ball with its left eight columns only; the walls are\n"
    "not drawn. Five lives, 10 points a brick, 300 points win.\n"
    "\n"
    "Keys: j moves the paddle left, l moves it right, any other key stops it;\n"
    "      on a terminal Ctrl-L draws the screen again and Ctrl-Z suspends the game;\n"
    "      Ctrl-C leaves at once.\n"
    "\n"
    "--fit asks a terminal smaller than 80x25 to take that size first, as the\n"
    "menu entry does; without it the game never resizes a terminal.\n"
    "\n"
    "Exit status: 0 when the game was played to its end, 1 when it could not\n"
    "start (no usable terminal, or q at the size notice), 2 for a bad argument.\n"
    "\n"
    "See bricks(6).\n";

bool isHelp(const char *word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}

bool isVersion(const char *word)
{
    return std::strcmp(word, "--version") == 0;
}

bool isFit(const char *word)
{
    return std::strcmp(word, "--fit") == 0;
}

}  // namespace

const char *closingMessage(GameResult outcome)
{
    if (!canShowKorean()) return outcome == 'w' ? texts::WON_IN_ENGLISH : texts::LOST_IN_ENGLISH;
    return outcome == 'w' ? texts::WON_MESSAGE : texts::LOST_MESSAGE;
}

int answerArguments(int argc, const char *const argv[], std::FILE *out, std::FILE *err)
{
    if (argc <= 1) return PLAY_GAME;
    const char *word = argv[1];
    if (argc == 2 && isHelp(word)) {
        std::fputs(USAGE, out);
        return 0;
    }
    if (argc == 2 && isVersion(word)) {
        std::fprintf(out, "bricks %s\n", BRICKS_VERSION);
        return 0;
    }
    if (argc == 2 && isFit(word)) return PLAY_FITTED;
    // A known word followed by more: the first word after it is the one refused.
    const char *refused = isHelp(word) || isVersion(word) || isFit(word) ? argv[2] : word;
    std::fprintf(err, "bricks: unknown argument '%s'\nTry 'bricks --help'.\n", refused);
    return 2;
}

namespace {

// One game, the closing screen and the wait for a key, on an open console;
// false when the player left on the way.
bool playToTheEnd()
{
    setCursorVisible(0);
    GameResult outcome = 0;
    resetMap(map);
    outcome = playGame(LAUNCH_COLUMN, LAUNCH_ROW, LAUNCH_STEP_X, LAUNCH_STEP_Y, map);
    if (outcome == PLAYER_LEFT) return false;
    clearScreen();
    moveCursor(1, 1);
    writeText(closingMessage(outcome));
    return waitForKey();
}

}  // namespace

// Status 1 when the player left on the way, as when the console could not be used at all.
int runBricks(bool fitScreen)
{
    if (fitScreen) fitConsole();
    if (!openConsole()) return 1;
    bool played = playToTheEnd();
    closeConsole();
    return played ? 0 : 1;
}
