// What the Windows frame check shares between the game on the real console
// and the same game in the fake console: the key script both play and the
// file of screens both write, one screen at every sleep and the closing one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace record {

// Keys typed while the game sleeps for the afterSleep-th time (1-based); it
// reads them one a frame from the next frame on.
struct Keys {
    int afterSleep;
    std::string bytes;
};

// A key script file: one "SLEEP KEYS" line each, KEYS running to the line's
// end (a space may be one of them). Ends the program when it cannot be read.
std::vector<Keys> readKeyScript(const char *path);

// Opened for writing in binary; ends the program when it cannot be.
std::FILE *openRecord(const char *path);
// A line with the label, then the 25 rows as the screen holds their bytes,
// each without its trailing blanks and ended by a line feed.
void writeScreen(std::FILE *out, const std::string &label, const std::vector<std::string> &rows);

}  // namespace record
