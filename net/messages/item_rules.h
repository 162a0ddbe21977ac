#pragma once
// Small item rules shared by requests and events.

#include <cstdint>

// Lifespan of a loose ore object made by a request: 14400 for the kinds 3 and 6 to 11, 3600 for
// every other kind.
[[nodiscard]] std::uint32_t ore_lifespan_for_kind(std::int32_t ore_kind);
