#include <gtest/gtest.h>

#include <cstring>

#include "bricks.h"
#include "fake_console.h"

namespace {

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
    std::memset(map, 0, sizeof map);
    EXPECT_EQ(runBricks(), 0);
    EXPECT_EQ(fake::console.sleeps.size(), 151u);
    EXPECT_FALSE(fake::console.cursorVisible);
    EXPECT_EQ(fake::console.clears, 2);  // before the game and before the message
    EXPECT_EQ(fake::console.waitsForKey, 1);
    EXPECT_FALSE(fake::console.open) << "the console is put back";

    // The message stands alone on row 1 of a cleared screen.
    std::string screen = fake::screenNow();
    std::string shown = LOST.substr(0, LOST.size() - 1);
    EXPECT_EQ(fake::row(screen, 1), shown + std::string(80 - shown.size(), ' '));
    EXPECT_EQ(screen.substr(80), std::string(80 * 24, ' '));
}

}  // namespace
