// Prints, as JSON, what the fake console shows at every sleep of a game and
// on its closing screen, for the page's browser tests to compare the page's
// terminal with, frame by frame:
//
//   web_frames [SLEEP:KEYS]...    e.g. web_frames 3:l 45:x 80:lj
//
// Each SLEEP:KEYS types KEYS while the game sleeps for the SLEEP-th time
// (1-based); the game reads them one a frame from the next frame on. The
// output is {"frames": [[25 rows]...], "closing": [25 rows]}, each row the
// screen's 80 cells in UTF-8 (a Korean character is one character over two cells).
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bricks.h"
#include "fake_console.h"

namespace {

// The closing wait's prompt, as the page's console writes it at the cursor.
const char PROMPT[] = "Press any key to continue . . . ";

std::string utf8(const std::string &cp949)
{
    iconv_t toUtf8 = iconv_open("UTF-8", "CP949");
    if (toUtf8 == (iconv_t)-1)  // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
        throw std::runtime_error("no CP949 conversion");
    std::string in = cp949;
    std::vector<char> converted(in.size() * 2 + 1);
    char *from = in.data(), *to = converted.data();
    size_t fromLeft = in.size(), toLeft = converted.size();
    size_t done = iconv(toUtf8, &from, &fromLeft, &to, &toLeft);
    iconv_close(toUtf8);
    if (done == (size_t)-1) throw std::runtime_error("a row that is not CP949: " + cp949);
    return std::string(converted.data(), converted.size() - toLeft);
}

// A screen image's 25 rows as a JSON array of strings.
std::string rowsJson(const std::string &screen)
{
    std::string json = "[";
    for (int y = 1; y <= 25; y++) {
        json += y > 1 ? ",\"" : "\"";
        for (char c : utf8(fake::row(screen, y))) {
            if (c == '"' || c == '\\') json += '\\';
            json += c;
        }
        json += '"';
    }
    return json + "]";
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::pair<int, std::string>> keys;
    for (int i = 1; i < argc; i++) {
        const char *colon = std::strchr(argv[i], ':');
        if (colon == nullptr) {
            std::fprintf(stderr, "web_frames: %s is not SLEEP:KEYS\n", argv[i]);
            return 2;
        }
        keys.emplace_back(std::atoi(argv[i]), std::string(colon + 1));
    }
    fake::reset();
    fake::console.onSleep = [&](int sleepsSoFar) {
        for (const auto &[sleep, bytes] : keys)
            if (sleep == sleepsSoFar) fake::pushKeys(bytes);
    };
    std::memset(map, 0, sizeof map);  // as a new process has it
    runBricks();
    writeText(PROMPT);
    std::string json = "{\"frames\":[";
    for (size_t k = 0; k < fake::console.frames.size(); k++) {
        if (k > 0) json += ",\n";
        json += rowsJson(fake::console.frames[k]);
    }
    json += "],\n\"closing\":" + rowsJson(fake::screenNow()) + "}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
