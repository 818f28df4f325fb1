#include "pty_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace pty {

namespace {

using Clock = std::chrono::steady_clock;

// Written by the stand-in after bricks has ended: bricks' last byte is before it.
const std::string END_MARK = "\x1bP bricks has ended \x1b\\";
constexpr double LAST_BYTES_SECONDS = 10;

// The signals a shell ignores and sets back to their defaults for a job.
constexpr int SHELL_IGNORES[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};

int childEnded[2] = {-1, -1};  // in the stand-in: a byte for each SIGCHLD

void writeInt(int fd, int value)
{
    writeAll(fd, std::string(reinterpret_cast<const char *>(&value), sizeof value));
}

void closeOnExec(int fd)
{
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// In the game's process: its own group, in the foreground of the terminal
// when that is its controlling terminal and it is not started in the
// background, every signal at its default whatever the test was started with
// but those it is to start with ignored, the terminal as its standard
// streams, no core file, then bricks itself.
[[noreturn]] void becomeBricks(int slave, Session::Start start, const char *const *environment, const char *program,
                               const std::vector<int> &ignoredSignals)
{
    setpgid(0, 0);  // fails harmlessly for a session leader, already a group of its own
    if (start == Session::Start::foreground || start == Session::Start::alone)
        tcsetpgrp(slave, getpid());  // SIGTTOU is still ignored here, or it is the leader's own group
    for (int signo = 1; signo < NSIG; signo++) signal(signo, SIG_DFL);
    for (int signo : ignoredSignals) signal(signo, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    Command command = commandFor(program ? program : BRICKS_PATH);
    execve(command.path, const_cast<char *const *>(command.argv.data()), const_cast<char *const *>(environment));
    _exit(127);
}

void onChildChanged(int)
{
    int savedErrno = errno;
    char byte = 0;
    (void)!write(childEnded[1], &byte, 1);
    errno = savedErrno;
}

// Reports each change of bricks' state; when it has stopped, the shell takes
// the terminal back first. Once it has ended, marks the end of its output.
void reportChanges(pid_t game, int slave, int reports)
{
    for (;;) {
        int status = 0;
        pid_t changed = waitpid(game, &status, WNOHANG | WUNTRACED);
        if (changed < 0 && errno == EINTR) continue;
        if (changed < 0) _exit(1);
        if (changed == 0) return;
        if (WIFSTOPPED(status)) tcsetpgrp(slave, getpgrp());
        writeInt(reports, status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            writeAll(slave, END_MARK);
            _exit(0);
        }
    }
}

// In the intermediate process, which plays the shell: it leads the session,
// starts bricks, reports each change of its state until it has ended, and
// carries out fg and bg.
[[noreturn]] void leadSession(int master, int slave, int reports, int commands, Session::Start start,
                              const char *const *environment, const char *program,
                              const std::vector<int> &ignoredSignals)
{
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int signo : SHELL_IGNORES) signal(signo, SIG_IGN);
    if (pipe(childEnded) != 0) _exit(1);
    for (int fd : childEnded) {
        closeOnExec(fd);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    signal(SIGCHLD, onChildChanged);
    pid_t game = fork();
    if (game == 0) {
        close(reports);
        close(commands);
        becomeBricks(slave, start, environment, program, ignoredSignals);
    }
    if (game < 0) _exit(1);
    setpgid(game, game);
    if (start == Session::Start::foreground) tcsetpgrp(slave, game);
    writeInt(reports, game);
    for (;;) {
        reportChanges(game, slave, reports);
        fd_set in;
        FD_ZERO(&in);
        FD_SET(childEnded[0], &in);
        FD_SET(commands, &in);
        if (select(std::max(childEnded[0], commands) + 1, &in, nullptr, nullptr, nullptr) < 0) continue;
        char bytes[64];
        while (read(childEnded[0], bytes, sizeof bytes) > 0) {
        }
        if (!FD_ISSET(commands, &in)) continue;
        char what = 0;
        ssize_t n = read(commands, &what, 1);
        if (n == 0) {  // the test has gone
            kill(-game, SIGKILL);
            _exit(0);
        }
        if (n < 0) continue;
        if (what == 'f') tcsetpgrp(slave, game);
        kill(-game, SIGCONT);
    }
}

}  // namespace

Session::Session(int columns, int rows, Start start)
{
    launch(columns, rows, start, ENVIRONMENT, nullptr);
}

Session::Session(int columns, int rows, Start start, const std::vector<int> &ignoredSignals)
{
    launch(columns, rows, start, ENVIRONMENT, nullptr, ignoredSignals);
}

Session::Session(int columns, int rows, const char *const *environment, const char *program)
{
    launch(columns, rows, Start::foreground, environment, program);
}

Session::Session(int columns, int rows, const std::vector<std::string> &extraEnvironment)
{
    std::vector<const char *> environment;
    for (const char *const *entry = ENVIRONMENT; *entry; entry++) environment.push_back(*entry);
    for (const std::string &entry : extraEnvironment) environment.push_back(entry.c_str());
    environment.push_back(nullptr);
    launch(columns, rows, Start::foreground, environment.data(), nullptr);
}

void Session::launch(int columns, int rows, Start start, const char *const *environment, const char *program,
                     const std::vector<int> &ignoredSignals)
{
    if (!openTerminal(master, slave, columns, rows)) throw std::runtime_error("no pseudo-terminal");
    tcgetattr(slave, &before);
    if (start == Start::alone || start == Start::detached) {
        launchAlone(start, environment, program, ignoredSignals);
        return;
    }
    int reportEnds[2], commandEnds[2];
    if (pipe(reportEnds) != 0 || pipe(commandEnds) != 0) throw std::runtime_error("pipe failed");
    for (int fd : {master, reportEnds[0], commandEnds[1]}) closeOnExec(fd);
    leader = fork();
    if (leader < 0) throw std::runtime_error("fork failed");
    if (leader == 0) {
        close(reportEnds[0]);
        close(commandEnds[1]);
        leadSession(master, slave, reportEnds[1], commandEnds[0], start, environment, program, ignoredSignals);
    }
    close(reportEnds[1]);
    close(commandEnds[0]);
    reports = reportEnds[0];
    commands = commandEnds[1];
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(reports, F_SETFL, fcntl(reports, F_GETFL) | O_NONBLOCK);
    if (!readUntil([this] { return game > 0; }, 10)) throw std::runtime_error("bricks did not start");
}

// bricks leads a session, the terminal's or (detached) one without a
// controlling terminal; either way its group is orphaned, so the system stops
// it for no Ctrl-Z. Its changes are seen by waitpid here.
void Session::launchAlone(Start start, const char *const *environment, const char *program,
                          const std::vector<int> &ignoredSignals)
{
    closeOnExec(master);
    leader = fork();
    if (leader < 0) throw std::runtime_error("fork failed");
    if (leader == 0) {
        close(master);
        setsid();
        if (start == Start::alone) ioctl(slave, TIOCSCTTY, 0);
        becomeBricks(slave, start, environment, program, ignoredSignals);
    }
    alone = true;
    game = leader;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

Session::~Session()
{
    if (!ended && game > 0 && !reaped) kill(-game, SIGKILL);
    if (leader > 0 && !reaped) {
        kill(leader, SIGKILL);
        waitpid(leader, nullptr, 0);
    }
    for (int fd : {master, slave, reports, commands})
        if (fd >= 0) close(fd);
}

// Reads what has arrived, waiting at most that long for something; the
// stand-in's pipe is no longer watched once it has closed.
void Session::readSome(int milliseconds)
{
    if (alone) {
        watchAlone();
        milliseconds = std::min(milliseconds, 20);  // no pipe tells of its changes
    }
    fd_set in;
    FD_ZERO(&in);
    if (master >= 0) FD_SET(master, &in);
    if (reports >= 0) FD_SET(reports, &in);
    timeval wait = {milliseconds / 1000, (suseconds_t)(milliseconds % 1000) * 1000};
    if (select(std::max(master, reports) + 1, &in, nullptr, nullptr, &wait) <= 0) return;
    char bytes[4096];
    ssize_t n;
    size_t searchFrom = output.size() > END_MARK.size() ? output.size() - END_MARK.size() : 0;
    while (master >= 0 && (n = read(master, bytes, sizeof bytes)) > 0) output.append(bytes, (size_t)n);
    size_t mark = output.find(END_MARK, searchFrom);
    if (mark != std::string::npos) {
        output.erase(mark, END_MARK.size());
        outputComplete = true;
    }
    if (reports >= 0) {
        while ((n = read(reports, bytes, sizeof bytes)) > 0) reportBytes.append(bytes, (size_t)n);
        if (n == 0) {
            close(reports);
            reports = -1;
        }
    }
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

// When bricks leads the session itself: its stops and its end, as the
// stand-in reports them otherwise. Once it has ended, all it wrote is waiting.
void Session::watchAlone()
{
    int status = 0;
    while (!reaped && waitpid(game, &status, WNOHANG | WUNTRACED) == game) {
        statuses.push_back(status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            reaped = true;
            char bytes[4096];
            ssize_t n;
            while (master >= 0 && (n = read(master, bytes, sizeof bytes)) > 0) output.append(bytes, (size_t)n);
            outputComplete = true;
        }
    }
}

bool Session::readUntil(const std::function<bool()> &done, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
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
    if (!readUntil([this] { return !statuses.empty(); }, seconds)) return false;
    status = statuses.front();
    statuses.pop_front();
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended = true;
        readUntil([this] { return outputComplete; }, LAST_BYTES_SECONDS);
    }
    return true;
}

void Session::type(const std::string &bytes)
{
    if (write(master, bytes.data(), bytes.size()) != (ssize_t)bytes.size())
        throw std::runtime_error("could not type into the terminal");
}

void Session::sendSignal(int signo)
{
    kill(game, signo);
}

void Session::resize(int columns, int rows)
{
    setSize(slave, columns, rows);
}

void Session::hangUp()
{
    close(master);
    master = -1;
}

void Session::command(char what)
{
    if (write(commands, &what, 1) != 1) throw std::runtime_error("the shell's stand-in has gone");
}

void Session::fg()
{
    command('f');
}

void Session::bg()
{
    command('b');
}

// The system moves what was written on toward the reader in the background,
// which makes room again for a moment: full means no room for a while.
void Session::fillOutput()
{
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    const std::string dots(4096, '.');
    for (;;) {
        while (write(slave, dots.data(), dots.size()) > 0) {
        }
        fd_set out;
        FD_ZERO(&out);
        FD_SET(slave, &out);
        timeval wait = {0, 100000};  // a tenth of a second
        if (select(slave + 1, nullptr, &out, nullptr, &wait) <= 0) return;
    }
}

void Session::stallOutput()
{
    int other = open(ptsname(master), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (other < 0) throw std::runtime_error("the terminal could not be opened again");
    const std::string dots(256, '.');
    for (int full = 0; full < 10;) {  // full for a tenth of a second on end
        if (write(other, dots.data(), dots.size()) > 0) {
            full = 0;
        } else {
            full++;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    close(other);
}

void Session::holdOutput()
{
    tcflow(slave, TCOOFF);
}

void Session::letOutputGo()
{
    tcflow(slave, TCOON);
}

termios Session::settings() const
{
    termios now;
    tcgetattr(slave, &now);
    return now;
}

}  // namespace pty
