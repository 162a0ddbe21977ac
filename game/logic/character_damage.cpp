/*
 * Looks up a damage multiplier by item number and two flags, and scales a damage amount to a
 * strength from 0 to 1 that decides whether an effect is emitted.
 */
#include "game/logic/character_damage.h"

#include <algorithm>
#include <cmath>

float vest_damage_multiplier(std::int32_t item, bool flag_1, bool flag_2)
{
    struct row
    {
        // flag 2 set: flag 1 clear, set; flag 2 clear: flag 1 clear, set.
        float values[4];
    };
    static constexpr row vests[5] = {
        {{0.2f, 0.6f, 0.5f, 2.0f}}, // 74
        {{1.0f, 3.0f, 0.8f, 1.5f}}, // 75
        {{1.0f, 3.0f, 0.8f, 3.0f}}, // 76
        {{1.0f, 3.0f, 0.6f, 1.0f}}, // 77
        {{1.0f, 3.0f, 0.4f, 0.5f}}, // 78
    };
    static constexpr row other = {{1.0f, 3.0f, 1.0f, 3.0f}};
    const row& r = item >= 74 && item <= 78 ? vests[item - 74] : other;
    // Item 74 with both flags set reads index 1, which is 0.6.
    return r.values[(flag_2 ? 0 : 2) + (flag_1 ? 1 : 0)];
}

float damage_effect_strength(float amount, float size)
{
    const float s = (amount - 1.0f) / (size * 50.0f - 1.0f);
    // A zero divisor gives infinity or NaN, which becomes 0 and so emits no effect.
    return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
}

bool emit_damage_effect(float amount, float size, bool is_direct, std::int32_t material_kind)
{
    return !is_direct && material_kind != 2 && damage_effect_strength(amount, size) > 0.0f;
}
