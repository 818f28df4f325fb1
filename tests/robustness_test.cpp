// Whole games with odd launch values and key streams, each checked after every
// frame: the grid is touched only inside its block, bricks and score agree,
// lives and score move only the right way, and the result matches them.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include "checked_game.h"
#include "fuzz_input.h"

namespace {

constexpr int FRAME_LIMIT = 2000;

// One character per frame: '.' no key, any other character is that key.
std::vector<int> script(const std::string &frames, int times = 1)
{
    std::vector<int> keys;
    for (int t = 0; t < times; t++)
        for (char c : frames) keys.push_back(c == '.' ? checked::NO_KEY : (unsigned char)c);
    return keys;
}

struct Case {
    const char *what;
    int startX, startY, stepX, stepY;
    std::vector<int> keys;
    char endsAs = 0;  // the result the game must reach before the frame limit, or 0 for none
};

void expectEveryRuleHolds(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": launch (" << c.startX << ", " << c.startY << ", " << c.stepX
                                        << ", " << c.stepY << ")");
        checked::Play play = {c.startX, c.startY, c.stepX, c.stepY, c.keys, FRAME_LIMIT};
        checked::Outcome outcome = checked::playChecked(play);
        EXPECT_EQ(outcome.broken, "");
        if (c.endsAs) {
            EXPECT_EQ(outcome.result, c.endsAs) << "0: still playing at the frame limit";
        }
    }
}

TEST(RobustnessTest, MainsLaunchWithAnyKeys)
{
    expectEveryRuleHolds({
        {"no key", 20, 10, 2, 1, {}},
        {"paddle to the left wall, opening the gap", 20, 10, 2, 1, script("j")},
        {"paddle to the right wall", 20, 10, 2, 1, script("l")},
        {"paddle back and forth", 20, 10, 2, 1, script("l..........j..........", 40)},
        {"every key byte in turn", 20, 10, 2, 1, script(std::string("\x01\x7f\x80\xff jlJL\x1b[A", 12), 100)},
    });
}

TEST(RobustnessTest, LaunchValuesThatSendTheBallOffTheField)
{
    expectEveryRuleHolds({
        {"steps over row 25", 20, 10, 1, 2, {}},
        {"steep and fast", 40, 5, 1, 4, script("j")},
        {"speed 3", 20, 10, 3, 1, script("l")},
        {"straight up", 40, 12, 0, -1, {}},
        {"up and left into the gap", 3, 20, -1, -1, script("j")},
        {"never moves", 40, 12, 0, 0, {}},
        {"on the status row", 40, 25, 2, 1, {}},
        // Found by the fuzzer: a ball relaunched on row 25 is drawn over the status line.
        {"on the status row, over its text", 2, 25, -1, 3, {}},
        {"on the status row, up and left", 4, 25, -4, -4, {}},
        {"below the grid", 40, 30, 2, 1, {}},
        {"above the grid", 40, -3, 1, 1, {}},
        {"beside the grid", 90, 10, -2, 1, {}},
        {"left of the grid", -5, 10, 2, 1, {}},
        {"in the right wall", 80, 3, -1, 1, {}},
        {"in the bricks", 30, 3, 2, -1, {}},
        {"among the bricks, soon won", 3, 2, -2, -1, {}},
        {"along a row of bricks, won", 4, 2, 1, 0, script("l")},
    });
}

TEST(RobustnessTest, ExtremeLaunchValues)
{
    expectEveryRuleHolds({
        {"largest start", INT_MAX, INT_MAX, 2, 1, {}},
        {"smallest start", INT_MIN, INT_MIN, 2, 1, {}},
        {"largest column", INT_MAX, 10, -1, 1, {}},
        {"smallest row", 40, INT_MIN, 1, 1, {}, 'l'},  // out of play at every relaunch
        {"largest steps", 20, 10, INT_MAX, INT_MAX, {}},
        {"smallest steps", 20, 10, INT_MIN, INT_MIN, {}},
        {"smallest step across", 20, 10, INT_MIN, 1, {}},
        {"smallest step down", 20, 10, 1, INT_MIN, {}},
        {"large speed, small slope", 20, 10, 1000000, 1, {}},
        {"where floats stop counting", 1 << 24, 10, 1, 0, {}},
    });
}

// The rule the robustness games check main's launch values against: the ball
// is drawn outside the grid only on its way out at the top left.
TEST(RobustnessTest, OnlyTheWayOutAtTheTopLeftIsDrawnOutsideTheGrid)
{
    struct Case {
        const char *what;
        checked::Cells flight;
        bool allowed;
    } cases[] = {
        {"first draw outside", {{-1, 1}}, true},
        {"second", {{-1, 1}, {-3, 0}}, true},
        {"third, the last", {{-1, 1}, {-3, 0}, {-5, 0}}, true},
        {"a step out of its stride", {{-2, 1}, {-4, 0}}, true},
        {"a fourth: a stray that never ends", {{-1, 1}, {-3, 0}, {-5, 0}, {-7, 0}}, false},
        {"a third a step out of its stride", {{-2, 1}, {-4, 0}, {-6, 0}}, false},
        {"far away", {{-40, 0}}, false},
        {"beside the right wall", {{81, 10}}, false},
        {"below the grid", {{20, 26}}, false},
        {"not from the corner", {{-3, 0}}, false},
        {"on row 1 again", {{-1, 1}, {-3, 1}}, false},
    };
    for (const Case &c : cases) EXPECT_EQ(checked::onATopLeftExit(c.flight), c.allowed) << c.what;
}

// Inputs the fuzzer found, kept in its corpus. Each plays main's launch values
// and steers the ball up the gap in the left wall and out through the top-left
// corner. The first four draw it three times outside the grid, at (-1, 1),
// (-3, 0) and (-5, 0), before its row is below 0 and it is lost; the last, a
// step out of its stride, twice, at (-2, 1) and (-4, 0).
TEST(RobustnessTest, FuzzerFindingsReplay)
{
    struct Finding {
        const char *name;
        int drawnOutside;
    } findings[] = {{"main-out-top-left-1", 3},
                    {"main-out-top-left-2", 3},
                    {"main-out-top-left-3", 3},
                    {"main-out-top-left-4", 3},
                    {"main-out-top-left-at-column-minus-2", 2}};
    for (const Finding &f : findings) {
        SCOPED_TRACE(f.name);
        std::ifstream file(std::string(BRICKS_FUZZ_CORPUS) + "/" + f.name, std::ios::binary);
        ASSERT_TRUE(file) << "cannot read it from " << BRICKS_FUZZ_CORPUS;
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        checked::Outcome outcome =
            checked::playChecked(checked::decodeFuzzInput((const uint8_t *)bytes.data(), bytes.size()));
        EXPECT_EQ(outcome.broken, "");
        EXPECT_EQ(outcome.longestStray, f.drawnOutside);
    }
}

}  // namespace
