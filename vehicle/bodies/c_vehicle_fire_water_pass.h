#pragma once
// c_vehicle_fire_water_pass: a body's fire water check spread over ticks. Each call goes on where
// the last one stopped, in a fixed order (the outer map, then each compartment map by index; the
// cells of a map in the tree's order as they stood when the map was begun) and checks cells while
// the vehicle's tick budget lasts, at most one whole pass per call. A cell found under the sea or
// under its compartment's water goes out at once, as in the whole check; a cell lit after its map
// was begun waits for the next pass. So the results may lag by a pass, and nothing is lost.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_vehicle_body_fires;
class c_vehicle_compartment;
class c_vehicle_compartment_set;
class c_vehicle_fire_cell;
class vehicle_fire_sea_sampler;

// Units of per-cell fire work one vehicle may do in one tick: one for each map begun and each
// cell checked. Measured to keep a vehicle's fire work well under 2 ms of the tick.
inline constexpr std::uint32_t vehicle_fire_tick_budget = 4096;

// What a vehicle's per-cell steps may still do in this tick.
class vehicle_tick_budget
{
public:
    explicit vehicle_tick_budget(std::uint32_t units) : m_left(units) {}
    [[nodiscard]] bool has_left() const { return m_left > 0; }
    [[nodiscard]] std::uint32_t left() const { return m_left; }
    void spend(std::uint32_t units) { m_left = units >= m_left ? 0 : m_left - units; }

private:
    std::uint32_t m_left;
};

// Whether the cell at the body voxel lies under the sea (its centre's height through body_world,
// a quarter metre a voxel). False for a height that is not finite.
[[nodiscard]] bool vehicle_fire_cell_under_sea(const vx_mat4d& body_world,
                                               const vehicle_fire_sea_sampler& sea, const vx_vec3i& pos);

// A compartment's water as the flood check reads it: its bottom, top and water level in world height.
struct vehicle_fire_flood_level
{
    double bottom = 0.0;
    double top = 0.0;
    double level = 0.0;
    // False when the level is not finite: nothing is put out then.
    bool usable = false;
};
[[nodiscard]] vehicle_fire_flood_level vehicle_fire_flood_level_of(const c_vehicle_compartment& compartment,
                                                                   const vx_mat4d& body_world);
[[nodiscard]] bool vehicle_fire_cell_flooded(const vehicle_fire_flood_level& flood,
                                             const vx_mat4d& body_world, const vx_vec3i& pos);

class c_vehicle_fire_water_pass
{
public:
    // One share of the pass; true when a pass ended in this call or no fire burns.
    bool step(c_vehicle_body_fires& fires, const c_vehicle_compartment_set& compartments,
              const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea, vehicle_tick_budget& budget);
    // The next call starts a new pass at the outer map.
    void restart();

    // The map the pass is in: 0 the outer map, i + 1 compartment map i.
    [[nodiscard]] std::uint32_t slot() const { return m_slot; }
    // Passes ended since the body was made.
    [[nodiscard]] std::uint64_t passes() const { return m_passes; }

private:
    void begin_slot(c_vehicle_body_fires& fires, const c_vehicle_compartment_set& compartments,
                    const vx_mat4d& body_world, vehicle_tick_budget& budget);

    std::uint32_t m_slot = 0;
    bool m_begun = false;
    // The begun map's cells, and the next to check.
    vx_ring_array<vx_vec3i> m_cells;
    std::uint32_t m_next = 0;
    vx_ring_array<c_vehicle_fire_cell*> m_scratch;
    // The begun compartment map's water, read afresh at each call.
    vehicle_fire_flood_level m_flood;
    std::uint64_t m_passes = 0;
};
