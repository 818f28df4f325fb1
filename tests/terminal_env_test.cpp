// The real bricks in a real pseudo-terminal under the environments people have:
// the C and POSIX locales still show the Korean texts, a Korean legacy locale
// gets its own bytes, a dumb terminal and a bad argument are refused before the
// terminal is touched. BRICKS_PROGRAM, when set, names the bricks to try instead
// of the one just built (scripts/check-packages gives the unpacked .deb's).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_session.h"
#include "terminal_checks.h"

namespace {

using namespace checks;

const std::string TITLE_IN_UTF8 = "벽돌깨기 게임";
const std::string TITLE_IN_CP949 = "\xBA\xAE\xB5\xB9\xB1\xFA\xB1\xE2 \xB0\xD4\xC0\xD3";
const std::string LOST_IN_CP949 = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD \xC6\xD0\xB9\xE8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9";

const char *programUnderTest()
{
    const char *program = std::getenv("BRICKS_PROGRAM");
    return program && *program ? program : BRICKS_PATH;
}

// The ko_KR.EUC-KR locale, made in a scratch folder for one test and removed after it.
class KoreanLegacyLocale {
public:
    KoreanLegacyLocale()
    {
        char scratch[] = "/tmp/bricks-locale-XXXXXX";
        if (!mkdtemp(scratch)) throw std::runtime_error("mkdtemp failed");
        folder = scratch;
        std::string command = "localedef -i ko_KR -f EUC-KR " + folder + "/ko_KR.EUC-KR";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error(
                "localedef could not make ko_KR.EUC-KR (Debian's locales package has its sources)");
        locpath = "LOCPATH=" + folder;
    }
    ~KoreanLegacyLocale() { std::filesystem::remove_all(folder); }
    KoreanLegacyLocale(const KoreanLegacyLocale &) = delete;
    KoreanLegacyLocale &operator=(const KoreanLegacyLocale &) = delete;

    std::string folder, locpath;
};

std::vector<const char *> environmentOf(const std::vector<const char *> &variables)
{
    std::vector<const char *> environment = variables;
    environment.push_back("PATH=/usr/bin:/bin");
    environment.push_back(nullptr);
    return environment;
}

bool found(const std::string &output, const std::string &text)
{
    return output.find(text) != std::string::npos;
}

// ---- Locales ------------------------------------------------------------------

struct LocaleCase {
    const char *name;
    std::vector<const char *> variables;
    bool koreanLocaleMade;   // ko_KR.EUC-KR exists for this case
    bool koreanLegacyBytes;  // the texts are expected in EUC-KR rather than UTF-8
};

void PrintTo(const LocaleCase &c, std::ostream *out)
{
    *out << c.name;
}

class EnvironmentLocaleTest : public testing::TestWithParam<LocaleCase> {};

// A whole game to the closing prompt: the title and the lost message in the
// character set the case expects and never in the other, then a key ends it.
TEST_P(EnvironmentLocaleTest, TheKoreanTextsGoOutInACharacterSetTheTerminalShows)
{
    const LocaleCase &c = GetParam();
    std::unique_ptr<KoreanLegacyLocale> korean;
    std::vector<const char *> variables = c.variables;
    if (c.koreanLocaleMade) {
        korean = std::make_unique<KoreanLegacyLocale>();
        variables.push_back(korean->locpath.c_str());
    }
    std::vector<const char *> environment = environmentOf(variables);
    pty::Session session(80, 25, environment.data(), programUnderTest());
    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);

    const std::string &title = c.koreanLegacyBytes ? TITLE_IN_CP949 : TITLE_IN_UTF8;
    const std::string &lost = c.koreanLegacyBytes ? LOST_IN_CP949 : LOST_IN_UTF8;
    const std::string &otherLost = c.koreanLegacyBytes ? LOST_IN_UTF8 : LOST_IN_CP949;
    EXPECT_TRUE(found(session.output, title)) << "the title";
    EXPECT_TRUE(found(session.output, lost)) << "the lost message";
    EXPECT_FALSE(found(session.output, otherLost)) << "the lost message in the other character set";
    EXPECT_TRUE(found(session.output, "LifePoint"));

    session.type("x");
    int status = nextStatus(session);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectSettingsBack(session);
}

// ko_KR.EUC-KR gets EUC-KR, the same bytes as CP949 for these texts; LC_ALL=POSIX
// wins over it; a locale that is not installed is the C locale.
INSTANTIATE_TEST_SUITE_P(
    Locales, EnvironmentLocaleTest,
    testing::Values(LocaleCase{"LANG_C", {"TERM=xterm", "LANG=C"}, false, false},
                    LocaleCase{"LC_ALL_POSIX", {"TERM=xterm", "LANG=ko_KR.EUC-KR", "LC_ALL=POSIX"}, true, false},
                    LocaleCase{"NotInstalled", {"TERM=xterm", "LANG=ko_KR.UTF-8"}, false, false},
                    LocaleCase{"EUC_KR", {"TERM=xterm", "LANG=ko_KR.EUC-KR"}, true, true}),
    [](const testing::TestParamInfo<LocaleCase> &info) { return std::string(info.param.name); });

// ---- Refused before the terminal is touched -------------------------------------

struct Refusal {
    int status = -1;    // waitpid's
    std::string said;   // standard error
    std::string shown;  // what reached the terminal
    bool settingsKept = false;
};

// Runs bricks with the terminal as standard input and output and a pipe as
// standard error, and collects what it does before it ends.
Refusal runRefused(const std::vector<const char *> &arguments, const std::vector<const char *> &variables)
{
    Refusal refusal;
    int master, slave, errors[2];
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(errors) != 0)
        throw std::runtime_error("openpty or pipe failed");
    termios before;
    tcgetattr(slave, &before);
    std::vector<const char *> argv = {"bricks"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    std::vector<const char *> environment = environmentOf(variables);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        execve(programUnderTest(), const_cast<char *const *>(argv.data()),
               const_cast<char *const *>(environment.data()));
        _exit(127);
    }
    close(errors[1]);
    char bytes[512];
    pollfd err = {errors[0], POLLIN, 0};
    ssize_t n = 1;
    while (n > 0 && poll(&err, 1, (int)(END_SECONDS * 1000)) > 0) {
        n = read(errors[0], bytes, sizeof bytes);
        if (n > 0) refusal.said.append(bytes, (size_t)n);
    }
    if (n != 0) kill(child, SIGKILL);  // it did not end: the status says so
    waitpid(child, &refusal.status, 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    while ((n = read(master, bytes, sizeof bytes)) > 0) refusal.shown.append(bytes, (size_t)n);
    termios now;
    tcgetattr(slave, &now);
    refusal.settingsKept = now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag;
    for (int fd : {master, slave, errors[0]}) close(fd);
    return refusal;
}

TEST(EnvironmentRefusalTest, ADumbTerminalOrABadArgumentIsRefusedOnStandardErrorWithTheTerminalUntouched)
{
    struct Case {
        const char *name;
        std::vector<const char *> arguments;
        std::vector<const char *> variables;
        int status;
        const char *said;  // the whole of standard error
    } cases[] = {
        {"TERM=dumb",
         {},
         {"TERM=dumb", "LANG=C.UTF-8"},
         1,
         "bricks: cannot draw on this terminal: TERM=dumb has no cursor movement\n"},
        {"an unknown word",
         {"--colour"},
         {"TERM=xterm", "LANG=C.UTF-8"},
         2,
         "bricks: unknown argument '--colour'\nTry 'bricks --help'.\n"},
        {"a bad argument on a dumb terminal",
         {"-x"},
         {"TERM=dumb"},
         2,
         "bricks: unknown argument '-x'\nTry 'bricks --help'.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Refusal refusal = runRefused(c.arguments, c.variables);
        ASSERT_TRUE(WIFEXITED(refusal.status)) << "status " << refusal.status;
        EXPECT_EQ(WEXITSTATUS(refusal.status), c.status);
        EXPECT_EQ(refusal.said, c.said);
        EXPECT_EQ(tail(refusal.shown), "") << "nothing reaches the terminal";
        EXPECT_TRUE(refusal.settingsKept);
    }
}

// ---- No TERM at all ---------------------------------------------------------------

TEST(EnvironmentTermTest, WithoutTermTheGameStartsAsOnAnAnsiTerminal)
{
    std::vector<const char *> environment = environmentOf({"LANG=C.UTF-8"});
    pty::Session session(80, 25, environment.data(), programUnderTest());
    ASSERT_TRUE(session.readUntil(
        [&] { return found(session.output, "LifePoint") && found(session.output, TITLE_IN_UTF8); }, START_SECONDS))
        << tail(session.output);
    session.sendSignal(SIGTERM);
    int status = nextStatus(session);
    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
    expectSettingsBack(session);
}

}  // namespace
