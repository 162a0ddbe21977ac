#pragma once
// Creature kinds: the one validity test every kind lookup goes through, and the kind values the
// registry reads when it makes a creature record.

#include <cstdint>

inline constexpr std::int32_t creature_kind_count = 105;

// Kinds 0 to 104. A record may carry any value (it keeps what it read); nothing indexes a kind
// table with a value this refuses.
[[nodiscard]] constexpr bool creature_kind_is_valid(std::int32_t kind)
{
    return kind >= 0 && kind < creature_kind_count;
}

// The kind's strength, the factor of a new creature's health: 1 for every valid kind until the
// kind table gives its own values; 0 for an invalid one.
[[nodiscard]] constexpr float creature_strength(std::int32_t kind)
{
    return creature_kind_is_valid(kind) ? 1.0f : 0.0f;
}
