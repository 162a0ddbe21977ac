// A vehicle's developer drawing, through the debug drawer: each body's overlay.
#include "engine/core/vx_debug_drawer.h"
#include "vehicle/bodies/body_debug_overlay.h"
#include "vehicle/scene/c_scene_vehicle.h"

namespace
{

constexpr std::uint32_t debug_flag_bodies = 0x10;

} // namespace

void c_scene_vehicle::draw_debug(vx_debug_drawer& drawer, std::uint32_t view_flags, std::uint32_t) const
{
    if ((view_flags & debug_flag_bodies) == 0)
        return;
    if (!transform_is_finite(transform))
        return;
    // A static main body leaves out every body's compartments.
    const bool skip_compartments = !bodies.empty() && bodies.at(0)->is_static;
    for (std::uint32_t index = 0; index < bodies.size(); ++index)
    {
        const c_scene_vehicle_body& body = *bodies.at(index);
        if (body.voxel_count == 0)
            continue;
        body_draw_debug(body, drawer, transform, skip_compartments, index);
    }
}
