#pragma once
// Creature kinds 0 to 104: the one validity test every caller that makes something from a kind
// goes through before it reaches the kind table.

#include <cstdint>

inline constexpr std::int32_t creature_kind_count = 105;

// A record may carry any value (it keeps what it read); nothing indexes the kind table with a
// value this refuses.
[[nodiscard]] constexpr bool creature_kind_is_valid(std::int32_t kind)
{
    return kind >= 0 && kind < creature_kind_count;
}
