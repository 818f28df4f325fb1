/*
 * Judges the real game by what reaches its terminal. Raw output is replayed on a fresh emulated
 * screen to see what a player would see, while terminal settings and wait statuses are compared
 * directly. The checks for an end take the status first and look at the terminal afterwards,
 * because only then are the last bytes and the settings final. The Linux helpers ask /proc
 * instead, so they take no output away from the session.
 */
#include "terminal_checks.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "vterm_screen.h"

namespace checks {

namespace {

// One blank, 76 bricks and three blanks fill the 80 columns, so the bricks end at column 77.
const std::string BRICK_ROW = " " + std::string(76, '#') + "   ";  // rows 2 to 4, bricks from column 2

}  // namespace

// The replay starts on an empty screen, so the output must contain the whole picture; a partial
// repaint does not pass.
bool fieldDrawn(const std::string &output)
{
    vt::Screen screen(80, 25);
    screen.feed(output);
    for (int y = 2; y <= 4; y++)
        if (screen.row(y) != BRICK_ROW) return false;
    // Only the label at the start of the line is compared; whatever follows it is free to change.
    return screen.row(25).compare(0, STATUS.size(), STATUS) == 0;
}

std::string tail(const std::string &output)
{
    std::string last = output.size() > 300 ? output.substr(output.size() - 300) : output;
    std::string shown;
    for (unsigned char c : last) shown += c == 0x1b ? std::string("\\e") : std::string(1, (char)c);
    return shown;
}

bool endsWith(const std::string &text, const std::string &end)
{
    // The size is compared first, as the subtraction would wrap around for a text shorter than its
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string screenAfter(const pty::Session &session, size_t from)
{
    vt::Screen screen(80, 25);
    // The position must not lie beyond the end of the output, or substr throws.
    screen.feed(session.output.substr(from));
    return screen.text();
}

bool showsABrick(const std::string &screen)
{
    return screen.find('#') != std::string::npos;
}

void waitForField(pty::Session &session, size_t from, double seconds)
{
    // A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
    // a fatal failure itself.
    ASSERT_TRUE(session.readUntil([&] { return fieldDrawn(session.output.substr(from)); }, seconds))
        << "the game did not draw its field within " << seconds << " s: " << tail(session.output);
}

void waitForStatusLine(pty::Session &session, size_t from)
{
    // Less strict than waitForField: the bricks need not be there yet.
    ASSERT_TRUE(session.readUntilShown(STATUS, from, START_SECONDS))
        << "the game never drew its status line: " << tail(session.output);
}

void expectSettingsBack(const pty::Session &session)
{
    termios before = session.settingsBefore(), now = session.settings();
    // These two hold the terminal to echo and canonical mode even if the settings taken before
    // lacked them, and they name the usual failure. The comparisons below cover the remaining
    // flags.
    EXPECT_TRUE(now.c_lflag & ECHO) << "echo is back";
    EXPECT_TRUE(now.c_lflag & ICANON) << "canonical mode is back";
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_cflag, before.c_cflag);
    EXPECT_EQ(std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc), 0) << "control characters are back";
}

void expectTerminalBack(const pty::Session &session)
{
    expectSettingsBack(session);
    EXPECT_TRUE(endsWith(session.output, SHOW_CURSOR_AND_LEAVE_ALTERNATE_SCREEN))
        << "the last bytes show the cursor and leave the alternate screen: " << tail(session.output);
}

// Only meaningful while bricks is running and has set up the terminal, since it looks at the
// settings of this moment.
void expectRawMode(const pty::Session &session)
{
    termios now = session.settings();
    EXPECT_FALSE(now.c_lflag & ECHO);
    EXPECT_FALSE(now.c_lflag & ICANON);
    EXPECT_FALSE(now.c_iflag & IXON) << "no flow control: Ctrl-S and Ctrl-Q are keys";
    EXPECT_FALSE(now.c_lflag & IEXTEN) << "Ctrl-O and Ctrl-V are keys";
    EXPECT_TRUE(now.c_lflag & ISIG) << "Ctrl-C and Ctrl-Z still reach the game";
}

int nextStatus(pty::Session &session)
{
    // A time-out is recorded as a failure, but the function still returns. The starting value 0
    // reads as a normal exit with status 0, so a caller that expects a stop or a signal fails as
    // well.
    int status = 0;
    EXPECT_TRUE(session.waitForStatus(status, END_SECONDS))
        << "bricks neither stopped nor ended: " << tail(session.output);
    return status;
}

void expectStopped(pty::Session &session, int signo)
{
    int status = nextStatus(session);
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    EXPECT_EQ(WSTOPSIG(status), signo) << strsignal(WSTOPSIG(status));
}

void expectExit(pty::Session &session, int code)
{
    int status = nextStatus(session);
    // WEXITSTATUS means something only after a normal exit, so any other status has to leave the
    // function here.
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), code);
    expectTerminalBack(session);
}

void expectEndedBy(pty::Session &session, int signo)
{
    int status = nextStatus(session);
    // bricks must really die of the signal: an exit with status 130 after Ctrl-C, as a shell would
    // report it, does not pass.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signo) << strsignal(WTERMSIG(status));
    expectTerminalBack(session);
}

void waitAWhile(pty::Session &session, double seconds)
{
    // The condition never holds, so the time limit is what ends the wait. Reading meanwhile keeps
    // the terminal's buffer from filling up and blocking bricks.
    session.readUntil([] { return false; }, seconds);
}

void endWithAKey(pty::Session &session)
{
    // The key is sent just once, so bricks must already be waiting for it.
    session.type("x");
    expectExit(session, 0);
}

#ifdef __linux__
bool holdsWithin(const std::function<bool()> &holds, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked at least once, even with a limit of zero.
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string procEntry(pid_t pid, const char *name)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::string text;
    std::getline(file, text);
    return text;
}

bool blockedInWrite(pid_t pid)
{
    // The entry begins with the number of the system call the process is blocked in. The added
    // space keeps a number such as 1 from matching 16.
    return procEntry(pid, "syscall").rfind(std::to_string(SYS_write) + " ", 0) == 0;
}

bool ended(pid_t pid)
{
    // The program's name stands in parentheses and may itself contain one, so the last ')' is the
    // one that ends it. The state letter follows: "42 (a) b) Z 1" is a zombie.
    std::string stat = procEntry(pid, "stat");
    size_t name = stat.rfind(')');
    return stat.empty() || (name != std::string::npos && stat.compare(name, 3, ") Z") == 0);
}
#endif

}  // namespace checks
