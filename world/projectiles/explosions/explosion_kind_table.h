#pragma once
// explosion_kind_table: what each of the 15 explosion kinds does beyond its magnitude.

#include <array>
#include <cstdint>

inline constexpr std::uint32_t explosion_kind_count = 15;

struct explosion_kind_row
{
    // Sources 1 and 2 push and damage everything within the blast radius.
    bool area_effects;
    // Projectile kind and count of the debris a source-2 explosion throws.
    std::int32_t debris_kind;
    std::uint32_t debris_count;
    // Chance that a source-4 direct hit on a vehicle sets it on fire.
    float fire_chance;
};

extern const std::array<explosion_kind_row, explosion_kind_count> explosion_kind_table;
