// The pseudo-terminals of the end-to-end tests, and bricks run straight on
// one: the pieces of pty_session.h that need no stand-in shell.
#include "pty_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <stdexcept>

namespace pty {

namespace {

// The first UTF-8 locale this machine has: C.UTF-8 where there is one (not on macOS).
std::string utf8Locale()
{
    // newlocale probes for a locale without changing the one this process uses. A name that exists
    // is still passed over unless its codeset is UTF-8.
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
        locale_t locale = newlocale(LC_CTYPE_MASK, name, (locale_t)0);
        if (locale == (locale_t)0) continue;
        std::string codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        if (codeset == "UTF-8" || codeset == "utf8") return name;
    }
    return "C.UTF-8";
}

// These three are initialised in the order they stand: LOCALE must come first, since the two
// settings copy its text.
const std::string LOCALE = utf8Locale();
const std::string LANG_SETTING = "LANG=" + LOCALE;
const std::string LC_ALL_SETTING = "LC_ALL=" + LOCALE;

#ifdef BRICKS_EMULATOR
// The emulator these tests run under, and its arguments before the program.
const char *const EMULATOR[] = {BRICKS_EMULATOR};
#endif

}  // namespace

// The pointers lead into the strings above, so those must stay unchanged for as long as a program
// is started with this environment. execve finds the end of the list by the closing nullptr.
const char *const ENVIRONMENT[] = {"TERM=xterm", LANG_SETTING.c_str(), LC_ALL_SETTING.c_str(), "PATH=/usr/bin:/bin",
                                   nullptr};

void setSize(int fd, int columns, int rows)
{
    winsize size = {};
    size.ws_col = (unsigned short)columns;
    size.ws_row = (unsigned short)rows;
    ioctl(fd, TIOCSWINSZ, &size);
}

namespace {

// stem-XXXXXX in the user's scratch folder, as mkstemp and mkdtemp take it.
std::vector<char> scratchPattern(const std::string &stem)
{
    // TMPDIR counts only when it is set and not empty; without it the stem "run" gives
    // "/tmp/run-XXXXXX".
    const char *folder = getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/" + stem + "-XXXXXX";
    // mkstemp and mkdtemp write the chosen name over the X's, so they need a writable buffer with
    // its own terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return name;
}

}  // namespace

int makeScratchFile(const std::string &stem, std::string &path)
{
    // The caller owns both the open descriptor and the file at path. On failure the descriptor is
    // -1, though path is still set.
    std::vector<char> name = scratchPattern(stem);
    int fd = mkstemp(name.data());
    path = name.data();
    return fd;
}

std::string makeScratchFolder(const std::string &stem)
{
    std::vector<char> name = scratchPattern(stem);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// Goes on until every byte is written, since one write may take only part of them. An interrupted
// write is simply repeated, and an empty string succeeds without a write.
bool writeAll(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A non-blocking descriptor with no room: select waits, with no time limit, until it can
        // be written to again.
        if (n < 0 && errno == EAGAIN) {
            fd_set out;
            FD_ZERO(&out);
            FD_SET(fd, &out);
            select(fd + 1, nullptr, &out, nullptr, nullptr);
            continue;
        }
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

// On success the caller owns both descriptors. On failure master is -1 again or still, and slave
// must not be used.
bool openTerminal(int &master, int &slave, int columns, int rows)
{
    // O_NOCTTY, here and for the slave, keeps the terminal from becoming the controlling terminal
    // of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    const char *name = nullptr;
    // The order matters: the slave can be opened only once access is granted and the lock is off,
    // and its name comes from the master.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr ||
        (slave = open(name, O_RDWR | O_NOCTTY)) < 0) {
        close(master);
        master = -1;
        return false;
    }
    setSize(slave, columns, rows);
    return true;
}

#ifdef BRICKS_EMULATOR
namespace {

// Whether the file starts as a script does: the system runs it by its
// interpreter, a program of this machine, with no emulator.
bool isScript(const char *path)
{
    char start[2] = {};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened or has fewer than two bytes does not count as a script.
    bool script = fd >= 0 && read(fd, start, sizeof start) == 2 && start[0] == '#' && start[1] == '!';
    if (fd >= 0) close(fd);
    return script;
}

}  // namespace
#endif

// The pointers in argv are borrowed, so program and the arguments must outlive the Command. Run
// directly, the argument "a" gives {"bricks", "a", nullptr}; under an emulator the list is the
// emulator's own words, the program, then "a".
Command commandFor(const char *program, const std::vector<const char *> &arguments)
{
    Command command = {program, {"bricks"}};
#ifdef BRICKS_EMULATOR
    if (!isScript(program)) {
        command = {EMULATOR[0], {std::begin(EMULATOR), std::end(EMULATOR)}};
        command.argv.push_back(program);
    }
#endif
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    command.argv.push_back(nullptr);
    return command;
}

std::string shellWords(const Command &command)
{
    std::string words = "'" + std::string(command.path) + "'";
    // Starts at 1 because the path already stands in for argv[0], and stops before the closing
    // nullptr. With path "/b" and argv {"bricks", "a", nullptr} the result is '/b' 'a'.
    for (size_t k = 1; k + 1 < command.argv.size(); k++) words += " '" + std::string(command.argv[k]) + "'";
    return words;
}

DirectRun runDirect(const char *program, const std::vector<const char *> &arguments, const char *const *environment,
                    bool inputIsTerminal, bool outputIsTerminal, double seconds)
{
    DirectRun run;
    int master, slave, errors[2];
    if (!openTerminal(master, slave, 80, 25)) throw std::runtime_error("no pseudo-terminal");
    if (pipe(errors) != 0) throw std::runtime_error("pipe failed");
    // Taken before the fork, so the program cannot have changed anything yet.
    tcgetattr(slave, &run.settingsBefore);
    Command command = commandFor(program, arguments);
    pid_t child = fork();
    if (child == 0) {
        // A session of its own leaves the child without a controlling terminal, so it cannot reach
        // the one the tests were started from.
        setsid();
        int nothing = open("/dev/null", O_RDWR);
        dup2(inputIsTerminal ? slave : nothing, STDIN_FILENO);
        dup2(outputIsTerminal ? slave : nothing, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        execve(command.path, const_cast<char *const *>(command.argv.data()), const_cast<char *const *>(environment));
        // Reached only when execve fails. _exit skips the exit handlers and the buffered output
        // that the child copied from the test process.
        _exit(127);
    }
    // While the test held this write end, the pipe would never report its end, and that end is how
    // the loop below learns that the program is done.
    close(errors[1]);
    char bytes[512];
    pollfd err = {errors[0], POLLIN, 0};
    ssize_t n = 1;
    // The time limit applies to each wait, so every piece of error output starts it afresh. n
    // begins at 1 only to enter the loop.
    while (n > 0 && poll(&err, 1, (int)(seconds * 1000)) > 0) {
        n = read(errors[0], bytes, sizeof bytes);
        if (n > 0) run.said.append(bytes, (size_t)n);
    }
    // Only a read of 0 bytes, the end of the pipe, counts as ended; after a time-out n is still
    // positive. The kill then makes sure waitpid returns.
    run.ended = n == 0;
    if (!run.ended) kill(child, SIGKILL);
    waitpid(child, &run.status, 0);
    // The slave is still open here, so a blocking read would hang once the output is used up; a
    // non-blocking one fails instead and ends the loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    while ((n = read(master, bytes, sizeof bytes)) > 0) run.shown.append(bytes, (size_t)n);
    tcgetattr(slave, &run.settingsAfter);
    for (int fd : {master, slave, errors[0]}) close(fd);
    return run;
}

// Counts matches that do not overlap: "aa" is found once in "aaa". The text must not be empty, or
// the search would not move forward.
int countOf(const std::string &output, const std::string &text, size_t from)
{
    int count = 0;
    for (size_t at = output.find(text, from); at != std::string::npos; at = output.find(text, at + text.size()))
        count++;
    return count;
}

}  // namespace pty
