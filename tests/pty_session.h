// Runs the real bricks in a pseudo-terminal, the way a shell runs a job: an
// intermediate process leads the terminal's session, and bricks runs as its
// child in its own process group in the foreground, so Ctrl-Z really stops it.
// The test keeps the terminal's far side open to read its settings at any time.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pty {

// The environment bricks gets, whatever the caller's: TERM=xterm, a UTF-8 locale.
extern const char *const ENVIRONMENT[];

class Session {
public:
    // bricks started with the given environment, and from program when one is
    // given rather than the bricks just built.
    Session(int columns, int rows, const char *const *environment = ENVIRONMENT, const char *program = nullptr);
    // The bricks just built, with these NAME=value entries besides ENVIRONMENT.
    Session(int columns, int rows, const std::vector<std::string> &extraEnvironment);
    ~Session();  // whatever is still running is killed
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Reads the output until done() holds or the time is up; done() is asked again after each read.
    bool readUntil(const std::function<bool()> &done, double seconds);
    bool readUntilShown(const std::string &text, size_t from, double seconds);
    // Waits for bricks to stop or end; false on time-out. The status is waitpid's.
    bool waitForStatus(int &status, double seconds);

    void type(const std::string &bytes);
    void sendSignal(int signo);
    void resize(int columns, int rows);
    termios settings() const;  // the terminal's settings as bricks has left them
    // The settings the terminal had before bricks started.
    const termios &settingsBefore() const { return before; }

    std::string output;  // every byte bricks has written so far
    pid_t game = -1;

private:
    void start(int columns, int rows, const char *const *environment, const char *program);
    void readSome(int milliseconds);

    int master = -1, slave = -1;
    int reports = -1;  // the intermediate's pipe: bricks' pid, then each waitpid status
    pid_t leader = -1;
    std::string reportBytes;
    std::deque<int> statuses;
    termios before;
    bool ended = false;
};

// How often text occurs in output from position from on.
int countOf(const std::string &output, const std::string &text, size_t from = 0);

}  // namespace pty
