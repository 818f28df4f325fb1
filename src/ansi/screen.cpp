// The screen record: the picture drawn, what the terminal shows, and the
// fewest bytes that turn the one into the other.
#include "screen.h"

#include "console.h"
#include "sequences.h"

#include <cstdio>
#include <cstring>

namespace screen {

namespace {

constexpr int COLUMNS = SCREEN_COLUMNS;
constexpr int ROWS = SCREEN_ROWS;

constexpr unsigned char RIGHT_HALF = 0;  // the second column of a two-column character
constexpr unsigned char NARROW = 1;
constexpr unsigned char WIDE = 2;
constexpr unsigned char UNKNOWN = 3;  // a terminal cell that may show anything

// One cell: a one-byte character, the lead and trail bytes of a CP949
// character of one or two columns, or the right half of a two-column one.
struct Cell {
    unsigned char width;
    bool pair;  // two bytes
    char bytes[2];
};

constexpr Cell BLANK = {NARROW, false, {' ', 0}};
constexpr Cell UNSURE = {UNKNOWN, false, {0, 0}};

// Index 0 is unused so that columns and rows count from 1, as on the screen.
Cell picture[ROWS + 1][COLUMNS + 2];
Cell shown[ROWS + 1][COLUMNS + 2];
bool drawnOn[ROWS + 1];  // the rows of the picture drawn on since the last update

Encoder encoder = nullptr;
int cursorX = 1, cursorY = 1;      // where the program writes next
int terminalX = 0, terminalY = 0;  // where the terminal's cursor stands; 0 when unknown
bool clearWanted = true;

bool sameCell(const Cell &a, const Cell &b)
{
    if (a.width != b.width || a.width == UNKNOWN) return false;
    if (a.width == RIGHT_HALF) return true;
    return a.pair == b.pair && a.bytes[0] == b.bytes[0] && (!a.pair || a.bytes[1] == b.bytes[1]);
}

void markAllDrawnOn()
{
    for (bool &row : drawnOn) row = true;
}

void blankAll(Cell (&cells)[ROWS + 1][COLUMNS + 2])
{
    for (auto &row : cells)
        for (Cell &cell : row) cell = BLANK;
}

// Stores a character in a row. Overwriting half of a two-column character
// leaves its other half as orphan: blank in the picture, and on the terminal
// whatever that terminal makes of it (most blank it, some keep a stale half).
void place(Cell *row, int x, const Cell &cell, const Cell &orphan)
{
    int last = cell.width == WIDE ? x + 1 : x;
    if (row[x].width == RIGHT_HALF && x > 1) row[x - 1] = orphan;
    if (row[last].width == WIDE && last < COLUMNS) row[last + 1] = orphan;
    row[x] = cell;
    if (cell.width == WIDE) row[x + 1] = Cell{RIGHT_HALF, false, {0, 0}};
}

bool isLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool isTrailByte(unsigned char c)
{
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// Draws one character at the cursor and moves the cursor past it; a character
// that does not fit wholly on the screen is left out.
void draw(const Cell &cell)
{
    int width = cell.width;
    bool fits = cursorY >= 1 && cursorY <= ROWS && cursorX >= 1 && cursorX + width - 1 <= COLUMNS;
    if (fits) {
        place(picture[cursorY], cursorX, cell, BLANK);
        drawnOn[cursorY] = true;
    }
    if (cursorX <= COLUMNS) cursorX += width;  // no further once past the edge, so it never overflows
}

// A control character would move the terminal's cursor behind the record's back.
char printable(char c)
{
    unsigned char u = (unsigned char)c;
    return u < 0x20 || u == 0x7F ? '?' : c;
}

// ---- Update --------------------------------------------------------------

char *sent = nullptr;  // the update being built
size_t sentLength = 0;

void append(const char *bytes, size_t length)
{
    std::memcpy(sent + sentLength, bytes, length);
    sentLength += length;
}

// A move by so many cells: nothing, one step, or a count.
size_t formatStep(char *sequence, int count, char forward, char back)
{
    if (count == 0) return 0;
    char direction = count > 0 ? forward : back;
    if (count < 0) count = -count;
    if (count == 1) return (size_t)std::snprintf(sequence, 16, "\x1b[%c", direction);
    return (size_t)std::snprintf(sequence, 16, "\x1b[%d%c", count, direction);
}

// The shorter of an absolute move and, where the cursor is known, a move
// relative to it (the ball mostly steps one row and a column or two).
size_t formatMove(char *sequence, int x, int y)
{
    size_t length;
    if (x == 1 && y == 1)
        length = (size_t)std::snprintf(sequence, 16, "\x1b[H");
    else if (x == 1)
        length = (size_t)std::snprintf(sequence, 16, "\x1b[%dH", y);
    else
        length = (size_t)std::snprintf(sequence, 16, "\x1b[%d;%dH", y, x);
    if (terminalX <= 0 || terminalY <= 0) return length;

    char relative[32];
    size_t relativeLength = formatStep(relative, y - terminalY, 'B', 'A');
    if (x == 1 && terminalX != 1)
        relative[relativeLength++] = '\r';
    else
        relativeLength += formatStep(relative + relativeLength, x - terminalX, 'C', 'D');
    if (relativeLength >= length) return length;
    std::memcpy(sequence, relative, relativeLength);
    return relativeLength;
}

// The unchanged one-byte cells between the terminal's cursor and x on its row,
// when writing them again is shorter than a cursor move.
bool refillGap(int x, int y, size_t moveLength)
{
    if (y != terminalY || terminalX <= 0 || x <= terminalX || (size_t)(x - terminalX) > moveLength) return false;
    for (int i = terminalX; i < x; i++) {
        const Cell &cell = picture[y][i];
        if (cell.width != NARROW || (unsigned char)cell.bytes[0] >= 0x80) return false;
    }
    for (int i = terminalX; i < x; i++) append(picture[y][i].bytes, 1);
    terminalX = x;
    return true;
}

void moveTerminalCursor(int x, int y)
{
    if (x == terminalX && y == terminalY) return;
    char sequence[32];
    size_t length = formatMove(sequence, x, y);
    if (refillGap(x, y, length)) return;
    append(sequence, length);
    terminalX = x;
    terminalY = y;
}

void sendCell(const Cell &cell)
{
    size_t length = cell.pair ? 2 : 1;
    if (cell.pair && encoder) {
        char encoded[16];
        int width;
        size_t n = encoder(cell.bytes, length, encoded, sizeof encoded, width);
        if (n > 0) {
            append(encoded, n);
            return;
        }
    }
    append(cell.bytes, length);
}

// The columns a CP949 pair takes on the terminal, asked of the encoder once
// for each pair after a reset.
unsigned char pairWidth[256][256];

unsigned char widthOfPair(unsigned char lead, unsigned char trail)
{
    unsigned char &width = pairWidth[lead][trail];
    if (width == 0) {
        char pair[2] = {(char)lead, (char)trail};
        char encoded[16];
        int columns = WIDE;
        if (encoder) encoder(pair, 2, encoded, sizeof encoded, columns);
        width = columns == NARROW ? NARROW : WIDE;
    }
    return width;
}

// Brings one cell of the terminal up to the picture, as the terminal itself
// would take the character.
void sendAt(int x, int y)
{
    const Cell &cell = picture[y][x];
    moveTerminalCursor(x, y);
    sendCell(cell);
    place(shown[y], x, cell, UNSURE);
    terminalX = x + cell.width;
    if (terminalX > COLUMNS) terminalX = 0;  // the cursor waits at the edge: unknown until moved
}

}  // namespace

void reset(Encoder encode)
{
    encoder = encode;
    std::memset(pairWidth, 0, sizeof pairWidth);
    blankAll(picture);
    blankAll(shown);
    cursorX = cursorY = 1;
    forget();
}

void moveTo(int x, int y)
{
    cursorX = x;
    cursorY = y;
}

void writeChar(char c)
{
    draw(Cell{NARROW, false, {printable(c), 0}});
}

void writeText(const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (*p == '\n') {
            moveTo(1, cursorY + 1);
        } else if (isLeadByte(*p) && isTrailByte(p[1])) {
            draw(Cell{widthOfPair(p[0], p[1]), true, {(char)p[0], (char)p[1]}});
            p++;
        } else {
            draw(Cell{NARROW, false, {*p >= 0x80 ? '?' : printable((char)*p), 0}});
        }
    }
}

void clear()
{
    blankAll(picture);
    clearWanted = true;
}

void forget()
{
    clearWanted = true;
    terminalX = terminalY = 0;
}

size_t update(char *out)
{
    sent = out;
    sentLength = 0;
    if (clearWanted) {
        append(sequence::HOME_AND_CLEAR, sizeof sequence::HOME_AND_CLEAR - 1);
        blankAll(shown);
        markAllDrawnOn();
        terminalX = terminalY = 1;
        clearWanted = false;
    }
    for (int y = 1; y <= ROWS; y++) {
        if (!drawnOn[y]) continue;  // the terminal already shows what the last update left there
        drawnOn[y] = false;
        for (int x = 1; x <= COLUMNS; x++) {
            if (sameCell(picture[y][x], shown[y][x])) continue;
            // A right half comes only with its character.
            if (picture[y][x].width == RIGHT_HALF) {
                if (x > 1) sendAt(x - 1, y);
            } else {
                sendAt(x, y);
            }
        }
    }
    return sentLength;
}

const char *pictureAt(int x, int y)
{
    static char bytes[3];
    std::memset(bytes, 0, sizeof bytes);
    if (x < 1 || x > COLUMNS || y < 1 || y > ROWS) return bytes;
    const Cell &cell = picture[y][x];
    if (cell.width != RIGHT_HALF) std::memcpy(bytes, cell.bytes, cell.pair ? 2 : 1);
    return bytes;
}

}  // namespace screen
