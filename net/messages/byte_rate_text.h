#pragma once
// Traffic rates as short texts for the status panel.

#include "engine/core/vx_string.h"

#include <cstdint>

// The rate with one decimal and its unit, no space between: "512.0B/s", "1.5KB/s". The value is
// divided by 1024 while it is above 1024, at most three times (KB/s, MB/s, GB/s).
[[nodiscard]] vx_string format_byte_rate(std::uint32_t bytes_per_second);
