#pragma once
// The fill of a vehicle spawned for the first time: tanks, coal hoppers and reactor fuel rods get
// the levels set in the editor, taken from the stock of the tile it was spawned on unless money
// is infinite. Every player is warned of each material the stock did not cover.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>
#include <span>

class c_scene_peer_session;
class c_scene_vehicle;

// The stock of one tile; a new record holds coal 100, diesel 500, jet fuel 200 and no uranium.
struct first_spawn_stock
{
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    std::uint32_t coal = 100;
    std::int32_t uranium = 0;
    float diesel = 500.0f;
    float jet = 200.0f;
};

// The stock records of the world's tiles (not saved).
class first_spawn_stock_list
{
public:
    // The tile's record, appended with its initial values when missing.
    first_spawn_stock& find_or_add(std::int32_t tile_x, std::int32_t tile_z);

    vx_ring_array<vx_owned_ptr<first_spawn_stock>> records;
};

// Fluid kinds a fill draws from the stock.
inline constexpr std::int32_t fill_fluid_diesel = 1;
inline constexpr std::int32_t fill_fluid_jet = 2;

// What the fill sees of one component: its definition's types and capacity, its spawn fill
// fraction, and the levels it fills.
struct first_spawn_fill_target
{
    std::int32_t steam_component_type = 0;
    std::int32_t nuclear_component_type = 0;
    std::int32_t water_component_type = 0;
    std::int32_t capacity = 0;
    std::int32_t fluid_kind = 0;
    float spawn_fill_fraction = 0.0f;

    // A steam component's coal.
    std::uint32_t coal_count = 0;
    // A reactor's fuel-rod fill level.
    float fuel_rod_fill = 0.0f;
    // The tank of a type-7 fluid component.
    bool has_tank = false;
    float tank_capacity = 0.0f;
    float tank_total = 0.0f;
    float tank_fill_ratio = 0.0f;
    // Amounts by fluid kind (index 1 diesel, 2 jet fuel) and their total: the tank's for type 7,
    // the component's own for type 8.
    std::array<float, 3> amounts{};
    float total = 0.0f;
};

// Stock accounting applies to a vehicle spawned at a workbench (a name), on the map and not a
// mission vehicle (map kind 1), editable, while money is not infinite.
struct first_spawn_fill_terms
{
    bool infinite_money = false;
    bool has_edit_grid_id = false;
    std::int32_t map_kind = 0;
    bool is_editable = false;
    vx_vec3d edit_grid_position;

    [[nodiscard]] bool accounting() const
    {
        return !infinite_money && has_edit_grid_id && map_kind == 1 && is_editable;
    }
};

// The materials the stock fell short of.
struct first_spawn_shortages
{
    bool diesel = false;
    bool jet = false;
    bool coal = false;
    bool uranium = false;

    [[nodiscard]] bool any() const { return diesel || jet || coal || uranium; }
};

// The stock tile of a position: floor(x / 1000 + 0.5), floor(z / 1000 + 0.5); (0, 0) for a
// position that is not finite or out of range.
[[nodiscard]] vx_vec2i first_spawn_stock_tile(const vx_vec3d& position);

// Fills the targets in order (every body's components). A fill fraction is clamped to [0, 1] and
// one that is not finite counts 0; a capacity of 0 or less fills nothing.
first_spawn_shortages first_spawn_fill(std::span<first_spawn_fill_target* const> targets,
                                       const first_spawn_fill_terms& terms, first_spawn_stock_list& stock);

// The fill of a loaded vehicle's fuel: every fluid component that is a compartment filler (7) or a
// tank (8) of diesel or jet fuel becomes a target; the amounts taken go back into the tank, or
// into the filler's compartment through its change queue. Each fuel rod's fuel factor becomes
// the share of its voxels the stock covered (all of them without accounting).
first_spawn_shortages first_spawn_fill_vehicle(c_scene_vehicle& vehicle, const first_spawn_fill_terms& terms,
                                               first_spawn_stock_list& stock);

// One "WARNING" notification (kind 7) per shortage to every peer with an update, in the order
// diesel, jet fuel, coal, uranium.
void warn_first_spawn_shortages(c_scene_peer_session& session, const first_spawn_shortages& shortages);
