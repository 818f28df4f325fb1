// CP949 in a terminal's character set, through iconv.
#include "charset.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <iconv.h>

namespace charset {

namespace {

const iconv_t NO_CONVERSION = (iconv_t)-1;  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
iconv_t toTerminal = NO_CONVERSION;
iconv_t toUnicode = NO_CONVERSION;  // UTF-32LE, for the width

// iconv as the system declares it: its input is char ** by POSIX, and
// const char ** in NetBSD 9 and older.
template <typename Input>
size_t convertWith(size_t (*iconvFunction)(iconv_t, Input **, size_t *, char **, size_t *), iconv_t conversion,
                   const char **in, size_t *inLeft, char **out, size_t *outLeft)
{
    return iconvFunction(conversion, const_cast<Input **>(in), inLeft, out, outLeft);
}

// The bytes of one conversion, or 0 when it fails. A conversion that had to
// substitute a character the target set lacks fails too: glibc says EILSEQ,
// while the BSDs', macOS's and musl's iconv put '?' in its place and count it
// as irreversible.
size_t convert(iconv_t conversion, const char *character, size_t length, char *out, size_t room)
{
    if (conversion == NO_CONVERSION) return 0;
    const char *in = character;
    convertWith(iconv, conversion, nullptr, nullptr, nullptr, nullptr);
    size_t outLeft = room;
    size_t irreversible = convertWith(iconv, conversion, &in, &length, &out, &outLeft);
    if (irreversible == (size_t)-1 || irreversible > 0 || length != 0) return 0;
    return room - outLeft;
}

// The character's columns, from its Unicode value; a pair that has none takes two.
int widthOf(const char *character, size_t length)
{
    unsigned char unicode[8];
    if (convert(toUnicode, character, length, (char *)unicode, sizeof unicode) != 4) return (int)length;
    char32_t c = unicode[0] | unicode[1] << 8 | unicode[2] << 16 | (char32_t)unicode[3] << 24;
    return unicodeWidth(c);
}

// The locale's character set, or UTF-8 for a plain ASCII one.
const char *localeCharset()
{
    constexpr const char *ASCII_NAMES[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"};
    const char *codeset = nl_langinfo(CODESET);
    for (const char *ascii : ASCII_NAMES)
        if (std::strcmp(codeset, ascii) == 0) return "UTF-8";
    return codeset;
}

}  // namespace

bool use(const char *name)
{
    iconv_t conversion = iconv_open(name, "CP949");
    if (conversion == NO_CONVERSION) return false;
    if (toTerminal != NO_CONVERSION) iconv_close(toTerminal);
    toTerminal = conversion;
    if (toUnicode == NO_CONVERSION) toUnicode = iconv_open("UTF-32LE", "CP949");
    return true;
}

bool useLocales()
{
    return use(localeCharset());
}

// The environment names the language: the first of LC_ALL, LC_MESSAGES and
// LANG that is set, whether or not that locale is installed.
bool localeIsKorean()
{
    constexpr const char *LOCALE_VARIABLES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *name : LOCALE_VARIABLES) {
        const char *value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "ko", 2) == 0 && !std::isalpha((unsigned char)value[2]);
    }
    return false;
}

bool showsHangul()
{
    char out[16];
    return convert(toTerminal, "\xB0\xA1", 2, out, sizeof out) > 0;  // 가, the first syllable
}

size_t encode(const char *character, size_t length, char *out, size_t room, int &width)
{
    width = widthOf(character, length);
    size_t converted = convert(toTerminal, character, length, out, room);
    if (converted > 0 || room < (size_t)width) return converted;
    std::memset(out, '?', (size_t)width);
    return (size_t)width;
}

int unicodeWidth(char32_t c)
{
    bool wide = (c >= 0x1100 && c <= 0x115F) || c == 0x2329 || c == 0x232A ||
                (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3) ||
                (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) ||
                (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x2FFFD) ||
                (c >= 0x30000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

}  // namespace charset
