// Plays the real bricks left alone in an 80x25 pseudo-terminal, ends it with
// a key at the closing prompt, and takes every byte it wrote:
//
//   bricks_whole_game_bytes > FILE        writes them to standard output
//   bricks_whole_game_bytes FILE          compares them with FILE's
//
// A build for another processor plays the same game as this machine's, to the
// byte: scripts/check-cross writes the native build's bytes and has each cross
// build compare its own with them (test whole_game_same_bytes, under qemu-user).
// Exits 0 when bricks ended with status 0 and, given a FILE, the bytes are the same.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "pty_session.h"

namespace {

constexpr double WHOLE_GAME_SECONDS = 120;  // it lasts 7.55 s: generous for an emulator
constexpr double END_SECONDS = 20;
const char PROMPT[] = "Press any key";

// Every byte of a game left alone; empty when it did not end with status 0.
std::string playLeftAlone()
{
    pty::Session session(80, 25);
    if (!session.readUntilShown(PROMPT, 0, WHOLE_GAME_SECONDS)) {
        std::cerr << "no closing prompt came\n";
        return "";
    }
    session.type("x");
    int status = 0;
    if (!session.waitForStatus(status, END_SECONDS) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "bricks did not end with status 0 after a key (status " << status << ")\n";
        return "";
    }
    return session.output;
}

size_t firstDifference(const std::string &a, const std::string &b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
    return at;
}

// The bytes around a position, escapes shown as \e, for the report.
std::string around(const std::string &bytes, size_t at)
{
    size_t from = at > 40 ? at - 40 : 0;
    std::string shown;
    for (char c : bytes.substr(from, 80)) shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return shown;
}

int compareWith(const char *path, const std::string &played)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (played == expected) {
        std::cout << "the same " << played.size() << " bytes as " << path << "\n";
        return 0;
    }
    size_t at = firstDifference(played, expected);
    std::cerr << "bricks wrote " << played.size() << " bytes, " << path << " has " << expected.size()
              << "; they part at byte " << at << ":\n  here:     " << around(played, at)
              << "\n  expected: " << around(expected, at) << "\n";
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string played = playLeftAlone();
    if (played.empty()) return 1;
    if (argc > 1) return compareWith(argv[1], played);
    std::cout.write(played.data(), (std::streamsize)played.size());
    return std::cout.good() ? 0 : 1;
}
