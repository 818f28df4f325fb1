/*
 * Emulates a terminal with libvterm, so that tests can read a screen instead of escape sequences.
 * Bytes given to feed change the cells inside libvterm and, through a callback, the recorded
 * modes; the reading methods then query that state. Rows and columns count from 1 for callers and
 * from 0 in libvterm, so each query converts them.
 */
#include "vterm_screen.h"

#include <vterm.h>

#include <cstring>

namespace vt {

namespace {

// user is the Modes object that the Screen constructor registered. Returning 1 tells libvterm that
// the property was handled.
int onProperty(VTermProp prop, VTermValue *value, void *user)
{
    Modes &modes = *static_cast<Modes *>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) modes.cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) modes.alternateScreen = value->boolean != 0;
    return 1;
}

// Zeroed first, so that every callback not set here is null and libvterm skips it. libvterm keeps
// the pointer, so the table has to outlive every Screen.
const VTermScreenCallbacks CALLBACKS = [] {
    VTermScreenCallbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.settermprop = onProperty;
    return callbacks;
}();

void appendUtf8(std::string &text, uint32_t c)
{
    if (c < 0x80) {
        text += (char)c;
    } else if (c < 0x800) {
        text += (char)(0xC0 | (c >> 6));
        text += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+AC8C becomes EA B2 8C.
        text += (char)(0xE0 | (c >> 12));
        text += (char)(0x80 | ((c >> 6) & 0x3F));
        text += (char)(0x80 | (c & 0x3F));
    } else {
        text += (char)(0xF0 | (c >> 18));
        text += (char)(0x80 | ((c >> 12) & 0x3F));
        text += (char)(0x80 | ((c >> 6) & 0x3F));
        text += (char)(0x80 | (c & 0x3F));
    }
}

}  // namespace

Screen::Screen(int columns, int rows) : width(columns), height(rows)
{
    terminal = vterm_new(rows, columns);
    vterm_set_utf8(terminal, 1);
    screen = vterm_obtain_screen(terminal);
    // Registered before the reset, so that the properties the reset sets reach modes too.
    vterm_screen_set_callbacks(screen, &CALLBACKS, &modes);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
}

Screen::~Screen()
{
    // Frees the screen layer as well, which belongs to the terminal.
    vterm_free(terminal);
}

void Screen::feed(const std::string &bytes)
{
    vterm_input_write(terminal, bytes.data(), bytes.size());
}

void Screen::resize(int columns, int rows)
{
    width = columns;
    height = rows;
    vterm_set_size(terminal, rows, columns);
}

std::string Screen::row(int y) const
{
    std::string text;
    for (int x = 0; x < width;) {
        VTermScreenCell cell;
        VTermPos at = {y - 1, x};
        vterm_screen_get_cell(screen, at, &cell);
        // A cell never written to holds no character; it becomes a blank so that later columns
        // keep their places.
        if (cell.chars[0] == 0) text += ' ';
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; i++) appendUtf8(text, cell.chars[i]);
        // A wide character covers two cells, and stepping by its width skips the second. A row
        // with Hangul therefore has fewer characters than the screen has columns.
        x += cell.width > 1 ? cell.width : 1;
    }
    return text;
}

bool Screen::plainAt(int x, int y) const
{
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{y - 1, x - 1}, &cell);
    return !cell.attrs.reverse && !cell.attrs.bold && !cell.attrs.underline && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) &&
           VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

int Screen::cursorRow() const
{
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(terminal), &cursor);
    return cursor.row + 1;
}

std::string Screen::text() const
{
    std::string text;
    for (int y = 1; y <= height; y++) text += row(y) + "\n";
    return text;
}

}  // namespace vt
