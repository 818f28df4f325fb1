// libFuzzer target: turns its input into launch values and a key for every
// frame, plays a bounded game in the fake console, and aborts when a rule that
// must always hold is broken.
//
// Input layout:
//   byte 0      even: main's launch values (20, 10, 2, 1); odd: four values follow
//   4 values    start column, start row, step across, step down; each one byte
//               (a small range around the field or around 0), 0xFC for INT_MIN,
//               0xFD for INT_MAX, 0xFE then 4 bytes, 0xFF then 2 bytes (signed,
//               little-endian)
//   the rest    one byte per frame: low two bits 0 no key, 1 'j', 2 'l', 3 the
//               byte itself as a key; high four bits all set: redraw everything
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checked_game.h"

namespace {

constexpr int FRAME_LIMIT = 2000;

struct Bytes {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

// The next byte, or 0 once the input is used up.
int nextByte(Bytes &in)
{
    return in.pos < in.size ? in.data[in.pos++] : 0;
}

int littleEndian(Bytes &in, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; i++) value |= (uint32_t)nextByte(in) << (8 * i);
    return count == 2 ? (int)(int16_t)value : (int)value;
}

int launchValue(Bytes &in, int low, int high)
{
    int b = nextByte(in);
    switch (b) {
    case 0xFC: return INT_MIN;
    case 0xFD: return INT_MAX;
    case 0xFE: return littleEndian(in, 4);
    case 0xFF: return littleEndian(in, 2);
    default: return low + b % (high - low + 1);
    }
}

checked::FrameInput frameInput(int b)
{
    checked::FrameInput input;
    switch (b & 3) {
    case 1: input.key = 'j'; break;
    case 2: input.key = 'l'; break;
    case 3: input.key = b; break;
    default: break;
    }
    input.redraw = (b & 0xF0) == 0xF0;
    return input;
}

checked::Play decodePlay(Bytes in)
{
    checked::Play play = {20, 10, 2, 1, {}, FRAME_LIMIT};
    if (nextByte(in) % 2 == 1) {
        play.startX = launchValue(in, -3, 84);
        play.startY = launchValue(in, -3, 28);
        play.stepX = launchValue(in, -4, 4);
        play.stepY = launchValue(in, -4, 4);
    }
    while (in.pos < in.size && (int)play.inputs.size() < FRAME_LIMIT)
        play.inputs.push_back(frameInput(nextByte(in)));
    return play;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checked::Play play = decodePlay(Bytes{data, size, 0});
    std::string broken = checked::playChecked(play);
    if (!broken.empty()) {
        std::fprintf(stderr, "launch (%d, %d, %d, %d), %zu frame inputs: %s\n", play.startX, play.startY,
                     play.stepX, play.stepY, play.inputs.size(), broken.c_str());
        std::abort();
    }
    return 0;
}
