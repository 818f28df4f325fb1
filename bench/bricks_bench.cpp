// What the game's own work costs, in the fake console: sleeps are recorded,
// not slept, and the screen is a plain array of cells. The fake also keeps a
// copy of the 80x25 screen at every sleep, which is counted here too.
#include <benchmark/benchmark.h>

#include "bricks.h"
#include "fake_console.h"
#include "fresh_grid.h"

namespace {

constexpr int NO_KEY_GAME_FRAMES = 151;  // five balls lost, one every 30 frames, then the last sleep

void BM_DrawMap(benchmark::State &state)
{
    layOutFreshGrid(map);
    for (auto _ : state) {
        drawMap(map);
        benchmark::DoNotOptimize(fake::console.screen);
    }
    state.counters["cells"] = benchmark::Counter(MAP_RIGHT * MAP_BOTTOM, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawMap);

// main's launch (rules.h) with no key pressed, on a freshly laid out grid.
// "frame" is the time of one frame: the game's time over its 151 frames.
void BM_NoKeyGame(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        layOutFreshGrid(map);
        state.ResumeTiming();
        GameResult outcome = playGame(LAUNCH_COLUMN, LAUNCH_ROW, LAUNCH_STEP_X, LAUNCH_STEP_Y, map);
        benchmark::DoNotOptimize(outcome);
    }
    if (fake::console.sleeps.size() != NO_KEY_GAME_FRAMES)
        state.SkipWithError("the no-key game did not sleep 151 times");
    state.counters["frame"] = benchmark::Counter(NO_KEY_GAME_FRAMES, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoKeyGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
