// Runs the real bricks in a pseudo-terminal, the way a job-control shell runs
// a job: an intermediate process, the shell's stand-in, leads the terminal's
// session, and bricks runs as its child in its own process group, in the
// foreground or, as after &, in the background. When bricks stops, the
// stand-in takes the terminal back; its fg hands the terminal over and
// continues bricks, its bg only continues it. Or, with no shell: bricks leads
// the terminal's session itself, as when a terminal window runs it (xterm -e
// bricks), or leads a session of its own on a terminal that is not its
// controlling terminal (setsid bricks). The test keeps the terminal's far side
// open to read its settings at any time.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pty {

// The environment bricks gets, whatever the caller's: TERM=xterm and a UTF-8
// locale that this machine has.
extern const char *const ENVIRONMENT[];

// A new file or folder named stem-XXXXXX in the user's scratch folder
// (TMPDIR, or /tmp): the file's descriptor (-1 when none) and its path; the
// folder's path, empty when none.
int makeScratchFile(const std::string &stem, std::string &path);
std::string makeScratchFolder(const std::string &stem);

// Writes every byte, waiting while fd takes no more; false when it cannot.
bool writeAll(int fd, const std::string &bytes);

// A new pseudo-terminal of that size: its master side, and its slave side
// opened without becoming the caller's controlling terminal. False if none.
bool openTerminal(int &master, int &slave, int columns, int rows);
// The terminal on fd takes a new size; its foreground group is told.
void setSize(int fd, int columns, int rows);

class Session {
public:
    // As `bricks` or `bricks &` from a shell, as the terminal's only program, or
    // as `setsid bricks`; the last two have no shell for fg and bg.
    enum class Start { foreground, background, alone, detached };

    Session(int columns, int rows, Start start = Start::foreground);
    // bricks started with these signals ignored, as nohup leaves SIGHUP.
    Session(int columns, int rows, Start start, const std::vector<int> &ignoredSignals);
    // bricks started with the given environment, and from program when one is
    // given rather than the bricks just built.
    Session(int columns, int rows, const char *const *environment, const char *program = nullptr);
    // The bricks just built, with these NAME=value entries besides ENVIRONMENT.
    Session(int columns, int rows, const std::vector<std::string> &extraEnvironment);
    ~Session();  // whatever is still running is killed
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Reads the output until done() holds or the time is up; done() is asked again after each read.
    bool readUntil(const std::function<bool()> &done, double seconds);
    bool readUntilShown(const std::string &text, size_t from, double seconds);
    // Waits for bricks to stop or end; false on time-out. The status is waitpid's.
    // Once bricks has ended, everything it wrote has been read.
    bool waitForStatus(int &status, double seconds);

    void type(const std::string &bytes);
    void sendSignal(int signo);
    void resize(int columns, int rows);
    // The terminal's far side is closed, as when its window is closed or the
    // connection drops: the system hangs the terminal up. Nothing more is read.
    void hangUp();
    // The shell's fg: bricks gets the terminal and is continued. Its bg: bricks
    // is continued and the terminal stays the shell's.
    void fg();
    void bg();
    // Makes the terminal non-blocking (for bricks too, which shares it) and
    // fills its output with dots until it takes no more, as a reader that has
    // stopped reading leaves it.
    void fillOutput();
    // Fills the terminal's output from a second descriptor opened on it, until
    // it takes no more, as a reader that has stalled leaves it; bricks' own
    // descriptor stays blocking, so its next write waits. Nothing is read from
    // the terminal until the test reads again.
    void stallOutput();
    // Holds the terminal's output, as Scroll Lock holds a Linux console's:
    // nothing more goes out, and bricks' next write waits, until it is let go.
    void holdOutput();
    void letOutputGo();

    termios settings() const;  // the terminal's settings as bricks has left them
    // The settings the terminal had before bricks started.
    const termios &settingsBefore() const { return before; }

    std::string output;  // every byte bricks has written so far
    pid_t game = -1;

private:
    void launch(int columns, int rows, Start start, const char *const *environment, const char *program,
                const std::vector<int> &ignoredSignals = {});
    void launchAlone(Start start, const char *const *environment, const char *program,
                     const std::vector<int> &ignoredSignals);
    void watchAlone();
    void readSome(int milliseconds);
    void command(char what);

    int master = -1, slave = -1;
    int reports = -1;   // the stand-in's pipe: bricks' pid, then each waitpid status
    int commands = -1;  // to the stand-in: 'f' for fg, 'b' for bg
    pid_t leader = -1;
    std::string reportBytes;
    std::deque<int> statuses;
    termios before;
    bool ended = false;
    bool outputComplete = false;  // the stand-in's mark after bricks' last byte has been read
    bool alone = false;           // bricks leads a session: no stand-in, no pipes
    bool reaped = false;          // bricks, alone, has ended and been waited for here
};

// What bricks did when run straight from the test, without a session or a
// stand-in shell, on a new 80x25 terminal.
struct DirectRun {
    int status = -1;     // waitpid's
    bool ended = false;  // on its own, before the time was up; it is killed otherwise
    std::string said;    // standard error
    std::string shown;   // what reached the terminal
    termios settingsBefore = {}, settingsAfter = {};
};

// How program is started with these arguments after its name: the path to
// exec and its argument vector, ending in a null. Where the tests run on
// another processor, under the emulator they were built with (qemu-user,
// BRICKS_EMULATOR), that is the emulator with program after it; a script
// runs as it is, its interpreter being this machine's.
struct Command {
    const char *path;
    std::vector<const char *> argv;
};
Command commandFor(const char *program, const std::vector<const char *> &arguments = {});
// The command as one line of sh, its words quoted: for a script that starts bricks.
std::string shellWords(const Command &command);

// Runs program with these arguments after its name, the terminal as standard
// input and output where asked and /dev/null otherwise, a pipe as standard error.
DirectRun runDirect(const char *program, const std::vector<const char *> &arguments, const char *const *environment,
                    bool inputIsTerminal, bool outputIsTerminal, double seconds);

// How often text occurs in output from position from on.
int countOf(const std::string &output, const std::string &text, size_t from = 0);

}  // namespace pty
