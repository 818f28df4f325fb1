// The key queue of the real consoles: keys read in the order typed, a run of
// keys that do the same to the game counted once, and no more than a few waiting.
#include <gtest/gtest.h>

#include <string>

#include "key_queue.h"

namespace {

// Every key that arrives, then every key the game would read, as text.
std::string readAfter(const std::string &arrived)
{
    keys::clear();
    for (char key : arrived) keys::arrive((unsigned char)key);
    std::string read;
    while (keys::waiting()) read += (char)keys::take();
    return read;
}

TEST(KeyQueueTest, WaitingKeysAreReadInOrderWithRunsOfOneEffectCountedOnceAndTheOldestDropped)
{
    struct Case {
        const char *name;
        std::string arrived;
        std::string read;
    };
    const Case CASES[] = {
        {"nothing", "", ""},
        {"one key", "l", "l"},
        {"keys of different effects keep their order", "ljx", "ljx"},
        {"a held key is one key", "llllllll", "l"},
        {"a held key, then another", "lllllj", "lj"},
        {"runs apart are kept apart", "llljjjlll", "ljl"},
        {"keys that all stop the paddle are one stop", "xyz.", "x"},
        {"a stop between moves is kept", "lxl", "lxl"},
        {"a flood keeps the newest four", "ljljljlx", "ljlx"},
        {"a flood of runs keeps the newest four runs", "lljjllxxjjll", "lxjl"},
    };
    for (const Case &c : CASES) EXPECT_EQ(readAfter(c.arrived), c.read) << c.name;
}

TEST(KeyQueueTest, AKeyReadBeforeTheNextArrivesIsNotARun)
{
    keys::clear();
    std::string read;
    for (int frame = 0; frame < 10; frame++) {
        keys::arrive('l');
        ASSERT_TRUE(keys::waiting());
        read += (char)keys::take();
        EXPECT_FALSE(keys::waiting());
    }
    EXPECT_EQ(read, std::string(10, 'l'));
}

TEST(KeyQueueTest, ClearDropsEveryWaitingKey)
{
    keys::clear();
    keys::arrive('a');
    keys::arrive('b');
    keys::clear();
    EXPECT_FALSE(keys::waiting());
    keys::arrive('c');
    EXPECT_EQ(keys::take(), 'c');
}

}  // namespace
