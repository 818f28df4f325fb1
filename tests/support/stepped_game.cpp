/*
 * Holds bricks at each sleep so that a test can compare the terminal with the same game played in
 * the fake console. Two pipes, named to the preloaded shim in its environment, carry the sleep
 * reports one way and the permission to go on the other. waitForSleep takes a report and calls
 * catchUp, which sends a marker through the terminal and feeds the emulated screen all output that
 * came before it. The terminal is opened at the first reported sleep, so typing, catching up and
 * writing from outside need a successful waitForSleep first.
 */
#include "stepped_game.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "bricks.h"
#include "fake_console.h"

namespace stepped {

namespace {

using Clock = std::chrono::steady_clock;

// Written to the terminal after a sleep is reported: once it comes out of the
// far end, so has everything bricks wrote before the sleep. Never shown.
const std::string MARKER = "\x1b_frame-step\x1b\\";
// The terminal's console writes this at the cursor when it waits for the closing key.
const char PROMPT[] = "Press any key to continue . . . ";
const char *const SHIM_ENVIRONMENT[] = {"LD_PRELOAD=" FRAME_STEP_SHIM_PATH,
                                        // gcc's AddressSanitizer refuses to start after a preloaded library
                                        "ASAN_OPTIONS=verify_asan_link_order=0"};

void writeOrThrow(int fd, const std::string &bytes)
{
    if (!pty::writeAll(fd, bytes)) throw std::runtime_error("could not write to the terminal");
}

// The terminal a running process writes to, opened by its name.
int openTerminalOf(pid_t process)
{
    char name[PATH_MAX] = {};
    std::string link = "/proc/" + std::to_string(process) + "/fd/1";
    // readlink adds no terminator; leaving the last byte of the zeroed buffer untouched supplies
    // one.
    if (readlink(link.c_str(), name, sizeof name - 1) <= 0) throw std::runtime_error("no terminal name");
    int fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string("cannot open ") + name);
    return fd;
}

// An 80x25 fake screen (CP949 bytes) as text in UTF-8.
std::string utf8Text(const std::string &fakeScreen)
{
    iconv_t toUtf8 = iconv_open("UTF-8", "CP949");
    if (toUtf8 == (iconv_t)-1)  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
        throw std::runtime_error("no CP949 conversion");
    std::string text;
    for (int y = 1; y <= 25; y++) {
        std::string row = fake::row(fakeScreen, y);
        // Room to spare: an 80-byte row holds at most 40 Hangul syllables of two bytes each, which
        // take 120 bytes in UTF-8.
        char converted[512];
        char *in = &row[0], *out = converted;
        size_t inLeft = row.size(), outLeft = sizeof converted;
        if (iconv(toUtf8, &in, &inLeft, &out, &outLeft) == (size_t)-1) {
            iconv_close(toUtf8);
            throw std::runtime_error("a fake screen row that is not CP949: " + row);
        }
        // iconv lowers outLeft by what it writes, so the difference is the length of the converted
        // text.
        text.append(converted, sizeof converted - outLeft);
        text += '\n';
    }
    iconv_close(toUtf8);
    return text;
}

}  // namespace

// Expects lines of 80 columns that each end in a newline, and at least 80 columns to fill. For 100
// columns and 30 rows, each line gains 20 blanks and five rows of 100 blanks follow.
std::string onTerminalOf(const std::string &text, int columns, int rows)
{
    std::string padded;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        padded += text.substr(start, end - start) + std::string((size_t)(columns - 80), ' ') + "\n";
    for (int y = 26; y <= rows; y++) padded += std::string((size_t)columns, ' ') + "\n";
    return padded;
}

int paddleColumn(const vt::Screen &screen)
{
    // find gives a byte offset, which matches the column only while everything left of the paddle
    // is one byte wide. An offset of 11 gives column 12.
    size_t at = screen.row(23).find('=');
    return at == std::string::npos ? 0 : (int)at + 1;
}

// The game runs inside the test process, on its global state, so the fake console is reset both
// before and after and the map is cleared by hand.
Expected expectedGame(const std::vector<Keys> &keys)
{
    fake::reset();
    // Called with the number of sleeps so far, it queues the keys meant for that sleep. It refers
    // to the caller's keys, so it is good only until this function returns.
    fake::console.onSleep = [&](int sleepsSoFar) {
        for (const Keys &k : keys)
            if (k.afterSleep == sleepsSoFar) fake::pushKeys(k.bytes);
    };
    std::memset(map, 0, sizeof map);  // as a new process has it
    runBricks();
    // Written where runBricks left the cursor, so that the closing screen includes the prompt.
    writeText(PROMPT);
    Expected expected;
    for (const std::string &frame : fake::console.frames) expected.frames.push_back(utf8Text(frame));
    expected.closing = utf8Text(fake::screenNow());
    fake::reset();
    return expected;
}

Game::Channel::Channel()
{
    if (pipe(report) != 0 || pipe(go) != 0) throw std::runtime_error("pipe failed");
    // bricks inherits the sleeper's ends only
    for (int fd : {report[0], go[1]}) fcntl(fd, F_SETFD, FD_CLOEXEC);
    // readReport polls this end; without O_NONBLOCK it would hang whenever no sleep has been
    // reported.
    fcntl(report[0], F_SETFL, fcntl(report[0], F_GETFL) | O_NONBLOCK);
}

Game::Channel::~Channel()
{
    // Ends that Game has already closed are marked -1 and skipped, since their numbers may belong
    // to other files by now.
    for (int fd : {report[0], report[1], go[0], go[1]})
        if (fd >= 0) close(fd);
}

std::vector<std::string> Game::Channel::environment() const
{
    std::vector<std::string> entries(std::begin(SHIM_ENVIRONMENT), std::end(SHIM_ENVIRONMENT));
    // The shim finds its ends by number, as an inherited descriptor keeps its number across exec.
    // With report {5, 6} and go {7, 8} the entry is "FRAME_STEP_FDS=6,7".
    entries.push_back("FRAME_STEP_FDS=" + std::to_string(report[1]) + "," + std::to_string(go[0]));
    return entries;
}

// The members are built in the order of their declaration, so the channel exists when the session
// takes its environment. The ends meant for bricks are closed here only after the session has been
// made.
Game::Game() : session(80, 25, channel.environment()), screen(80, 25)
{
    close(channel.report[1]);
    close(channel.go[0]);
    channel.report[1] = channel.go[0] = -1;
}

Game::~Game()
{
    if (terminal >= 0) close(terminal);
}

// A report that has been read is remembered until waitForSleep uses it up, so sleepPending can
// look without losing it.
bool Game::readReport()
{
    char byte;
    if (!reportWaiting && read(channel.report[0], &byte, 1) == 1) reportWaiting = true;
    return reportWaiting;
}

bool Game::waitForSleep(double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // Reads in short turns because the report comes through the pipe, not through the terminal
    // output that readUntil follows.
    while (!session.readUntil([this] { return readReport(); }, 0.05))
        if (Clock::now() > deadline) return false;
    reportWaiting = false;
    if (terminal < 0) terminal = openTerminalOf(session.game);
    catchUp();
    return true;
}

bool Game::sleepPending()
{
    return readReport();
}

void Game::goOn()
{
    writeOrThrow(channel.go[1], "g");
}

void Game::catchUp()
{
    writeOrThrow(terminal, MARKER);
    size_t at = std::string::npos;
    if (!session.readUntil([&] { return (at = session.output.find(MARKER, fed)) != std::string::npos; }, STEP_SECONDS))
        throw std::runtime_error("the terminal's output stopped");
    // With the marker cut out, later output moves down to its place. If fed was 100 and the marker
    // is found at 140, bytes 100 to 139 go to the screen and the next call starts at 140.
    session.output.erase(at, MARKER.size());
    screen.feed(session.output.substr(fed, at - fed));
    fed = at;
}

bool Game::waitForScreen(const std::function<bool()> &shown, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        catchUp();
        if (shown()) return true;
        // A sleeping bricks draws nothing until goOn, so waiting longer would be of no use. The
        // report stays pending for the next waitForSleep.
        if (sleepPending() || Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Game::type(const std::string &keys, double seconds)
{
    int before = 0, now = 0;
    // FIONREAD counts the input bytes not yet read. With one waiting and two typed, the loop waits
    // for three, so bricks must be asleep and not reading meanwhile.
    ioctl(terminal, FIONREAD, &before);
    session.type(keys);
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (ioctl(terminal, FIONREAD, &now) == 0 && now < before + (int)keys.size()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Game::typeKeysOf(int sleep, const std::vector<Keys> &keys)
{
    for (const Keys &k : keys)
        if (k.afterSleep == sleep && !type(k.bytes, STEP_SECONDS)) return false;
    return true;
}

void Game::writeFromOutside(const std::string &bytes)
{
    writeOrThrow(terminal, bytes);
    catchUp();
}

void Game::resize(int columns, int rows)
{
    // Both need the same size, or line wrapping and cursor moves would end up in different places
    // on the two.
    screen.resize(columns, rows);
    session.resize(columns, rows);
}

bool Game::endWithAKey(int &status)
{
    // Each try waits up to one second, so STEP_SECONDS is also the number of tries.
    for (int tries = 0; tries < STEP_SECONDS; tries++) {
        session.type("x");
        if (session.waitForStatus(status, 1)) return true;
    }
    return false;
}

}  // namespace stepped
