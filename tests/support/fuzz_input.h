// How the fuzzer's input bytes become a checked game. Shared with the
// robustness tests, which replay what the fuzzer found.
//
// Input layout:
//   byte 0      even: main's launch values (LAUNCH_COLUMN, LAUNCH_ROW, LAUNCH_STEP_X
//               and LAUNCH_STEP_Y: 20, 10, 2, 1); odd: four values follow
//   4 values    start column, start row, step across, step down; each one byte
//               (a small range around the field or around 0), 0xFC for INT_MIN,
//               0xFD for INT_MAX, 0xFE then 4 bytes, 0xFF then 2 bytes (signed,
//               little-endian)
//   the rest    one byte per frame, its low two bits: 0 no key, 1 'j', 2 'l',
//               3 the byte itself as a key
#pragma once

#include <cstddef>
#include <cstdint>

#include "checked_game.h"

namespace checked {

constexpr int FUZZ_FRAME_LIMIT = 2000;

Play decodeFuzzInput(const uint8_t *data, size_t size);

}  // namespace checked
