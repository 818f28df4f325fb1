/*
 * Turns a key script into a list in file order and writes screens as plain text, ending the
 * program with status 2 when a file cannot be opened, so callers need no check.
 */
#include "frame_record.h"

#include <cstdlib>

namespace record {

std::vector<Keys> readKeyScript(const char *path)
{
    std::FILE *in = std::fopen(path, "rb");
    if (!in) {
        std::fprintf(stderr, "cannot read the key script %s\n", path);
        std::exit(2);
    }
    std::vector<Keys> script;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t space = text.find(' ');
        // Only the first space splits: "12 a b" gives sleep 12 and keys "a b". A line without a
        // space, or with nothing after it, is skipped.
        if (space == std::string::npos || space + 1 == text.size()) continue;
        script.push_back({std::atoi(text.substr(0, space).c_str()), text.substr(space + 1)});
    }
    std::fclose(in);
    return script;
}

std::FILE *openRecord(const char *path)
{
    std::FILE *out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        std::exit(2);
    }
    return out;
}

void writeScreen(std::FILE *out, const std::string &label, const std::vector<std::string> &rows)
{
    std::fprintf(out, "%s\n", label.c_str());
    for (std::string row : rows) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::fprintf(out, "%s\n", row.c_str());
    }
    // Flushed per screen, so those already written outlast a game that dies midway.
    std::fflush(out);
}

}  // namespace record
