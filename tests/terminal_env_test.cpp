// The real bricks in a real pseudo-terminal under the environments people have:
// the C and POSIX locales still show the Korean texts, a Korean legacy locale
// gets its own bytes, a dumb terminal and a bad argument are refused before the
// terminal is touched. BRICKS_PROGRAM, when set, names the bricks to try instead
// of the one just built (scripts/check-packages gives the unpacked .deb's).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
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

const std::string PROMPT_IN_UTF8 = "계속하려면 아무 키나 누르십시오 . . .";
const std::string PROMPT_IN_CP949 =
    "\xB0\xE8\xBC\xD3\xC7\xCF\xB7\xC1\xB8\xE9 \xBE\xC6\xB9\xAB \xC5\xB0\xB3\xAA "
    "\xB4\xA9\xB8\xA3\xBD\xCA\xBD\xC3\xBF\xC0 . . .";

// Locales are made with the GNU C library's localedef and found through its
// LOCPATH; elsewhere the tests that need one are skipped.
#ifdef __GLIBC__
constexpr bool LOCALES_CAN_BE_MADE = true;
#else
constexpr bool LOCALES_CAN_BE_MADE = false;
#endif
const char *const NO_LOCALEDEF = "needs the GNU C library's localedef and LOCPATH to make a locale";
// Locale files are read in the byte order of the processor bricks runs on,
// which under qemu-user (an s390x build) is not that of the localedef run.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const char *const LOCALEDEF = "localedef --big-endian";
#else
const char *const LOCALEDEF = "localedef --little-endian";
#endif

// A locale (such as ko_KR.EUC-KR) made in a scratch folder for one test and removed after it.
class ScratchLocale {
public:
    ScratchLocale(const std::string &language, const std::string &charset)
    {
        folder = pty::makeScratchFolder("bricks-locale");
        if (folder.empty()) throw std::runtime_error("no scratch folder for a locale");
        std::string name = language + "." + charset;
        std::string command = std::string(LOCALEDEF) + " -i " + language + " -f " + charset + " " + folder + "/" + name;
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("localedef could not make " + name +
                                     " (Debian's locales package has its sources)");
        locpath = "LOCPATH=" + folder;
    }
    ~ScratchLocale() { std::filesystem::remove_all(folder); }
    ScratchLocale(const ScratchLocale &) = delete;
    ScratchLocale &operator=(const ScratchLocale &) = delete;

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
    bool koreanPrompt;       // the player's language is Korean: so is the closing prompt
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
    if (c.koreanLocaleMade && !LOCALES_CAN_BE_MADE) GTEST_SKIP() << NO_LOCALEDEF;
    std::unique_ptr<ScratchLocale> korean;
    std::vector<const char *> variables = c.variables;
    if (c.koreanLocaleMade) {
        korean = std::make_unique<ScratchLocale>("ko_KR", "EUC-KR");
        variables.push_back(korean->locpath.c_str());
    }
    std::vector<const char *> environment = environmentOf(variables);
    pty::Session session(80, 25, environment.data(), programUnderTest());
    const std::string &prompt = !c.koreanPrompt ? PROMPT : c.koreanLegacyBytes ? PROMPT_IN_CP949 : PROMPT_IN_UTF8;
    ASSERT_TRUE(session.readUntil([&] { return found(session.output, prompt); }, WHOLE_GAME_SECONDS))
        << tail(session.output);

    const std::string &title = c.koreanLegacyBytes ? TITLE_IN_CP949 : TITLE_IN_UTF8;
    const std::string &lost = c.koreanLegacyBytes ? LOST_IN_CP949 : LOST_IN_UTF8;
    const std::string &otherLost = c.koreanLegacyBytes ? LOST_IN_UTF8 : LOST_IN_CP949;
    EXPECT_TRUE(found(session.output, title)) << "the title";
    EXPECT_TRUE(found(session.output, lost)) << "the lost message";
    EXPECT_FALSE(found(session.output, otherLost)) << "the lost message in the other character set";
    EXPECT_TRUE(found(session.output, STATUS));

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
    testing::Values(LocaleCase{"LANG_C", {"TERM=xterm", "LANG=C"}, false, false, false},
                    LocaleCase{"LC_ALL_POSIX", {"TERM=xterm", "LANG=ko_KR.EUC-KR", "LC_ALL=POSIX"}, true, false, false},
                    LocaleCase{"NotInstalled", {"TERM=xterm", "LANG=ko_KR.UTF-8"}, false, false, true},
                    LocaleCase{"EUC_KR", {"TERM=xterm", "LANG=ko_KR.EUC-KR"}, true, true, true}),
    [](const testing::TestParamInfo<LocaleCase> &info) { return std::string(info.param.name); });

// A Latin-1 locale has no Hangul: the title and the closing message are in
// English, and not one byte the terminal's character set cannot show goes out;
// so too with an iconv that puts '?' for what it cannot convert, as the BSDs',
// macOS's and musl's do, where glibc's fails.
struct IconvCase {
    const char *name;
    const char *preload;  // LD_PRELOAD=... for another iconv, or none
};

class EnvironmentLatinLocaleTest : public testing::TestWithParam<IconvCase> {};

TEST_P(EnvironmentLatinLocaleTest, WithoutHangulTheTextsAreInEnglishAndOnlyAsciiGoesOut)
{
    if (!LOCALES_CAN_BE_MADE) GTEST_SKIP() << NO_LOCALEDEF;
    ScratchLocale latin("en_US", "ISO-8859-1");
    std::vector<const char *> variables = {"TERM=xterm", "LANG=en_US.ISO-8859-1", latin.locpath.c_str()};
    if (GetParam().preload) variables.push_back(GetParam().preload);
    std::vector<const char *> environment = environmentOf(variables);
    pty::Session session(80, 25, environment.data(), programUnderTest());
    ASSERT_TRUE(session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) << tail(session.output);
    EXPECT_TRUE(found(session.output, "Brick Breaker")) << "the title";
    EXPECT_TRUE(found(session.output, "You lost the game.")) << tail(session.output);
    auto beyondAscii = std::find_if(session.output.begin(), session.output.end(),
                                    [](char byte) { return (unsigned char)byte >= 0x80; });
    EXPECT_EQ(beyondAscii, session.output.end())
        << "a byte beyond ASCII at " << beyondAscii - session.output.begin() << ": " << tail(session.output);

    session.type("x");
    int status = nextStatus(session);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectSettingsBack(session);
}

INSTANTIATE_TEST_SUITE_P(Iconv, EnvironmentLatinLocaleTest,
                         testing::Values(IconvCase{"Failing", nullptr}
#ifdef SUBSTITUTING_ICONV_PATH
                                         ,
                                         IconvCase{"Substituting", "LD_PRELOAD=" SUBSTITUTING_ICONV_PATH}
#endif
                                         ),
                         [](const testing::TestParamInfo<IconvCase> &info) { return std::string(info.param.name); });

// ---- Refused before the terminal is touched -------------------------------------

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
        std::vector<const char *> environment = environmentOf(c.variables);
        pty::DirectRun run =
            pty::runDirect(programUnderTest(), c.arguments, environment.data(), true, true, END_SECONDS);
        ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), c.status);
        EXPECT_EQ(run.said, c.said);
        EXPECT_EQ(tail(run.shown), "") << "nothing reaches the terminal";
        EXPECT_EQ(run.settingsAfter.c_lflag, run.settingsBefore.c_lflag) << "the terminal's settings are kept";
        EXPECT_EQ(run.settingsAfter.c_iflag, run.settingsBefore.c_iflag) << "the terminal's settings are kept";
    }
}

// ---- No TERM at all ---------------------------------------------------------------

TEST(EnvironmentTermTest, WithoutTermTheGameStartsAsOnAnAnsiTerminal)
{
    std::vector<const char *> environment = environmentOf({"LANG=C.UTF-8"});
    pty::Session session(80, 25, environment.data(), programUnderTest());
    ASSERT_TRUE(session.readUntil([&] { return found(session.output, STATUS) && found(session.output, TITLE_IN_UTF8); },
                                  START_SECONDS))
        << tail(session.output);
    session.sendSignal(SIGTERM);
    int status = nextStatus(session);
    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
    expectSettingsBack(session);
}

}  // namespace
