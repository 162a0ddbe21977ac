// A vehicle's developer drawing, through the debug drawer: the bodies' boxes.
#include "engine/core/vx_debug_drawer.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <cmath>

namespace
{

constexpr std::uint32_t debug_flag_bodies = 0x10;
constexpr double debug_voxel_size = 0.25;
constexpr vx_color debug_body_colour{128, 255, 128, 255};

} // namespace

void c_scene_vehicle::draw_debug(vx_debug_drawer& drawer, std::uint32_t view_flags, std::uint32_t) const
{
    if ((view_flags & debug_flag_bodies) == 0)
        return;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        if (body->voxel_count == 0)
            continue;
        const vx_vec3d half{(body->voxel_max.x - body->voxel_min.x + 1) * debug_voxel_size * 0.5,
                            (body->voxel_max.y - body->voxel_min.y + 1) * debug_voxel_size * 0.5,
                            (body->voxel_max.z - body->voxel_min.z + 1) * debug_voxel_size * 0.5};
        // A physics object sits at the box's centre; without one the box is placed in the vehicle.
        vx_vec3d centre{};
        vx_mat4d world = transform;
        if (body->physics_object != nullptr)
            world = body->physics_object->get_transform();
        else
            centre = {(body->voxel_min.x + body->voxel_max.x) * 0.5 * debug_voxel_size,
                      (body->voxel_min.y + body->voxel_max.y) * 0.5 * debug_voxel_size,
                      (body->voxel_min.z + body->voxel_max.z) * 0.5 * debug_voxel_size};
        if (!transform_is_finite(world))
            continue;
        drawer.draw_box_min_max(world, {centre.x - half.x, centre.y - half.y, centre.z - half.z},
                                {centre.x + half.x, centre.y + half.y, centre.z + half.z}, debug_body_colour);
    }
}
