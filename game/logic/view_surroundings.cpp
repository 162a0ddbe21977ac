/*
 * Works out how enclosed the listening point is and whether the viewpoint is under water, and
 * passes both results to a view_world. The enclosure path fetches the zones of the point's tile,
 * reduces them to one factor and writes it on each call, 0 included when there is no tile. The
 * water path keeps its state in the logic's view fields, so each call depends on what the call
 * before left there.
 */
#include "game/logic/view_surroundings.h"

#include "game/logic/c_game_logic.h"
#include "world/characters/object/c_scene_object_character.h"

#include <algorithm>
#include <cmath>

namespace
{

bool box_holds(const vx_vec3d& lo, const vx_vec3d& hi, const vx_vec3d& q)
{
    return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y && q.z >= lo.z && q.z <= hi.z;
}

// The ramp of one axis: 1 within the inner bounds, falling to 0 at the outer ones.
double band_ramp(double v, double a, double b, double outer_a, double outer_b)
{
    // The bound test also keeps a band of no width from dividing by zero. With inner bounds 0 to
    // 10 and outer -5 to 15, -2 gives 3 / 5 = 0.6 and 14 gives 1 - 4 / 5 = 0.2.
    if (v < a)
        return a > outer_a ? (v - outer_a) / (a - outer_a) : 0.0;
    if (v > b)
        return outer_b > b ? 1.0 - (v - b) / (outer_b - b) : 0.0;
    return 1.0;
}

} // namespace

float enclosure_factor(std::span<const enclosure_zone> zones, const vx_vec3d& point)
{
    double f = 0.0;
    for (const enclosure_zone& zone : zones)
    {
        // A zone whose outer box does not hold its inner box counts as disabled.
        if (zone.disabled || !box_holds(zone.outer_min, zone.outer_max, zone.inner_min) ||
            !box_holds(zone.outer_min, zone.outer_max, zone.inner_max))
            continue;
        const vx_vec3d q = zone.world_to_zone.transform_point(point);
        if (box_holds(zone.inner_min, zone.inner_max, q))
            return 1.0f;
        if (!box_holds(zone.outer_min, zone.outer_max, q))
            continue;
        // The axis nearest to leaving the outer box decides: ramps of 1, 0.6 and 0.2 give 0.2.
        const double r = std::min(
            {band_ramp(q.x, zone.inner_min.x, zone.inner_max.x, zone.outer_min.x, zone.outer_max.x),
             band_ramp(q.y, zone.inner_min.y, zone.inner_max.y, zone.outer_min.y, zone.outer_max.y),
             band_ramp(q.z, zone.inner_min.z, zone.inner_max.z, zone.outer_min.z, zone.outer_max.z)});
        if (std::isfinite(r))
            f = std::max(f, std::clamp(r, 0.0, 1.0));
    }
    return static_cast<float>(f);
}

void logic_update_enclosure_factor(view_world& world, const vx_vec3d& listening_point)
{
    float f = 0.0f;
    std::vector<enclosure_zone> zones;
    if (world.tile_enclosure_zones(listening_point, zones))
        f = enclosure_factor(zones, listening_point);
    world.set_enclosure(f);
}

vx_vec3d logic_viewpoint(const c_game_logic& logic, const c_scene_object_character* local)
{
    if (local != nullptr && !local->logic_state.is_third_person &&
        !logic.presentation().view().is_camera_detached)
        return local->logic_state.eye_position;
    return logic.presentation().view().view_position;
}

void logic_update_view_water_state(c_game_logic& logic, view_world& world, const vx_vec3d& viewpoint)
{
    const std::optional<float> compartment = world.compartment_water_level(viewpoint);
    const double sea = world.sea_surface(viewpoint);
    const bool below_sea = viewpoint.y < sea;
    // A compartment's level replaces the sea's: at height -5, with the compartment's water at -8
    // and the sea at 0, the view is below the sea surface yet not under water.
    const bool under_now = compartment ? viewpoint.y < *compartment : below_sea;

    logic.presentation().view().view_below_sea_surface = below_sea;
    // The old level must be saved before it is overwritten.
    logic.presentation().view().view_previous_water_level = logic.presentation().view().view_water_level;
    logic.presentation().view().view_water_level = compartment ? *compartment : static_cast<float>(sea);
    logic.presentation().view().view_in_vehicle_compartment = compartment.has_value();

    if (!logic.presentation().view().view_underwater && !under_now)
        return;
    if (!under_now)
    {
        logic.presentation().view().view_underwater = false;
        world.set_underwater(false, 0.0f);
        return;
    }
    logic.presentation().view().view_underwater = true;
    if (!compartment)
    {
        const float depth = static_cast<float>(sea - viewpoint.y);
        world.set_underwater(true, std::isfinite(depth) ? depth : 0.0f);
    }
}
