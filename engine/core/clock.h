#pragma once
// Monotonic clocks and rounding helpers. The clocks are safe on every thread.

#include <cstdint>

// Nanoseconds from an unspecified origin; never goes back.
[[nodiscard]] std::uint64_t time_now_ns();

// Milliseconds since the first call of this function (which gives 0 or close to it);
// wraps after about 49.7 days.
[[nodiscard]] std::uint32_t time_now_ms();

// floor(x + 0.5): halves go up, so 2.5 gives 3 and -2.5 gives -2. NaN and results outside 32 bits
// give INT32_MIN.
[[nodiscard]] std::int32_t round_to_int(float x);

// v rounded to the nearest multiple of step, halves up.
[[nodiscard]] double round_to_multiple(double v, double step);
