#pragma once
// Platform seam: clocks and sleeping.

#include <cstdint>

namespace platform
{

// Monotonic clock in nanoseconds from an unspecified origin; never goes back.
std::uint64_t monotonic_ns();

// Blocks the calling thread for at least the given number of milliseconds.
void sleep_ms(std::uint32_t ms);

} // namespace platform
