#pragma once
// c_vehicle_fire_water_pass: a body's fire water check spread over ticks. Each call goes on where
// the last one stopped, in a fixed order (the outer map, then each compartment map by index; the
// cells of a small map in the tree's order as they stood when the map was begun, those of a large
// one slab by slab along x, each slab's cells in the tree's order as they stood when the slab was
// taken) and checks cells while the vehicle's tick budget lasts, at most one whole pass per call.
// A cell found under the sea or under its compartment's water goes out at once, as in the whole
// check; a cell lit where the pass has been waits for the next pass. So the results may lag by a
// pass, and nothing is lost; no single call copies more than one slab of a large map.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/bodies/vehicle_tick_budget.h"

#include <cstdint>

class c_vehicle_body_fires;
class c_vehicle_compartment;
class c_vehicle_compartment_set;
class c_vehicle_fire_cell;
class vehicle_fire_sea_sampler;

// Units of per-cell fire work one vehicle may do in one tick: one for each map begun, each slab
// taken and each cell checked, 16 more for each cell put out, and, once in a call that puts cells
// out, one more per vehicle_fire_pass_list_per_unit active nodes (the walk that takes their nodes
// out of the list). Measured to keep a vehicle's fire work well under 2 ms of the tick (about
// 0.3 us a unit).
inline constexpr std::uint32_t vehicle_fire_tick_budget = 2048;
inline constexpr std::uint32_t vehicle_fire_pass_list_per_unit = 256;
// A map of more cells than this is taken slab by slab.
inline constexpr std::uint32_t vehicle_fire_pass_whole_map = 512;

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
    bool step_cells(c_vehicle_body_fires& fires, const c_vehicle_compartment_set& compartments,
                    const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea,
                    vehicle_tick_budget& budget);
    void begin_slot(c_vehicle_body_fires& fires, const c_vehicle_compartment_set& compartments,
                    const vx_mat4d& body_world, vehicle_tick_budget& budget);
    // The begun map's next slab into m_cells.
    void take_slab(const c_vehicle_body_fires& fires);

    std::uint32_t m_slot = 0;
    bool m_begun = false;
    // The begun map's cells, and the next to check.
    vx_ring_array<vx_vec3i> m_cells;
    std::uint32_t m_next = 0;
    // A large map: its occupied box when begun and the next slab's x; false for a small map.
    bool m_slabs = false;
    vx_vec3i m_low;
    vx_vec3i m_high;
    std::int32_t m_slab_x = 0;
    vx_ring_array<c_vehicle_fire_cell*> m_scratch;
    // The begun compartment map's water, read afresh at each call.
    vehicle_fire_flood_level m_flood;
    std::uint64_t m_passes = 0;
};
