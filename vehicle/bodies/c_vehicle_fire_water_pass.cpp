/*
 * Puts out a body's fire cells that lie under the sea or under their compartment's water, a
 * budgeted share per call. step runs step_cells and then settles the active list. step_cells goes
 * slot by slot: begin_slot or take_slab copies cell positions into m_cells, and the loop checks
 * them one at a time. The members hold the place between calls, so a return for want of budget has
 * to leave them ready to go on.
 */
#include "vehicle/bodies/c_vehicle_fire_water_pass.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"

#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <algorithm>
#include <cmath>

namespace
{

// Half a quarter-metre cell: the height tests take the centre's height plus or minus this as the
// cell's top and bottom, however the body is turned.
constexpr double water_pass_cell_half = 0.125;
// What putting out a cell costs besides its check: its neighbours looked up and woken, its cell
// and index entry removed (about 5 us measured on a lattice, with the list walk shared out).
constexpr std::uint32_t water_pass_put_out_units = 16;

// The world point of a cell's centre (voxel i spans [0.25 i, 0.25 (i + 1)) in the walk).
vx_vec3d water_pass_cell_centre(const vx_mat4d& body_world, const vx_vec3i& pos)
{
    // Voxel 3 gives 3 * 0.25 + 0.125 = 0.875, the middle of 0.75 to 1.0.
    const vx_vec3d centre(pos.x * 0.25 + 0.125, pos.y * 0.25 + 0.125, pos.z * 0.25 + 0.125);
    return vx_mat4d_transform_point(body_world, centre);
}

} // namespace

bool vehicle_fire_cell_under_sea(const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea,
                                 const vx_vec3i& pos)
{
    const vx_vec3d centre = water_pass_cell_centre(body_world, pos);
    const double y = centre.y;
    // Without the finite test a height of minus infinity would pass below as deep under water.
    if (!std::isfinite(y) || y - water_pass_cell_half > sea.highest)
        return false;
    // The margin of 10 settles deep cells without sampling the sea: with lowest at -2, a cell
    // centred at -13 has its top at -12.875, below -12.
    if (sea.lowest - 10.0 > y + water_pass_cell_half)
        return true;
    return sea.height_at(centre) > y - water_pass_cell_half;
}

vehicle_fire_flood_level vehicle_fire_flood_level_of(const c_vehicle_compartment& compartment,
                                                     const vx_mat4d& body_world)
{
    vehicle_fire_flood_level flood;
    flood.bottom = compartment.bottom_height;
    flood.top = compartment.top_height;
    const vx_vec3d sample = vx_mat4d_transform_point(body_world, vx_vec3d_from_vec3(compartment.centroid));
    // Half the height below the centroid is the floor, and the fill raises the level from there:
    // centroid at 10, bottom 9, top 11 and fill 0.25 give 10 - 1 + 0.5 = 9.5.
    flood.level = sample.y - (flood.top - flood.bottom) / 2.0 +
                  (flood.top - flood.bottom) * static_cast<double>(compartment.fill);
    // A bottom, top or fill that is not finite carries through the sum into level, so this one
    // test covers them too.
    flood.usable = std::isfinite(flood.level);
    return flood;
}

bool vehicle_fire_cell_flooded(const vehicle_fire_flood_level& flood, const vx_mat4d& body_world,
                               const vx_vec3i& pos)
{
    if (!flood.usable)
        return false;
    const double y = water_pass_cell_centre(body_world, pos).y;
    if (!std::isfinite(y) || y - water_pass_cell_half > flood.top)
        return false;
    // A cell wholly below the compartment's bottom counts as flooded whatever the fill. Otherwise
    // the level must be above the cell's bottom: 9.5 floods a cell centred at 9.6, whose bottom is
    // 9.475.
    return flood.bottom > y + water_pass_cell_half || flood.level > y - water_pass_cell_half;
}

void c_vehicle_fire_water_pass::restart()
{
    // m_passes is kept. The slab bounds may stay stale, since they are read only while m_slabs is
    // true.
    m_slot = 0;
    m_begun = false;
    m_cells.clear_keeping_storage();
    m_next = 0;
    m_slabs = false;
}

void c_vehicle_fire_water_pass::begin_slot(c_vehicle_body_fires& fires,
                                           const c_vehicle_compartment_set& compartments,
                                           const vx_mat4d& body_world, vehicle_tick_budget& budget)
{
    const c_vehicle_fire_map& map = m_slot == 0 ? fires.outer_map : *fires.compartment_maps.at(m_slot - 1);
    m_cells.clear_keeping_storage();
    m_next = 0;
    m_begun = true;
    m_slabs = false;
    // Charged for an empty map too, so a body with many empty maps still stops at its budget.
    budget.spend(1);
    if (map.cell_count() == 0)
        return;
    if (m_slot != 0)
    {
        m_flood = vehicle_fire_flood_level_of(*compartments.compartments.at(m_slot - 1), body_world);
        // With m_cells empty and m_slabs false, step_cells moves straight on to the next slot.
        if (!m_flood.usable)
            return;
    }
    // 512 cells are still copied whole, 513 go by slabs; the same call that tests the bounds fills
    // m_low and m_high.
    if (map.cell_count() > vehicle_fire_pass_whole_map && map.cells.occupied_bounds(m_low, m_high))
    {
        m_slabs = true;
        m_slab_x = m_low.x;
        return;
    }
    // Positions are kept, not cell pointers, because a cell may be gone by the time a later call
    // reaches it.
    map.all_cells(m_scratch);
    for (const c_vehicle_fire_cell* cell : m_scratch)
        m_cells.push_back(cell->pos);
    m_scratch.clear_keeping_storage();
}

void c_vehicle_fire_water_pass::take_slab(const c_vehicle_body_fires& fires)
{
    const c_vehicle_fire_map& map = m_slot == 0 ? fires.outer_map : *fires.compartment_maps.at(m_slot - 1);
    m_cells.clear_keeping_storage();
    m_next = 0;
    m_scratch.clear_keeping_storage();
    // Both corners share m_slab_x, so the box is one voxel thick in x. An empty slab leaves
    // m_cells empty, and the loop takes the next one.
    map.cells.query_box(m_scratch, {m_slab_x, m_low.y, m_low.z}, {m_slab_x, m_high.y, m_high.z});
    for (const c_vehicle_fire_cell* cell : m_scratch)
        m_cells.push_back(cell->pos);
    m_scratch.clear_keeping_storage();
    ++m_slab_x;
}

bool c_vehicle_fire_water_pass::step(c_vehicle_body_fires& fires,
                                     const c_vehicle_compartment_set& compartments,
                                     const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea,
                                     vehicle_tick_budget& budget)
{
    // The cells put out in this call leave the active list together, in one walk of it.
    const bool ended = step_cells(fires, compartments, body_world, sea, budget);
    fires.settle_active_list();
    return ended;
}

bool c_vehicle_fire_water_pass::step_cells(c_vehicle_body_fires& fires,
                                           const c_vehicle_compartment_set& compartments,
                                           const vx_mat4d& body_world, const vehicle_fire_sea_sampler& sea,
                                           vehicle_tick_budget& budget)
{
    // A slot needs both a fire map and a compartment: 3 maps and 2 compartments give 3 slots, the
    // outer map included. If the lists shrank since the last call, m_slot may be past the end, and
    // the pass starts over uncounted.
    const std::uint32_t slots = 1 + std::min(fires.compartment_maps.size(), compartments.compartments.size());
    if (m_slot >= slots)
        restart();
    if (fires.empty())
    {
        // Nothing burns: the next fire starts a fresh pass.
        restart();
        return true;
    }
    // The compartment's water may have moved since the map was begun.
    if (m_begun && m_slot != 0)
        m_flood = vehicle_fire_flood_level_of(*compartments.compartments.at(m_slot - 1), body_world);
    bool list_walk_paid = false;
    for (;;)
    {
        if (!m_begun)
        {
            if (!budget.has_left())
                return false;
            begin_slot(fires, compartments, body_world, budget);
            continue;
        }
        if (m_next < m_cells.size())
        {
            if (!budget.has_left())
                return false;
            // m_next moves on before the check, so a later call never repeats this cell.
            const vx_vec3i pos = m_cells.at(m_next++);
            budget.spend(1);
            c_vehicle_fire_map& map = m_slot == 0 ? fires.outer_map : *fires.compartment_maps.at(m_slot - 1);
            // A cell put out since the map was begun is passed over.
            if (map.find(pos) == nullptr)
                continue;
            const bool wet = m_slot == 0 ? vehicle_fire_cell_under_sea(body_world, sea, pos)
                                         : vehicle_fire_cell_flooded(m_flood, body_world, pos);
            if (wet)
            {
                // The first cell put out in a call pays for the walk of the active list at its end.
                if (!list_walk_paid)
                    budget.spend(fires.active_nodes.size() / vehicle_fire_pass_list_per_unit);
                list_walk_paid = true;
                // With 1000 active nodes the first wet cell costs 1 + 1000 / 256 + 16 = 20 units,
                // later ones in the call 17.
                budget.spend(water_pass_put_out_units);
                fires.put_out_cell(map, pos);
            }
            continue;
        }
        if (m_slabs && m_slab_x <= m_high.x)
        {
            if (!budget.has_left())
                return false;
            take_slab(fires);
            budget.spend(1);
            continue;
        }
        // Cleared before the slot moves on, so that begin_slot runs for the next map, in this call
        // or a later one.
        m_begun = false;
        if (++m_slot >= slots)
        {
            m_slot = 0;
            ++m_passes;
            return true;
        }
    }
}
