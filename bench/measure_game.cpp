/*
 * Plays the program as a child on a pseudo-terminal and acts as its keyboard and its screen: one
 * loop feeds the output to an emulated screen, types the scheduled keys and watches row 1 for the
 * closing message until the child exits. A traced game goes through the same loop with strace as
 * the child; once it has ended, the log is cut into groups of writes at the sleeps. Those groups
 * are then replayed on a fresh emulated screen to find the frames that changed nothing. Failures
 * to start, trace or finish a game end the whole process, so callers get no partial result.
 */
#include "measure_game.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pty_session.h"
#include "vterm_screen.h"

namespace measure {

namespace {

using Clock = std::chrono::steady_clock;

// The paddle starts at column 34 and runs to the right wall (column 68) in 34
// frames, then across to the left one in 67.
constexpr int TO_RIGHT_WALL = MAP_RIGHT - BAR_LENGTH + 1 - PADDLE_START_COLUMN;
constexpr int ACROSS = MAP_RIGHT - BAR_LENGTH + 1 - MAP_LEFT;
// Compared byte for byte with the emulated row, so it depends on the UTF-8 locale that
// childEnvironment sets.
const std::string CLOSING = "게임에서 ";  // both closing messages start so, on row 1
constexpr double KEY_EVERY = 0.3;
constexpr double TIME_OUT = 60;

// std::exit does not destroy the callers' locals or stop a child, so the time-out in playOneGame
// kills and reaps the game before it calls this.
[[noreturn]] void giveUp(const std::string &why)
{
    std::fprintf(stderr, "measure: %s\n", why.c_str());
    std::exit(1);
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The caller's environment with the locale and terminal the game is measured in.
std::vector<std::string> childEnvironment()
{
    // Inherited LC_ALL and TERM entries are left out before the new ones are added, so neither
    // name appears twice with two values.
    std::vector<std::string> entries;
    for (char **entry = environ; *entry; entry++)
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0 && std::strncmp(*entry, "TERM=", 5) != 0)
            entries.emplace_back(*entry);
    entries.emplace_back("LC_ALL=C.UTF-8");
    entries.emplace_back("TERM=xterm-256color");
    return entries;
}

// Starts argv on a new 80x25 terminal as its controlling terminal; the terminal's master side.
pid_t startOnTerminal(const std::vector<std::string> &argv, int &master)
{
    int slave = -1;
    if (!pty::openTerminal(master, slave, SCREEN_COLUMNS, SCREEN_ROWS)) giveUp("no pseudo-terminal");
    // args and envs point into argv and these strings, which must live until the exec. All of it
    // is built before the fork, leaving the child little but system calls.
    std::vector<std::string> environment = childEnvironment();
    std::vector<char *> args, envs;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    for (const std::string &e : environment) envs.push_back(const_cast<char *>(e.c_str()));
    args.push_back(nullptr);
    envs.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        // Only a session leader without a controlling terminal can take one, so setsid must come
        // before TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
        // If the slave already had one of the numbers 0 to 2, closing it would take away a
        // standard stream.
        if (slave > STDERR_FILENO) close(slave);
        execvpe(args[0], args.data(), envs.data());
        // _exit leaves the stdio buffers copied from the parent unflushed. playOneGame then
        // reports raw status 32512, which is 127 * 256.
        _exit(127);
    }
    // While the parent held the slave open, reads of the master would not fail after the game's
    // exit.
    close(slave);
    if (pid < 0) giveUp("fork failed");
    return pid;
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

// Hands out the current key, then moves on to the next wall. The times are 0.025 s for l at frame
// 1, 1.725 s for j at frame 35 and 5.075 s for l at frame 102. A moving schedule has no end; the
// closing message stops the typing.
bool KeySchedule::next(double &at, char &typed)
{
    if (!paddleMoving) return false;
    at = (frame - 0.5) * FRAME_SECONDS;
    typed = key;
    frame += frame == 1 ? TO_RIGHT_WALL : ACROSS;
    key = key == 'l' ? 'j' : 'l';
    return true;
}

GameTimes playOneGame(const std::vector<std::string> &argv, KeySchedule keys)
{
    vt::Screen screen(SCREEN_COLUMNS, SCREEN_ROWS);
    double keyAt = 0;
    char key = 0;
    bool keyLeft = keys.next(keyAt, key);
    // The clock starts before the terminal is opened and the child forked, so both count towards
    // the first drawing.
    auto start = Clock::now();
    int master = -1;
    pid_t pid = startOnTerminal(argv, master);
    double firstAt = -1, closingAt = -1, lastKey = 0;
    int status = 0;
    rusage usage = {};
    for (;;) {
        if (secondsSince(start) >= TIME_OUT) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(master);
            giveUp(argv[0] + " did not finish within 60 s");
        }
        // At most 50 ms, so that the child's exit and the time-out are noticed on a silent
        // terminal. A key due sooner shortens it: due at 1.735 s and now 1.720 s gives 15 ms. An
        // overdue key gives 0, as select rejects a negative time.
        double wait = 0.05;
        if (firstAt >= 0 && closingAt < 0 && keyLeft)
            wait = std::max(0.0, std::min(wait, firstAt + keyAt - secondsSince(start)));
        // select overwrites the set and may change the timeout, so both are made anew on each
        // pass.
        fd_set in;
        FD_ZERO(&in);
        FD_SET(master, &in);
        timeval timeout = {0, (suseconds_t)(wait * 1e6)};
        if (select(master + 1, &in, nullptr, nullptr, &timeout) > 0) {
            char bytes[65536];
            ssize_t n = read(master, bytes, sizeof bytes);  // fails once the game has gone
            if (n > 0) {
                if (firstAt < 0) firstAt = secondsSince(start);
                screen.feed(std::string(bytes, (size_t)n));
                // Looked for after each read, in the emulated screen and not in the raw bytes,
                // where cursor sequences or a split read could break the message up.
                if (closingAt < 0 && startsWith(screen.row(1), CLOSING)) closingAt = secondsSince(start);
            }
        }
        if (firstAt >= 0 && closingAt < 0 && keyLeft && secondsSince(start) >= firstAt + keyAt) {
            (void)!write(master, &key, 1);
            keyLeft = keys.next(keyAt, key);
        }
        // lastKey starts at 0, so when the message shows later than 0.3 s into the game the first
        // key goes out at once. More follow until the child exits, in case one was dropped.
        if (closingAt >= 0 && secondsSince(start) - lastKey > KEY_EVERY) {
            (void)!write(master, "x", 1);
            lastKey = secondsSince(start);
        }
        // wait4 reaps the child and gives its CPU use in the same call; with WNOHANG it returns 0
        // while the child still runs.
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
    }
    close(master);
    // Without this check the result would carry -1 as the time of the closing message.
    if (closingAt < 0) giveUp(argv[0] + " ended without its closing message (status " + std::to_string(status) + ")");
    auto seconds = [](timeval t) { return (double)t.tv_sec + (double)t.tv_usec / 1e6; };
    return {firstAt, closingAt, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

namespace {

// One line of strace's log: the call's name, its first argument when that is a
// number, its result, and the bytes of a write (strace -xx writes every one as \xHH).
struct TracedCall {
    std::string name, firstArgument, bytes;
    long result = 0;
    size_t resultAt = 0;  // where the " = result" starts
};

// Reads one log line into call; on false the fields may be half filled or left from an earlier
// line. Lines that do not start with a call's name and bracket, such as signals and exits, are
// refused, as are calls without a numeric result.
bool parseCall(const std::string &line, TracedCall &call)
{
    size_t at = 0;
    // Without a closing bracket, find gives npos and the sum wraps to 0, so the line is refused
    // below for lack of a name.
    if (line.compare(0, 5, "[pid ") == 0) at = line.find(']') + 1;
    while (at < line.size() && (std::isdigit((unsigned char)line[at]) || line[at] == ' ')) at++;
    size_t name = at;
    while (at < line.size() && (std::isalnum((unsigned char)line[at]) || line[at] == '_')) at++;
    if (at == name || at >= line.size() || line[at] != '(') return false;
    call.name = line.substr(name, at - name);
    size_t digits = ++at;
    while (at < line.size() && std::isdigit((unsigned char)line[at])) at++;
    call.firstArgument = line.substr(digits, at - digits);
    // The result follows the last '=' that a blank and a number follow.
    for (size_t eq = line.rfind('='); eq != std::string::npos; eq = eq ? line.rfind('=', eq - 1) : std::string::npos) {
        // The blank tells the result from fields such as fd=0. In "poll([{fd=0, events=POLLIN}],
        // 1, 0) = 1 ([{fd=0, revents=POLLIN}])" the search from the right passes over revents= and
        // fd=0 and stops at " = 1".
        size_t number = line.find_first_not_of(" \t", eq + 1);
        if (number == eq + 1 || number == std::string::npos) continue;
        size_t digit = line[number] == '-' ? number + 1 : number;
        if (digit >= line.size() || !std::isdigit((unsigned char)line[digit])) continue;
        call.result = std::strtol(line.c_str() + number, nullptr, 10);
        call.resultAt = eq;
        // Decoding starts after the first quote and takes four characters a byte, up to the
        // closing quote: "\x1b\x5b" gives two bytes. A call without a string leaves bytes empty.
        size_t quote = line.find('"');
        call.bytes.clear();
        for (size_t x = quote + 1; quote != std::string::npos && line.compare(x, 2, "\\x") == 0; x += 4)
            call.bytes += (char)std::strtol(line.substr(x + 2, 2).c_str(), nullptr, 16);
        return true;
    }
    return false;
}

// A sleep: nanosleep, or a poll that waits (the frame's key poll waits 0).
bool isSleep(const TracedCall &call, const std::string &line)
{
    if (call.name == "nanosleep" || call.name == "clock_nanosleep") return true;
    if (call.name == "poll") {  // poll(fds, count, milliseconds)
        // The timeout is the last argument, between the last comma and the bracket before the
        // result. 50 is a sleep; 0 is not, nor is -1, a wait without limit, so waiting for the
        // closing key opens no new group.
        size_t comma = line.rfind(',', line.rfind(')', call.resultAt));
        return comma != std::string::npos && std::atol(line.c_str() + comma + 1) > 0;
    }
    if (call.name != "ppoll") return false;
    // A time that differs from this text makes the call a sleep. A NULL timeout has no such text
    // and does not count.
    const std::string noTime = "{tv_sec=0, tv_nsec=0}";
    for (size_t at = line.find("{tv_sec="); at != std::string::npos; at = line.find("{tv_sec=", at + 1))
        if (line.compare(at, noTime.size(), noTime) != 0) return true;
    return false;
}

}  // namespace

Writes tracedWrites(const std::string &program, const KeySchedule &keys)
{
    // An array and not a pointer to a literal, since mkdtemp writes the directory's name over the
    // X's.
    char scratch[] = "/tmp/bricks-measure-XXXXXX";
    if (!mkdtemp(scratch)) giveUp("mkdtemp failed");
    std::string log = std::string(scratch) + "/strace.log";
    // -o keeps the log off the terminal, where it would mix with the game's picture, and the large
    // -s keeps long writes whole. The call returns after strace has exited, so the log is complete
    // when it is read.
    playOneGame({"strace", "-f", "-qq", "-xx", "-s", "1048576", "-o", log, "-e",
                 "trace=write,nanosleep,clock_nanosleep,poll,ppoll", program},
                keys);
    // Starts with one empty group for what is written before the first sleep.
    Writes writes(1);
    std::ifstream lines(log);
    TracedCall call;
    for (std::string line; std::getline(lines, line);) {
        if (!parseCall(line, call)) continue;
        // A write's result says how many bytes were taken, and just those are kept. A failed
        // write, with -1, adds an empty string, which still counts as a write.
        if (call.name == "write" && call.firstArgument == "1")
            writes.back().push_back(call.bytes.substr(0, (size_t)std::max(call.result, 0L)));
        else if (isSleep(call, line))
            writes.emplace_back();
    }
    std::filesystem::remove_all(scratch);
    return writes;
}

// Needs at least one group. The loop has the same bounds as the steady frames in scenarioRows, so
// element k - 1 of the result belongs to writes[k].
std::vector<bool> unchangedFrames(const Writes &writes)
{
    vt::Screen screen(SCREEN_COLUMNS, SCREEN_ROWS);
    for (const std::string &bytes : writes.front()) screen.feed(bytes);
    std::string before = screen.text();
    std::vector<bool> unchanged;
    for (size_t k = 1; k + 1 < writes.size(); k++) {
        for (const std::string &bytes : writes[k]) screen.feed(bytes);
        std::string after = screen.text();
        unchanged.push_back(after == before);
        // Each frame is compared with the one before it, not with the first drawing: a cell that
        // changes and then changes back makes two changed frames.
        before = after;
    }
    return unchanged;
}

}  // namespace measure
