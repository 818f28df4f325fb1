// What the game costs on the real terminal path: the POSIX console building
// cursor sequences, converting the CP949 title and writing each frame to an
// 80x25 pseudo-terminal whose other end is read and thrown away. The sleeps
// are not slept: the program's own nanosleep skips them (skipped_sleep.cpp).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "bricks.h"
#include "skipped_sleep.h"

namespace {

constexpr int NO_KEY_GAME_FRAMES = 151;

// An 80x25 pseudo-terminal on standard input and output while it lives, with
// the console opened on it; the benchmark's own report waits until it is gone.
struct Terminal {
    int master = -1;
    int savedIn = -1, savedOut = -1;
    std::thread drain;
    bool consoleOpened = false;

    Terminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        winsize size = {(unsigned short)SCREEN_ROWS, (unsigned short)SCREEN_COLUMNS, 0, 0};
        ioctl(slave, TIOCSWINSZ, &size);
        drain = std::thread([fd = master] {
            char buffer[1 << 16];
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        });
        std::fflush(stdout);
        savedIn = dup(STDIN_FILENO);
        savedOut = dup(STDOUT_FILENO);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        close(slave);
        setenv("LC_ALL", "C.UTF-8", 1);  // the title goes out as UTF-8, as in the measurement
        consoleOpened = openConsole();
    }

    ~Terminal()
    {
        if (consoleOpened) closeConsole();
        if (savedOut >= 0) {
            dup2(savedIn, STDIN_FILENO);
            dup2(savedOut, STDOUT_FILENO);
            close(savedIn);
            close(savedOut);
        }
        // The last slave descriptor is gone, so the drain's read ends.
        if (drain.joinable()) drain.join();
        if (master >= 0) close(master);
    }
};

void BM_TerminalDrawMap(benchmark::State &state)
{
    Terminal terminal;
    if (!terminal.consoleOpened) {
        state.SkipWithError("no pseudo-terminal for the console");
        return;
    }
    std::memset(map, 0, sizeof map);
    resetMap(map);
    for (auto _ : state) {
        drawMap(map);
        sleepFor(0);  // the console writes what it holds before it sleeps
    }
    state.counters["cells"] = benchmark::Counter(MAP_RIGHT * MAP_BOTTOM, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TerminalDrawMap);

// main's launch (rules.h) with no key pressed, on a freshly laid out grid;
// "frame" is the game's time over its 151 frames.
void BM_TerminalNoKeyGame(benchmark::State &state)
{
    Terminal terminal;
    if (!terminal.consoleOpened) {
        state.SkipWithError("no pseudo-terminal for the console");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(map, 0, sizeof map);
        sleepsSkipped = 0;
        auto start = std::chrono::steady_clock::now();
        resetMap(map);
        state.ResumeTiming();
        GameResult outcome = playGame(LAUNCH_COLUMN, LAUNCH_ROW, LAUNCH_STEP_X, LAUNCH_STEP_Y, map);
        benchmark::DoNotOptimize(outcome);
        if (sleepsSkipped != NO_KEY_GAME_FRAMES || std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
            state.SkipWithError("the console's sleeps were not skipped: its sleep must call nanosleep once and return");
            break;
        }
    }
    state.counters["frame"] = benchmark::Counter(NO_KEY_GAME_FRAMES, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_TerminalNoKeyGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
