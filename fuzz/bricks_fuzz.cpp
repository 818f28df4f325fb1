// libFuzzer target: turns its input into launch values and a key for every
// frame (see tests/support/fuzz_input.h), plays a bounded game in the fake console,
// and aborts when a rule that must always hold is broken.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checked::Play play = checked::decodeFuzzInput(data, size);
    checked::Outcome outcome = checked::playChecked(play);
    if (!outcome.broken.empty()) {
        std::fprintf(stderr, "launch (%d, %d, %d, %d), %zu frame keys: %s\n", play.startX, play.startY, play.stepX,
                     play.stepY, play.keys.size(), outcome.broken.c_str());
        std::abort();
    }
    return 0;
}
