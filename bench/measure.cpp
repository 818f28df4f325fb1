// Measures the real bricks program in an 80x25 pseudo-terminal, in two games.
//
// "no key": nothing is pressed. "paddle moving": l and j in turn, each when the
// paddle reaches a wall, so it runs from edge to edge all the time. For each,
// times whole games from start to the closing message (the no-key game against
// the ideal of 151 sleeps of 50 ms), takes the process's CPU time, and in a
// separate run under strace takes the writes of each frame; what each frame
// shows is read through libvterm's terminal emulation. Prints one table.
//
//     bricks_measure [--runs N] [--program PATH]
//
// strace must be installed (scripts/measure installs it when missing).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "measure_game.h"

namespace {

using namespace measure;

// One scenario's results: the first three are medians over the timed runs, while walls keeps those
// runs' times for the span main prints. writes and unchanged come from the single traced run, and
// unchanged[k] describes writes[k + 1].
struct Figures {
    double firstAt, wall, cpu;
    std::vector<double> walls;
    Writes writes;
    std::vector<bool> unchanged;
};

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 7.5, 7.6, 7.7 and 7.8 give 7.65. At least one value is required, since an empty
// vector would be indexed out of range; main keeps runs at 1 or more.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Times runs games and traces one more.
Figures measureScenario(const std::string &program, const KeySchedule &keys, int runs)
{
    std::vector<double> firsts, walls, cpus;
    for (int run = 0; run < runs; run++) {
        GameTimes times = playOneGame({program}, keys);
        firsts.push_back(times.firstDrawing);
        walls.push_back(times.closingMessage);
        cpus.push_back(times.cpuSeconds);
    }
    // The traced game is a separate one because strace slows the program down: its writes are used
    // and its times are dropped.
    Writes writes = tracedWrites(program, keys);
    std::vector<bool> unchanged = unchangedFrames(writes);
    return {median(firsts), median(walls), median(cpus), walls, writes, unchanged};
}

// The pattern must hold exactly one floating-point conversion, because one double is passed. Text
// beyond 127 characters is cut.
std::string format(const char *pattern, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

using Row = std::vector<std::string>;  // game, measure, value, target, result

size_t bytesOf(const std::vector<std::string> &writes)
{
    size_t bytes = 0;
    for (const std::string &w : writes) bytes += w.size();
    return bytes;
}

// Turns one scenario's figures into table rows. The name also chooses the targets: "no key" must
// be spelled as in main's scenario list, or the ideal time, the 151 sleeps and the lower byte
// limit are not applied.
std::vector<Row> scenarioRows(const std::string &name, const Figures &f)
{
    bool noKey = name == "no key";
    // Each sleep opens a new group after the initial one, so there is one group more than sleeps:
    // 152 groups mean 151 sleeps. With a single group, first and closing are the same one.
    size_t sleeps = f.writes.size() - 1;
    const std::vector<std::string> &first = f.writes.front(), &closing = f.writes.back();
    // The steady frames: those between the first drawing and the closing screen.
    std::vector<size_t> perFrame;
    size_t steadyBytes = 0;
    // Written as k + 1 < size so that nothing is subtracted from an unsigned size. With 152 groups
    // k runs from 1 to 150, which gives the 150 steady frames.
    for (size_t k = 1; k + 1 < f.writes.size(); k++) {
        perFrame.push_back(f.writes[k].size());
        steadyBytes += bytesOf(f.writes[k]);
    }
    size_t steady = perFrame.size();
    // The rate uses the nominal 50 ms a frame, not measured time, so a slow run cannot make it
    // look lower. 150 frames of 10 bytes are 1500 bytes in 7.5 s, or 200 bytes a second, just
    // within the no-key limit.
    double rate = steady ? (double)steadyBytes / ((double)steady * FRAME_SECONDS) : 0.0;
    long silent = std::count(perFrame.begin(), perFrame.end(), 0);
    long unchanged = std::count(f.unchanged.begin(), f.unchanged.end(), true), unchangedWritten = 0;
    // Both vectors skip the first drawing, so index k means the same frame in each. A frame counts
    // here when it wrote something and yet left the screen as it was.
    for (size_t k = 0; k < f.unchanged.size() && k < steady; k++) unchangedWritten += f.unchanged[k] && perFrame[k] > 0;
    // min_element and max_element return the end iterator for an empty range, which must not be
    // read; hence the test for steady frames.
    size_t fewest = steady ? *std::min_element(perFrame.begin(), perFrame.end()) : 0;
    size_t most = steady ? *std::max_element(perFrame.begin(), perFrame.end()) : 0;
    int rateLimit = noKey ? 200 : 600;
    std::vector<Row> rows;
    if (noKey) {
        // A relative error: 7.560 s against 7.55 s is +0.13%, within the limit of 0.15%, which is
        // about 11 ms over the whole game.
        double off = f.wall / IDEAL_SECONDS - 1;
        // Counted from the first drawing, so the start of the process is left out. A first drawing
        // at 0.010 s and a closing message at 7.580 s leave 0.020 s over the ideal, about 132 us
        // for each of the 151 sleeps.
        double overPerFrame = ((f.wall - f.firstAt) - IDEAL_SECONDS) / NO_KEY_SLEEPS;
        rows.push_back({"wall time to closing message", format("%.3f s", f.wall) + format(" (%+.2f%%)", off * 100),
                        format("%.2f s +-0.15%%", IDEAL_SECONDS), verdict(std::fabs(off) <= 0.0015)});
        rows.push_back({"time per frame over its 50 ms", format("%.0f us", overPerFrame * 1e6), "", ""});
    } else {
        rows.push_back({"wall time to closing message", format("%.3f s", f.wall), "", ""});
    }
    std::string count = std::to_string(sleeps), frames = std::to_string(steady);
    rows.push_back({"start to first drawing", format("%.1f ms", f.firstAt * 1000), "", ""});
    rows.push_back({"CPU time (user+sys)",
                    format("%.1f ms", f.cpu * 1000) + format(" (%.2f%% of wall)", f.cpu / f.wall * 100),
                    "<= 0.15% of wall", verdict(f.cpu <= 0.0015 * f.wall)});
    rows.push_back({"sleeps", count, noKey ? "151" : "", noKey ? verdict(sleeps == 151) : ""});
    rows.push_back({"writes in first drawing", std::to_string(first.size()), "1", verdict(first.size() == 1)});
    rows.push_back(
        {"bytes of first drawing", std::to_string(bytesOf(first)), "<= 500", verdict(bytesOf(first) <= 500)});
    rows.push_back({"steady frames", frames, noKey ? "150" : "", noKey ? verdict(steady == 150) : ""});
    double mean = steady ? (double)steadyBytes / (double)steady : 0.0;
    // Without steady frames the rate is 0 and would pass, so the verdict also asks for at least
    // one. The row on writes per frame does the same.
    rows.push_back({"bytes a second, steady frames", format("%.0f", rate) + format(" (mean %.1f a frame)", mean),
                    "<= " + std::to_string(rateLimit), verdict(steady && rate <= rateLimit)});
    rows.push_back({"writes per steady frame", std::to_string(fewest) + " to " + std::to_string(most), "<= 1",
                    verdict(steady && most <= 1)});
    rows.push_back({"steady frames without a write", std::to_string(silent), "", ""});
    rows.push_back({"frames changing nothing, written",
                    std::to_string(unchangedWritten) + " of " + std::to_string(unchanged), "0",
                    verdict(unchangedWritten == 0)});
    rows.push_back({"closing screen",
                    std::to_string(closing.size()) + " writes, " + std::to_string(bytesOf(closing)) + " bytes", "",
                    ""});
    // The rows above hold four cells; the game's name goes in front here to make the five that
    // printTable indexes.
    for (Row &row : rows) row.insert(row.begin(), name);
    return rows;
}

// Prints a Markdown table padded to the widest cell of each column. Each row needs as many cells
// as the head. Widths are byte counts, so the columns line up for ASCII text.
void printTable(const std::vector<Row> &rows)
{
    Row head = {"game", "measure", "value", "target", "result"};
    std::vector<size_t> widths(head.size());
    for (size_t i = 0; i < head.size(); i++) {
        widths[i] = head[i].size();
        for (const Row &row : rows) widths[i] = std::max(widths[i], row[i].size());
    }
    auto print = [&](const Row &row) {
        std::string line = "|";
        for (size_t i = 0; i < row.size(); i++)
            line += " " + row[i] + std::string(widths[i] - row[i].size(), ' ') + " |";
        std::printf("%s\n", line.c_str());
    };
    print(head);
    std::string rule = "|";
    for (size_t width : widths) rule += std::string(width + 2, '-') + "|";
    std::printf("%s\n", rule.c_str());
    for (const Row &row : rows) print(row);
}

bool onPath(const std::string &command)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The loop ends after the piece for which no colon was found. "/usr/bin:/bin" gives start 0
    // and end 8, then start 9 and no end, so "/bin" is still tried.
    for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
        end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry in PATH means the current directory.
        if (access(((dir.empty() ? "." : dir) + "/" + command).c_str(), X_OK) == 0) return true;
    }
    return false;
}

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr, "measure: %s\nUsage: bricks_measure [--runs N] [--program PATH]\n", why);
    std::exit(2);
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = 3;  // timed games of each kind without strace
    std::string program = BRICKS_PATH;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        // Checked before the branches below step i forward, so they do not read past the last
        // argument.
        if ((word == "--runs" || word == "--program") && i + 1 >= argc) usage("a value is missing");
        // atoi gives 0 for a word that is no number; that and negative counts become 1, so the
        // medians have a value to work on.
        if (word == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (word == "--program")
            program = argv[++i];
        else
            usage(("unknown argument '" + word + "'").c_str());
    }
    // The child is started with a search of PATH for names without a slash. An absolute path makes
    // sure that the file checked here is the one that runs. realpath allocates its result, which
    // is freed once copied.
    char *absolute = realpath(program.c_str(), nullptr);
    if (!absolute || access(absolute, X_OK) != 0) {
        std::fprintf(stderr, "measure: %s not found; build it first: cmake -S . -B build && cmake --build build\n",
                     program.c_str());
        return 1;
    }
    program = absolute;
    std::free(absolute);
    // Asked before any game is played, since strace is first needed after all timed runs of a
    // scenario.
    if (!onPath("strace")) {
        std::fprintf(stderr, "measure: strace is missing; install it (apt-get install strace)\n");
        return 1;
    }

    struct Scenario {
        const char *name;
        bool paddleMoving;
    } scenarios[] = {{"no key", false}, {"paddle moving", true}};
    std::vector<Row> rows;
    std::string spans;
    for (const Scenario &s : scenarios) {
        // The schedule's other members keep their defaults. playOneGame takes it by value, so each
        // run starts again from frame 1 with l.
        Figures figures = measureScenario(program, KeySchedule{s.paddleMoving}, runs);
        std::vector<Row> more = scenarioRows(s.name, figures);
        rows.insert(rows.end(), more.begin(), more.end());
        auto [fewest, most] = std::minmax_element(figures.walls.begin(), figures.walls.end());
        spans +=
            (spans.empty() ? "" : ", ") + std::string(s.name) + format(" %.3f", *fewest) + format(" to %.3f s", *most);
    }
    // Printed once both scenarios are done; a game that fails ends the program earlier with status
    // 1. A missed target shows in the table, while the exit status stays 0.
    std::printf(
        "bricks in an %dx%d pty; times are the median of %d runs (wall %s), writes from one run each under strace\n",
        SCREEN_COLUMNS, SCREEN_ROWS, runs, spans.c_str());
    printTable(rows);
    return 0;
}
