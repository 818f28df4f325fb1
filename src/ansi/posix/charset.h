// CP949 characters in the character set of a terminal or of the locale,
// through iconv: the bytes to send, and the columns the terminal gives each
// character, which is its Unicode width (a Hangul syllable takes two, the
// Latin, Greek and most symbol characters of the same code page one); and
// whether the player reads Korean. Used by the POSIX console and the tests of
// the screen record; free of any terminal.
#pragma once

#include <cstddef>

namespace charset {

// Converts to the named character set from now on; false, changing nothing,
// when iconv knows no way from CP949 there.
bool use(const char *name);
// Converts to the character set of the locale (LC_CTYPE, as set), except that
// a plain ASCII one (the C and POSIX locales) gets UTF-8, which a terminal of
// today shows, where CP949 bytes would be garbage; false as use.
bool useLocales();
// True when the player's language, as the environment names it, is Korean.
bool localeIsKorean();
// True when the character set in use can show Hangul.
bool showsHangul();
// A screen::Encoder for the character set in use. A character it cannot
// show becomes question marks, one for each column the character takes.
size_t encode(const char *character, size_t length, char *out, size_t room, int &width);

// The columns a terminal gives the character: 2 for the East Asian wide and
// fullwidth ones, 1 for the rest.
int unicodeWidth(char32_t c);

}  // namespace charset
