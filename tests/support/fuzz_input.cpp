/*
 * Decodes bytes into a Play in one forward pass: optional launch values first, then one key per
 * remaining byte up to the frame limit. Reads past the end give 0, so input cut short still
 * decodes.
 */
#include "fuzz_input.h"

#include <climits>

#include "rules.h"

namespace checked {

namespace {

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
    // The int16_t cast extends the sign of a two-byte value: FF FF becomes -1, not 65535.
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
    // Wraps the byte into low..high inclusive: for -3 to 84, byte 90 gives -3 + 90 % 88 = -1.
    default: return low + b % (high - low + 1);
    }
}

int frameKey(int b)
{
    // The low bits decide even for letters: 'j' is 0x6A, whose low bits are 2, so it decodes to
    // 'l'.
    switch (b & 3) {
    case 1: return 'j';
    case 2: return 'l';
    case 3: return b;
    default: return NO_KEY;
    }
}

}  // namespace

Play decodeFuzzInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size, 0};
    Play play = {LAUNCH_COLUMN, LAUNCH_ROW, LAUNCH_STEP_X, LAUNCH_STEP_Y, {}, FUZZ_FRAME_LIMIT};
    if (nextByte(in) % 2 == 1) {
        play.startX = launchValue(in, -3, 84);
        play.startY = launchValue(in, -3, 28);
        play.stepX = launchValue(in, -4, 4);
        play.stepY = launchValue(in, -4, 4);
    }
    while (in.pos < in.size && (int)play.keys.size() < FUZZ_FRAME_LIMIT) play.keys.push_back(frameKey(nextByte(in)));
    return play;
}

}  // namespace checked
