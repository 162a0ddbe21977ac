/*
 * Carries a burning fire node over to vehicle bodies: its world position is taken into a body's
 * voxel grid, and a short walk down that grid looks for a compartment voxel to light. The
 * scene-wide method picks the bodies and builds their transforms, then leaves the search and the
 * ignition to the per-body function.
 */
#include "world/scene/vehicle_tile_fires.h"
#include "engine/core/math/vx_mat.h"

#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/voxel_orientation_table.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_vehicle_local_container.h"

#include <cmath>

namespace
{

// The face kind whose surface faces up (a floor).
std::int32_t upward_face_kind()
{
    // The search runs once, on the first call, and the result is kept; kind 0 is the fallback when
    // no direction equals straight up.
    static const std::int32_t kind = []
    {
        for (std::int32_t k = 0; k < 6; ++k)
        {
            if (voxel_entry_direction(k) == vx_vec3i{0, 1, 0})
            {
                return k;
            }
        }
        return 0;
    }();
    return kind;
}

} // namespace

bool tile_fire_ignite_body(const world_fire_node& node, const vx_mat4d& body_transform,
                           const c_vehicle_compartment_set& compartments, c_vehicle_body_fires& fires)
{
    // Written as a negated comparison so that an intensity that is not a number is turned away
    // too.
    if (!node.armed || !(node.intensity > 0.0f))
    {
        return false;
    }
    const vx_vec3d local = vx_mat4d_inverse_transform_point(body_transform, node.position);
    // A body grid spans 512 voxels each way at most; beyond (or not a number) the fire is elsewhere.
    constexpr double limit = 512.0;
    // Four voxels per metre, rounded to the nearest: a local height of 1.3 m gives 5.2, so voxel
    // 5.
    double voxel[3] = {std::round(local.x * 4.0), std::round(local.y * 4.0), std::round(local.z * 4.0)};
    for (const double v : voxel)
    {
        // Must come before the casts below, since converting a double that does not fit an int32
        // is undefined.
        if (!(std::abs(v) <= limit))
        {
            return false;
        }
    }
    vx_vec3i at{static_cast<std::int32_t>(voxel[0]), static_cast<std::int32_t>(voxel[1]),
                static_cast<std::int32_t>(voxel[2])};
    // The bound is inclusive, so nine voxels are tried: from y = 5 down to y = -3. Down is the
    // body's own axis and tilts with the vehicle.
    for (std::int32_t step = 0; step <= tile_fire_reach_voxels; ++step, --at.y)
    {
        if (compartments.voxel_compartment_map.find(at) != nullptr)
        {
            // The walk ends at the first compartment voxel, even when nothing new is lit there.
            return fires.ignite_surface(compartments, at, upward_face_kind());
        }
    }
    return false;
}

void c_vehicle_tile_fires::fire_acts_on_vehicles(const world_fire_node& node)
{
    // The per-body test repeated up front, which spares an unlit node the walk over all vehicles.
    if (!node.armed || !(node.intensity > 0.0f))
    {
        return;
    }
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_container.entries)
    {
        if (!entry->is_ready_with_bodies())
        {
            continue;
        }
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            if (body->physics_object == nullptr)
            {
                continue;
            }
            // The physics object sits at the centre of mass; the voxels are about the body's origin.
            vx_mat4d to_origin;
            to_origin.set_translation({-static_cast<double>(body->centre_of_mass.x),
                                       -static_cast<double>(body->centre_of_mass.y),
                                       -static_cast<double>(body->centre_of_mass.z)});
            // The result is dropped on purpose of reach: one node can light several bodies.
            tile_fire_ignite_body(node, vx_mat4d::product(body->physics_object->transform, to_origin),
                                  body->compartments, body->fires);
        }
    }
}
