// The closing screen's prompt, as the Windows console's PAUSE words it, for
// the consoles that draw it themselves: in English, and in Korean for a
// player whose language is Korean on a console that shows Hangul.
#pragma once

namespace prompt {

constexpr char IN_ENGLISH[] = "Press any key to continue . . . ";
// "계속하려면 아무 키나 누르십시오 . . . " in CP949, as Korean Windows words it.
constexpr char IN_KOREAN[] =
    "\xB0\xE8\xBC\xD3\xC7\xCF\xB7\xC1\xB8\xE9 \xBE\xC6\xB9\xAB "
    "\xC5\xB0\xB3\xAA \xB4\xA9\xB8\xA3\xBD\xCA\xBD\xC3\xBF\xC0 . . . ";

}  // namespace prompt
