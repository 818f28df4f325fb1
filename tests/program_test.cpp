/*
 * Checks what surrounds the game: the closing message, a whole run from start to restored console,
 * and the answer to each command line. Whole runs go through runBricks on the fake console, which
 * records what happened for the checks afterwards. Command lines go through answerTo, which gives
 * answerArguments two temporary files as its streams and reads them back as text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bricks.h"
#include "fake_console.h"

namespace {

// Kept as raw bytes, so the comparison does not depend on the encoding of the source. Both
// messages end in a line feed.
const std::string WON = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD\x20\xBD\xC2\xB8\xAE\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9\x0A";
const std::string LOST = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD\x20\xC6\xD0\xB9\xE8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9\x0A";

TEST(ClosingMessageTest, OnlyAWonGameShowsTheWonMessage)
{
    struct Case {
        GameResult outcome;
        const std::string &message;
    } cases[] = {{'w', WON}, {'l', LOST}, {0, LOST}, {'W', LOST}, {'x', LOST}};
    for (const Case &c : cases) EXPECT_EQ(closingMessage(c.outcome), c.message) << "outcome " << (int)c.outcome;
}

TEST(ProgramTest, AGameWithNoKeyEndsOnTheLostMessageAndAWait)
{
    fake::reset();
    // The map outlives a test, and resetMap leaves some cells as they were, (5, 24) for one.
    // Zeroing it keeps an earlier game out of this one.
    std::memset(map, 0, sizeof map);
    EXPECT_EQ(runBricks(), 0);
    // The same count as the game without keys in tests/game_test.cpp: five lives lost 30 frames
    // apart, the last on frame 150, with frame 0 counted too.
    EXPECT_EQ(fake::console.sleeps.size(), 151u);
    EXPECT_FALSE(fake::console.cursorVisible);
    EXPECT_EQ(fake::console.clears, 2);  // before the game and before the message
    EXPECT_EQ(fake::console.waitsForKey, 1);
    EXPECT_FALSE(fake::console.open) << "the console is put back";

    // The message stands alone on row 1 of a cleared screen.
    std::string screen = fake::screenNow();
    // The closing line feed moves the cursor and leaves no character on the screen, so it is cut
    // off before comparing.
    std::string shown = LOST.substr(0, LOST.size() - 1);
    EXPECT_EQ(fake::row(screen, 1), shown + std::string(80 - shown.size(), ' '));
    EXPECT_EQ(screen.substr(80), std::string(size_t{80} * 24, ' '));
}

// What answerArguments wrote on standard output and error, and returned.
struct Answer {
    int status;
    std::string out, err;
};

std::string readBack(std::FILE *file)
{
    std::string text;
    // The position is at the end after writing, and C requires a reposition between writing and
    // reading the same stream.
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += (char)c;
    // Closing also deletes the temporary file, so each file can be read back once.
    std::fclose(file);
    return text;
}

Answer answerTo(const std::vector<const char *> &words)
{
    std::vector<const char *> argv = {"bricks"};
    argv.insert(argv.end(), words.begin(), words.end());
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    if (!out || !err) throw std::runtime_error("tmpfile failed");
    int status = answerArguments((int)argv.size(), argv.data(), out, err);
    return {status, readBack(out), readBack(err)};
}

std::string refusal(const std::string &word)
{
    return "bricks: unknown argument '" + word + "'\nTry 'bricks --help'.\n";
}

// The usage: what the game is, the part of the paddle that catches, its keys,
// its exit statuses, the manual page; every line fits the 80 columns of the
// screen.
void expectUsage(const std::string &text)
{
    EXPECT_EQ(text.rfind("Usage: bricks ", 0), 0u) << text;
    for (const char *part : {" j ", " l ", "left eight columns", "Ctrl-C", "--fit", "Exit status: 0", " 1 ", " 2 "})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    // Checked first because with a shorter text size() - 16 would wrap round and substr would
    // throw.
    EXPECT_GE(text.size(), 16u);
    EXPECT_EQ(text.substr(text.size() - 16), "\nSee bricks(6).\n");
    size_t start = 0;
    // The line feed is not counted, so a line of exactly 80 characters passes.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
}

// --fit asks the console for the game's size before it is opened; a plain
// start never does.
TEST(ProgramTest, OnlyAFittedStartAsksTheConsoleForTheGamesSize)
{
    for (bool fitted : {false, true}) {
        fake::reset();
        std::memset(map, 0, sizeof map);
        EXPECT_EQ(runBricks(fitted), 0);
        EXPECT_EQ(fake::console.fitAsked, fitted) << (fitted ? "--fit" : "no argument");
    }
}

TEST(ArgumentsTest, EachCommandLineGetsItsAnswerOnItsStreamAndItsStatus)
{
    // A marker in the table, not the expected text: such cases are checked by expectUsage instead
    // of by equality.
    const std::string USAGE = "(the usage)";
    // An option is accepted only as the sole word. Otherwise the refusal names the first word that
    // does not fit: "--version -h x" blames -h, since --version was fine in first place, while
    // "extra --help" blames extra.
    struct Case {
        std::vector<const char *> words;
        int status;
        std::string out, err;
    } cases[] = {
        {{}, PLAY_GAME, "", ""},
        {{"--help"}, 0, USAGE, ""},
        {{"-h"}, 0, USAGE, ""},
        {{"--version"}, 0, "bricks " BRICKS_VERSION "\n", ""},
        {{"--fit"}, PLAY_FITTED, "", ""},
        {{"--fit", "--fit"}, 2, "", refusal("--fit")},
        {{"--fit", "--help"}, 2, "", refusal("--help")},
        {{"--play"}, 2, "", refusal("--play")},
        {{"help"}, 2, "", refusal("help")},
        {{"-v"}, 2, "", refusal("-v")},
        {{"--help=all"}, 2, "", refusal("--help=all")},
        {{""}, 2, "", refusal("")},
        {{"--help", "me"}, 2, "", refusal("me")},
        {{"--help", "--version"}, 2, "", refusal("--version")},
        {{"--version", "-h", "x"}, 2, "", refusal("-h")},
        {{"extra", "--help"}, 2, "", refusal("extra")},
    };
    for (const Case &c : cases) {
        std::string line;
        // The quotes keep an empty word visible in the trace, as ''.
        for (const char *word : c.words) line += std::string(" '") + word + "'";
        SCOPED_TRACE("bricks" + line);
        Answer answer = answerTo(c.words);
        EXPECT_EQ(answer.status, c.status);
        if (c.out == USAGE)
            expectUsage(answer.out);
        else
            EXPECT_EQ(answer.out, c.out);
        EXPECT_EQ(answer.err, c.err);
    }
}

}  // namespace
