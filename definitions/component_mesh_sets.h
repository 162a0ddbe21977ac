#pragma once
// Which mesh files a component kind draws with: the named meshes each kind loads from its
// definition, and the fixed sets of a few kinds (microprocessor pieces, instrument displays,
// weapon shells, wheel parts, inventory items). Names only; loading them is the meshes' job.

#include "definitions/inventory_item_table.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <span>

// The five meshes a definition names.
enum class e_definition_mesh : std::uint8_t
{
    data,
    mesh_0,
    mesh_1,
    mesh_2,
    editor_only,
};

// The named meshes a kind loads, in load order; none for kinds without meshes (and for blocks,
// which get a collision shape instead).
[[nodiscard]] std::span<const e_definition_mesh> definition_meshes_of_kind(std::int32_t type);

inline constexpr std::size_t microprocessor_mesh_count = 5;
inline constexpr std::size_t instrument_mesh_count = 27;
inline constexpr std::size_t weapon_mesh_count = 5;
inline constexpr std::size_t wheel_mesh_count = 8;

[[nodiscard]] const std::array<const char*, microprocessor_mesh_count>& microprocessor_mesh_names();
[[nodiscard]] const std::array<const char*, weapon_mesh_count>& weapon_mesh_names();
// "meshes/component_instrument_display_" + suffix + ".mesh" for index 0..26; empty otherwise.
[[nodiscard]] vx_string instrument_mesh_name(std::size_t index);

// Wheel slots: 0 base, 1 and 2 the further wheels, 3 wishbone, 4 plate, 5 suspension base,
// 6 suspension spring, 7 track. `stem` is the definition's "mesh_0_name"; flag bit 23 leaves
// out the suspension parts. Slots without a mesh stay empty.
[[nodiscard]] std::array<vx_string, wheel_mesh_count>
wheel_mesh_names(const vx_string& stem, std::uint32_t flags, std::uint32_t wheel_type);

// One inventory item mesh: the item id it is drawn for and its file.
struct inventory_item_mesh
{
    std::int32_t item;
    const char* file_name;
};
// The inventory item meshes in request order (items 74 to 78 first, then 1 to 41, 72, 73).
[[nodiscard]] std::span<const inventory_item_mesh> inventory_item_mesh_names();
inline constexpr const char* speargun_unloaded_mesh_name =
    "meshes/component_inventory_equipment_speargun_unloaded.mesh";

// Kinds with fixed mesh sets.
inline constexpr std::int32_t definition_type_inventory = 32;
inline constexpr std::int32_t definition_type_microprocessor = 37;
inline constexpr std::int32_t definition_type_composite = 38;
inline constexpr std::int32_t definition_type_wheel_advanced = 41;
