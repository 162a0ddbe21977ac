#pragma once
// The projectile type and the damage type of a round: shared by the vehicle weapons, which hold
// and move rounds, and the world projectile list, which flies them.

#include <cstdint>

// The projectile kinds; the values are the rows of the world's projectile kind table. 0-2 are
// fragments, 3-5 hand-held rounds, 10 and 11 launcher rockets.
enum class e_projectile_type : std::int32_t
{
    machine_gun = 6,
    light_autocannon = 7,
    rotary_autocannon = 8,
    heavy_autocannon = 9,
    rocket = 10,
    rocket_heavy = 11,
    battle_cannon = 12,
    artillery = 13,
    siege = 14,
};
inline constexpr std::int32_t projectile_type_count = 15;

enum class e_projectile_damage : std::int32_t
{
    kinetic = 0,
    high_explosive = 1,
    fragmentation = 2,
    armor_piercing = 3,
    incendiary = 4,
    // A store set to buy nothing; no round carries it.
    unloaded = 5,
};
// Damage types a round can carry (0 to 4).
inline constexpr std::int32_t projectile_damage_count = 5;
