#pragma once
// Number-to-integer conversions of the logic blocks, defined for every float: a channel from a
// player's number, and a duration in seconds as 60-per-second ticks.

#include <cstdint>

// floor(x + 0.5) as a signed 32-bit integer; NaN gives 0 and values past the range saturate.
[[nodiscard]] std::int32_t channel_from_number(float x);
// trunc(seconds x 60); NaN gives 0 and values past the 64-bit range saturate.
[[nodiscard]] std::int64_t ticks_from_seconds(float seconds);
