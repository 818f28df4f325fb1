// A terminal emulated by libvterm: fed the bytes a program wrote to its
// terminal, it tells what a real terminal would show.
#pragma once

#include <string>

struct VTerm;
struct VTermScreen;

namespace vt {

// The terminal's modes as the program last set them.
struct Modes {
    bool cursorVisible = true;
    bool alternateScreen = false;
};

class Screen {
public:
    explicit Screen(int columns = 80, int rows = 25);
    ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    void feed(const std::string &bytes);
    void resize(int columns, int rows);

    // Row y (1-based) in UTF-8, one character a cell: a wide character once
    // (its right half skipped), a blank cell as a space.
    std::string row(int y) const;
    // Every row from the top, each followed by a line feed.
    std::string text() const;
    // Whether the cell at (x, y) is drawn in the terminal's own colours with
    // no attribute: no reverse video, bold, underline or colour of an earlier program's.
    bool plainAt(int x, int y) const;
    int cursorRow() const;  // 1-based
    bool cursorVisible() const { return modes.cursorVisible; }
    bool alternateScreen() const { return modes.alternateScreen; }
    int columns() const { return width; }
    int rows() const { return height; }

private:
    VTerm *terminal;
    VTermScreen *screen;
    int width, height;
    Modes modes;
};

}  // namespace vt
