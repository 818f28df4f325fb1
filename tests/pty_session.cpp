/*
 * Runs bricks in a pseudo-terminal and lets a test type, resize, send signals and read what comes
 * out. Two forks are involved: a leader that plays the shell, and the game as its child. The
 * leader sends plain ints through a pipe, first the game's process id and then each wait status.
 * Session gathers terminal bytes and reports in readSome, which runs only while a caller waits, so
 * output and statuses grow only then.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace pty {

// Replaces the caller's environment, so results do not vary with the machine's locale or terminal.
// The closing null is what execve needs to find the end.
const char *const ENVIRONMENT[] = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
                                   nullptr};

namespace {

using Clock = std::chrono::steady_clock;

void writeInt(int fd, int value)
{
    while (write(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// In the game's process: its own group, in the terminal's foreground, the
// terminal as its standard streams, no core file, then bricks itself.
[[noreturn]] void becomeBricks(int slave, const char *const *environment, const char *program)
{
    // The leader makes the same call for the game after its fork. Whichever process runs first,
    // the group exists before it is needed.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
    tcsetpgrp(slave, getpid());
    // An ignored signal would stay ignored across execve, so the default is put back for bricks.
    signal(SIGTTOU, SIG_DFL);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    char *const argv[] = {const_cast<char *>("bricks"), nullptr};
    execve(program ? program : BRICKS_PATH, argv, const_cast<char *const *>(environment));
    // Reached only if execve failed. _exit skips the exit handlers and the buffered output copied
    // from the test process.
    _exit(127);
}

// In the intermediate process, which plays the shell: it leads the session,
// starts bricks and reports each change of its state until it has ended.
[[noreturn]] void leadSession(int master, int slave, int reports, const char *const *environment, const char *program)
{
    // Closed before the second fork, so neither the leader nor the game keeps the terminal's other
    // end open.
    close(master);
    // Only a session leader without a terminal can take one as its controlling terminal, so this
    // must come before TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    pid_t game = fork();
    if (game == 0) {
        close(reports);
        becomeBricks(slave, environment, program);
    }
    if (game < 0) _exit(1);
    setpgid(game, game);
    // Must be the first int sent: readSome takes the first as the process id and the rest as
    // statuses.
    writeInt(reports, game);
    for (;;) {
        int status = 0;
        // WUNTRACED reports stops as well as the end. After a stop the loop goes on waiting; being
        // continued is not reported.
        if (waitpid(game, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(1);
        }
        writeInt(reports, status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
    }
}

}  // namespace

Session::Session(int columns, int rows, const char *const *environment, const char *program)
{
    start(columns, rows, environment, program);
}

Session::Session(int columns, int rows, const std::vector<std::string> &extraEnvironment)
{
    // Leaves out the closing null, so the extra entries land before the new one.
    std::vector<const char *> environment(std::begin(ENVIRONMENT), std::end(ENVIRONMENT) - 1);
    for (const std::string &entry : extraEnvironment) environment.push_back(entry.c_str());
    environment.push_back(nullptr);
    start(columns, rows, environment.data(), nullptr);
}

void Session::start(int columns, int rows, const char *const *environment, const char *program)
{
    winsize size = {};
    size.ws_col = (unsigned short)columns;
    size.ws_row = (unsigned short)rows;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // Taken before the game starts, as the settings to compare with later.
    tcgetattr(slave, &before);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    leader = fork();
    if (leader < 0) throw std::runtime_error("fork failed");
    if (leader == 0) {
        close(pipeEnds[0]);
        leadSession(master, slave, pipeEnds[1], environment, program);
    }
    close(pipeEnds[1]);
    reports = pipeEnds[0];
    // readSome reads until nothing is left, which would block on the last read without O_NONBLOCK.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(reports, F_SETFL, fcntl(reports, F_GETFL) | O_NONBLOCK);
    if (!readUntil([this] { return game > 0; }, 10)) throw std::runtime_error("bricks did not start");
}

Session::~Session()
{
    // The minus sign kills the game's whole group. Once the end has been seen this is skipped, as
    // the number may have been given to another process.
    if (!ended && game > 0) kill(-game, SIGKILL);
    if (leader > 0) {
        kill(leader, SIGKILL);
        waitpid(leader, nullptr, 0);
    }
    for (int fd : {master, slave, reports})
        if (fd >= 0) close(fd);
}

void Session::readSome(int milliseconds)
{
    pollfd fds[2] = {{master, POLLIN, 0}, {reports, POLLIN, 0}};
    if (poll(fds, 2, milliseconds) <= 0) return;
    char bytes[4096];
    ssize_t n;
    while ((n = read(master, bytes, sizeof bytes)) > 0) output.append(bytes, (size_t)n);
    while ((n = read(reports, bytes, sizeof bytes)) > 0) reportBytes.append(bytes, (size_t)n);
    // Bytes short of a whole int stay in reportBytes until the next read.
    while (reportBytes.size() >= sizeof(int)) {
        int value;
        std::memcpy(&value, reportBytes.data(), sizeof value);
        reportBytes.erase(0, sizeof value);
        if (game <= 0)
            game = value;
        else
            statuses.push_back(value);
    }
}

bool Session::readUntil(const std::function<bool()> &done, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Tested before the time, so a condition that already holds succeeds even with zero
        // seconds.
        if (done()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        readSome((int)left);
    }
}

bool Session::readUntilShown(const std::string &text, size_t from, double seconds)
{
    return readUntil([&] { return output.find(text, from) != std::string::npos; }, seconds);
}

bool Session::waitForStatus(int &status, double seconds)
{
    // Each call takes one status, oldest first, so a stop followed by an end needs two calls.
    if (!readUntil([this] { return !statuses.empty(); }, seconds)) return false;
    status = statuses.front();
    statuses.pop_front();
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended = true;
        readSome(100);  // the last bytes, if they are still on their way
    }
    return true;
}

void Session::type(const std::string &bytes)
{
    // These bytes pass through the terminal's input handling like typed keys, so a control
    // character can become a signal if the settings allow it.
    if (write(master, bytes.data(), bytes.size()) != (ssize_t)bytes.size())
        throw std::runtime_error("could not type into the terminal");
}

void Session::sendSignal(int signo)
{
    kill(game, signo);
}

void Session::resize(int columns, int rows)
{
    winsize size = {};
    size.ws_col = (unsigned short)columns;
    size.ws_row = (unsigned short)rows;
    // When the size changes, the kernel sends SIGWINCH to the foreground group, which is the
    // game's.
    ioctl(master, TIOCSWINSZ, &size);
}

termios Session::settings() const
{
    termios now;
    tcgetattr(slave, &now);
    return now;
}

int countOf(const std::string &output, const std::string &text, size_t from)
{
    int count = 0;
    // Matches do not overlap: "aa" is counted twice in "aaaa". The text must not be empty, or the
    // search would never move on.
    for (size_t at = output.find(text, from); at != std::string::npos; at = output.find(text, at + text.size()))
        count++;
    return count;
}

}  // namespace pty
