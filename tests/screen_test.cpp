// The screen record: what each update sends, and that a real terminal
// emulation fed those bytes shows exactly the picture drawn.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "charset.h"
#include "screen.h"
#include "vterm_screen.h"

namespace {

constexpr char KOREAN_TITLE[] = "  \xBA\xAE\xB5\xB9\xB1\xFA\xB1\xE2 \xB0\xD4\xC0\xD3  ";  // "  벽돌깨기 게임  "

constexpr char BYEOK[] = "\xBA\xAE";  // 벽, two columns wide
// Two-byte characters one column wide: Greek capital alpha, a box-drawing
// line, Latin AE, a middle dot; and a fullwidth A, two columns wide.
constexpr char NARROW_PAIRS[] = "\xA5\xC1\xA6\xA1\xA8\xA1\xA1\xA4";  // "Α─Æ·"
constexpr char FULLWIDTH_A[] = "\xA3\xC1";                           // "Ａ"

// The terminal takes UTF-8.
screen::Encoder toUtf8()
{
    static bool ready = charset::use("UTF-8");
    EXPECT_TRUE(ready);
    return charset::encode;
}

std::string update()
{
    static char bytes[screen::MAX_UPDATE];
    return std::string(bytes, screen::update(bytes));
}

// Text written at (x, y) of a blank picture that the terminal already shows,
// and what the next update sends for it.
struct WriteCase {
    const char *name;
    int x, y;
    const char *text;
    const char *sent;
};

template <size_t N>
void expectSent(const WriteCase (&cases)[N])
{
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        screen::reset(toUtf8());
        update();
        screen::moveTo(c.x, c.y);
        screen::writeText(c.text);
        EXPECT_EQ(update(), c.sent);
    }
}

// A screen that the terminal already shows blank, with nothing waiting.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen::reset(toUtf8());
        EXPECT_EQ(update(), "\x1b[H\x1b[2J");
    }
};

TEST_F(ScreenTest, AnUnchangedPictureSendsNothing)
{
    screen::moveTo(10, 5);
    screen::writeText("abc");
    update();
    EXPECT_EQ(update(), "");
    screen::moveTo(10, 5);
    screen::writeText("abc");
    screen::moveTo(30, 7);
    screen::writeChar(' ');
    EXPECT_EQ(update(), "") << "the same characters again, and a blank over a blank";
}

TEST_F(ScreenTest, ChangedCellsSendOneMoveAndTheirBytes)
{
    const WriteCase cases[] = {
        {"one cell", 20, 10, "*", "\x1b[10;20H*"},
        {"a run needs no second move", 34, 23, "===", "\x1b[23;34H==="},
        {"column 1", 1, 25, "L", "\x1b[25HL"},
        {"where the cursor already stands", 1, 1, "x", "x"},
        {"the bottom-right cell", 80, 25, "#", "\x1b[25;80H#"},
    };
    expectSent(cases);
}

TEST_F(ScreenTest, TheCursorIsMovedOnlyWhereItIsNotAlready)
{
    screen::moveTo(5, 3);
    screen::writeChar('a');
    screen::moveTo(6, 3);
    screen::writeChar('b');
    screen::moveTo(12, 3);
    screen::writeChar('c');
    screen::moveTo(7, 4);
    screen::writeChar('d');
    EXPECT_EQ(update(), "\x1b[3;5Hab\x1b[5Cc\x1b[4;7Hd")
        << "the neighbour follows on, a gap on the same row is stepped over";

    screen::moveTo(20, 8);
    screen::writeText("x y");  // the unchanged blank between is cheaper to send again than a move
    EXPECT_EQ(update(), "\x1b[8;20Hx y");

    screen::moveTo(20, 10);
    screen::writeChar('*');
    update();
    screen::moveTo(20, 10);
    screen::writeChar(' ');
    screen::moveTo(22, 11);
    screen::writeChar('*');
    EXPECT_EQ(update(), "\x1b[D \x1b[B\x1b[C*") << "the ball's next cell is a short step away";
    screen::moveTo(1, 12);
    screen::writeChar('L');
    EXPECT_EQ(update(), "\x1b[B\rL");
}

TEST_F(ScreenTest, TheKoreanTitleGoesOutOnceAndNotAgain)
{
    screen::moveTo(1, 1);
    screen::writeText(KOREAN_TITLE);
    EXPECT_EQ(update(), "  벽돌깨기 게임") << "the blanks before it are shorter than a move";
    for (int frame = 0; frame < 3; frame++) {
        screen::moveTo(1, 1);
        screen::writeText(KOREAN_TITLE);
        EXPECT_EQ(update(), "");
    }
    EXPECT_STREQ(screen::pictureAt(3, 1), BYEOK);
    EXPECT_STREQ(screen::pictureAt(4, 1), "") << "the right half of a two-column character";
}

TEST_F(ScreenTest, ATwoByteCharacterOfOneColumnTakesOneColumn)
{
    screen::moveTo(10, 5);
    screen::writeText("\xA5\xC1x");  // "Αx"
    EXPECT_EQ(update(), "\x1b[5;10HΑx");
    EXPECT_STREQ(screen::pictureAt(10, 5), "\xA5\xC1");
    EXPECT_STREQ(screen::pictureAt(11, 5), "x") << "the next character stands in the next column";
}

// A lead byte (0x81 to 0xFE) and a trail byte (letters, or 0x81 to 0xFE) make
// one character of one or two columns, Hangul or not; any other byte beyond
// ASCII is a '?' of its own column, and the byte after it is read afresh.
TEST_F(ScreenTest, OnlyALeadAndATrailByteMakeOneCharacter)
{
    struct Case {
        const char *name, *text, *sent;
        int xAt;  // the column of the x that follows
    } cases[] = {
        {"the lowest lead and trail bytes", "\x81\x41x", "갂x", 12},
        {"the last capital letter as the trail", "\x81\x5Ax", "갴x", 12},
        {"small letters as the trail", "\x81\x61\x81\x7Ax", "갵걕x", 14},
        {"the ideographic space, two columns and not Hangul", "\xA1\xA1x", "\u3000x", 12},
        {"the highest bytes, a pair no character set has", "\xFE\xFEx", "??x", 12},
        {"a lead byte before a byte no pair ends with", "\xB0!x", "?!x", 12},
        {"a lead byte before the byte after the capitals", "\x81[x", "?[x", 12},
        {"a byte below the lead bytes", "\x80\x41x", "?Ax", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen::reset(toUtf8());
        update();
        screen::moveTo(10, 5);
        screen::writeText(c.text);
        EXPECT_EQ(update(), std::string("\x1b[5;10H") + c.sent);
        EXPECT_STREQ(screen::pictureAt(c.xAt, 5), "x");
    }
}

// What each character set is sent for a CP949 character, and the columns it takes.
TEST(CharsetTest, EachCharacterGoesOutAsTheCharacterSetShowsItWithItsWidth)
{
    struct Case {
        const char *charset, *character, *sent;
        int width;
    };
    const Case CASES[] = {
        {"UTF-8", BYEOK, "벽", 2},
        {"UTF-8", "\xA5\xC1", "Α", 1},
        {"UTF-8", FULLWIDTH_A, "Ａ", 2},
        // Two columns: the ideographic space, an extended syllable (outside KS X
        // 1001), a compatibility hanja, a fullwidth sign.
        {"UTF-8", "\xA1\xA1", "\u3000", 2},
        {"UTF-8", "\x81\x41", "갂", 2},
        {"UTF-8", "\xCB\xD0", "\uF900", 2},
        {"UTF-8", "\xA1\xCB", "\uFFE0", 2},
        {"EUC-KR", BYEOK, BYEOK, 2},
        {"ISO-8859-1", BYEOK, "??", 2},
        {"ISO-8859-1", "\xA5\xC1", "?", 1},
        {"ISO-8859-1", "\xA8\xA1", "\xC6", 1},  // Æ is in Latin-1
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.sent);
        ASSERT_TRUE(charset::use(c.charset));
        char out[16];
        int width = 0;
        size_t length = charset::encode(c.character, 2, out, sizeof out, width);
        EXPECT_EQ(std::string(out, length), c.sent);
        EXPECT_EQ(width, c.width);
    }
    ASSERT_TRUE(charset::use("ISO-8859-1"));
    EXPECT_FALSE(charset::showsHangul());
    ASSERT_TRUE(charset::use("EUC-KR"));
    EXPECT_TRUE(charset::showsHangul());
    EXPECT_TRUE(charset::use("UTF-8"));
}

TEST_F(ScreenTest, ANarrowCharacterOverHalfOfAWideOneBlanksTheOtherHalf)
{
    for (int half : {0, 1}) {
        SCOPED_TRACE(half ? "over the right half" : "over the left half");
        screen::reset(toUtf8());
        update();
        screen::moveTo(10, 2);
        screen::writeText(BYEOK);
        update();
        screen::moveTo(10 + half, 2);
        screen::writeChar('x');
        EXPECT_STREQ(screen::pictureAt(10 + half, 2), "x");
        EXPECT_STREQ(screen::pictureAt(11 - half, 2), " ");
        // The orphaned half is sent blank too: not every terminal blanks it itself.
        EXPECT_EQ(update(), half ? "\x1b[2D x" : "\x1b[2Dx ");
    }
}

TEST_F(ScreenTest, WritesOutsideTheScreenAreDropped)
{
    const WriteCase cases[] = {
        {"row 0", 5, 0, "*", ""},
        {"row 26", 5, 26, "*", ""},
        {"column 0", 0, 5, "*", ""},
        {"column 81", 81, 5, "*", ""},
        {"far away", -1000000, 1000000, "*", ""},
        {"a text across the left edge", -1, 4, "abcd", "\x1b[4Hcd"},
        {"a text across the right edge", 78, 4, "abcd", "\x1b[4;78Habc"},
        {"a wide character that does not fit", 80, 6, BYEOK, ""},
        {"a line feed below the last row", 1, 25, "a\nb", "\x1b[25Ha"},
    };
    expectSent(cases);
}

TEST_F(ScreenTest, AClearFollowedByAPictureSendsTheClearAndTheNonBlankCells)
{
    screen::moveTo(1, 12);
    screen::writeText("old text");
    update();
    screen::clear();
    screen::moveTo(3, 1);
    screen::writeText("new");
    EXPECT_EQ(update(), "\x1b[H\x1b[2J  new");
}

TEST_F(ScreenTest, ARepaintSendsEverything)
{
    screen::moveTo(2, 2);
    screen::writeText("##");
    screen::moveTo(20, 10);
    screen::writeChar('*');
    screen::moveTo(1, 1);
    screen::writeText(BYEOK);
    const std::string first = update();
    screen::forget();
    EXPECT_EQ(update(), "\x1b[H\x1b[2J벽\x1b[2;2H##\x1b[10;20H*");
    EXPECT_EQ(update(), "") << first;
}

// ---- Against a terminal emulation -------------------------------------------

std::string pictureRow(int y)
{
    std::string text;
    for (int x = 1; x <= 80; x++) {
        const char *cell = screen::pictureAt(x, y);
        if (!*cell) continue;
        char utf8[8];
        int width;
        size_t n = (unsigned char)cell[0] < 0x80 ? 0 : charset::encode(cell, 2, utf8, sizeof utf8, width);
        text += n ? std::string(utf8, n) : std::string(cell);
    }
    return text;
}

// Random drawing of the game's own kinds, updated now and then: after every
// update the terminal shows exactly the picture, wide characters included.
TEST(ScreenEmulationTest, AfterEveryUpdateTheTerminalShowsThePicture)
{
    const char *pieces[] = {"*",
                            " ",
                            "#",
                            "=============",
                            "             ",
                            KOREAN_TITLE,
                            BYEOK,
                            NARROW_PAIRS,
                            FULLWIDTH_A,
                            "\xA5\xC1\xBA\xAE#",
                            "LifePoint = 5    Score = 0",
                            "ab\ncd"};
    std::mt19937 random(2026);
    vt::Screen terminal;
    screen::reset(toUtf8());
    for (int step = 0; step < 4000; step++) {
        int choice = (int)(random() % 100);
        if (choice == 0) {
            screen::clear();
        } else if (choice == 1) {
            screen::forget();
        } else {
            screen::moveTo((int)(random() % 84) - 1, (int)(random() % 28) - 1);
            screen::writeText(pieces[random() % (sizeof pieces / sizeof *pieces)]);
        }
        if (random() % 8 != 0) continue;
        terminal.feed(update());
        for (int y = 1; y <= 25; y++) ASSERT_EQ(terminal.row(y), pictureRow(y)) << "row " << y << ", step " << step;
    }
}

}  // namespace
