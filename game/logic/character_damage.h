#pragma once
// The numbers of a hit on a character or an animal: the vest multiplier of pending damage, the
// strength of the blood burst and which animals are large.

#include <cstdint>

// The multiplier of a hit's pending damage by the item in the outfit slot (the vests are items
// 74 to 78) and the hit's two flags.
[[nodiscard]] float vest_damage_multiplier(std::int32_t item, bool flag_1, bool flag_2);

// Strength of a hit's burst: clamp((amount - 1) / (size x 50 - 1), 0, 1); 0 when that is not a
// number.
[[nodiscard]] float damage_effect_strength(float amount, float size);

// True when the hit shows a burst: not a direct hit, a strength above 0 and a material other
// than kind 2.
[[nodiscard]] bool emit_damage_effect(float amount, float size, bool is_direct, std::int32_t material_kind);

// Towed by vehicles rather than holding characters: kind 4, or kind 0 above size 10.
[[nodiscard]] constexpr bool animal_is_large(std::int32_t kind, float size)
{
    return kind == 4 || (kind == 0 && size > 10.0f);
}
