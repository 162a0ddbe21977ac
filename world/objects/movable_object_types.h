#pragma once
// The movable prop types: for each of the 164 values its menu label, mesh stem, box size
// (metres, unscaled), mass (kilograms, unscaled) and water buoyancy factor. Values outside the
// table read as the crate: its mesh, the 0.95 m cube and 40 kg.

#include "engine/core/math/vx_vec_types.h"
#include "settings/c_game_settings.h"

#include <array>
#include <cstdint>
#include <span>

enum e_movable_object_type : std::int32_t
{
    movable_object_type_crate = 0,
    movable_object_type_loot_crate = 18,
    movable_object_type_loot_chest = 55,
    movable_object_type_small_flare = 52,
    movable_object_type_coal_lump = 98,
    movable_object_type_c4 = 99,
    movable_object_type_drill_rod = 163,
    movable_object_type_count = 164,
};

struct movable_object_type_row
{
    // Null for types without a menu entry.
    const char* display_name;
    const char* mesh_stem;
    vx_vec3 size;
    float mass;
    float buoyancy;
};

[[nodiscard]] bool movable_type_in_table(std::int32_t type);
// The type's row; the crate's mesh, the 0.95 m cube, 40 kg and buoyancy 1 outside the table.
[[nodiscard]] movable_object_type_row movable_type_row(std::int32_t type);
// "meshes/" + stem + ".mesh"; the loot crate and chest show the Christmas crate while the
// Christmas bit is set in `seasonal_flags`.
void movable_type_mesh_path(std::int32_t type, std::uint32_t seasonal_flags, char* out, std::size_t capacity);

[[nodiscard]] bool is_loot_type(std::int32_t type);
[[nodiscard]] bool is_equipment_type(std::int32_t type);
[[nodiscard]] float dynamic_object_mass(std::int32_t type);
[[nodiscard]] vx_vec3 dynamic_object_size(std::int32_t type);
[[nodiscard]] float dynamic_object_buoyancy(std::int32_t type);

// The editor's type menu: the named types in menu order.
inline constexpr std::size_t movable_type_option_count = 146;
[[nodiscard]] std::span<const std::int32_t> movable_type_options();
