// The real bricks in a pseudo-terminal, held at each of its sleeps (by the
// frame-step shim), with the terminal it writes to emulated by libvterm; and
// the same game played in the fake console, to say what each sleep should show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pty_session.h"
#include "vterm_screen.h"

namespace stepped {

constexpr double STEP_SECONDS = 30;  // for anything the test waits for

// Keys typed while the game sleeps for the afterSleep-th time (1-based); it
// reads them one a frame from the next frame on.
struct Keys {
    int afterSleep;
    std::string bytes;
};

// What the player should see, as vt::Screen::text() shows an 80x25 terminal.
struct Expected {
    std::vector<std::string> frames;  // at each sleep, in order
    std::string closing;              // the closing screen with its prompt
};

// The game played in the fake console with the same keys. A picture that is
// lost and drawn again must come back as it was, so nothing else goes in.
Expected expectedGame(const std::vector<Keys> &keys);

// Text for an 80x25 screen as a larger terminal shows it: blanks right and below.
std::string onTerminalOf(const std::string &text, int columns, int rows);
// The column of the paddle's left end on an emulated screen; 0 when it is not there.
int paddleColumn(const vt::Screen &screen);

class Game {
public:
    Game();  // on an 80x25 terminal
    ~Game();
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    // Waits until bricks sleeps, then brings the screen up to date with
    // everything written before the sleep; false on time-out.
    bool waitForSleep(double seconds);
    // The sleep ends and the next frame begins.
    void goOn();
    // Types keys and returns once bricks can read them (not for keys that raise signals).
    bool type(const std::string &keys, double seconds);
    // Types the keys meant for this sleep; false when bricks cannot read them in time.
    bool typeKeysOf(int sleep, const std::vector<Keys> &keys);
    // Another program writes to the terminal; the screen shows it.
    void writeFromOutside(const std::string &bytes);
    // The terminal window and its emulation take a new size.
    void resize(int columns, int rows);
    // Brings the screen up to date with everything written so far.
    void catchUp();
    // Catches up until shown() holds; false on time-out or when bricks sleeps again.
    bool waitForScreen(const std::function<bool()> &shown, double seconds);
    // True when bricks has asked for more sleeps than the test has seen.
    bool sleepPending();
    // At the closing screen: a key ends bricks. A key typed before bricks
    // starts to wait is dropped, so it is typed again until bricks ends.
    // False when it does not end; status is waitpid's.
    bool endWithAKey(int &status);

private:
    struct Channel {
        Channel();
        ~Channel();
        std::vector<std::string> environment() const;
        int report[2] = {-1, -1};  // bricks writes a byte at each sleep
        int go[2] = {-1, -1};      // the test writes a byte to end it
    };
    Channel channel;  // made before the session, which passes it on

public:
    pty::Session session;
    vt::Screen screen;

private:
    bool readReport();
    int terminal = -1;  // the terminal's far side, opened as another program would
    size_t fed = 0;     // session.output up to here is on the screen
    bool reportWaiting = false;
};

}  // namespace stepped
