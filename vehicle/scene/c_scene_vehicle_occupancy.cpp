// Occupancy, rope anchors and the ignition of a vehicle body by a world fire node.
#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <cmath>

namespace
{

// The upward full face of a cell.
constexpr std::int32_t floor_face_entry = 2;
// Cells below a fire node searched for a floor.
constexpr std::int32_t floor_search_depth = 8;

// The matrix is stored column by column: m[0] to m[2] is where the x axis goes. The cast makes
// each product double, so integer entries and float components combine without a float rounding
// step.
vx_vec3d rotate(const vx_mat3i& r, const vx_vec3& v)
{
    return vx_vec3d(static_cast<double>(r.m[0]) * v.x + r.m[3] * v.y + r.m[6] * v.z,
                    static_cast<double>(r.m[1]) * v.x + r.m[4] * v.y + r.m[7] * v.z,
                    static_cast<double>(r.m[2]) * v.x + r.m[5] * v.y + r.m[8] * v.z);
}

} // namespace

// A seat counts through is_occupied, a ladder through a non-null climbing_reference. Other
// component types are passed over, and a vehicle without bodies has no occupants.
bool c_scene_vehicle::has_occupants() const
{
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : bodies)
    {
        for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : body->components)
        {
            if (c_scene_vehicle_component_seat* seat = component->as_seat())
            {
                if (seat->is_occupied())
                    return true;
            }
            else if (c_scene_vehicle_component_ladder* ladder = component->as_ladder())
            {
                if (ladder->climbing_reference != nullptr)
                    return true;
            }
        }
    }
    return false;
}

// Gives the anchor twice, in the physics object's frame and in the world. The outputs are written
// only when the result is true. A component without a definition anchors at its cell, with no
// pivot or hook offset.
bool vehicle_component_rope_anchor(const c_scene_vehicle_component_base& component,
                                   vx_physics_scene_object*& object, vx_vec3d& local_point,
                                   vx_vec3d& world_point)
{
    const c_scene_vehicle_body* body = component.body;
    if (body == nullptr || body->physics_object == nullptr)
        return false;
    vx_vec3 pivot;
    vx_vec3 hook;
    if (component.definition != nullptr)
    {
        pivot = component.definition->constraint_pos_parent;
        // Flag bit 2 negates the whole hook offset, not a single axis of it; the pivot is left as
        // it is.
        const float m = (component.definition->mirror_flags & 2) != 0 ? -1.0f : 1.0f;
        hook = component.definition->rope_hook_offset * m;
    }
    object = body->physics_object;
    const vx_vec3d cell(component.voxel_position.x * 0.25, component.voxel_position.y * 0.25,
                        component.voxel_position.z * 0.25);
    const vx_vec3d centre(body->centre_of_mass.x, body->centre_of_mass.y, body->centre_of_mass.z);
    // The physics object's frame has its origin at the centre of mass, so that is subtracted from
    // the cell position. Cell x = 6 with a centre at 0.5 gives 1.5 - 0.5 = 1.0 before the offsets.
    local_point = cell - centre + rotate(component.orientation, pivot) + rotate(component.orientation, hook);
    world_point = object->get_transform().transform_point(local_point);
    return true;
}

// Follows the parent on each call and lights the body at most once. The position is refreshed even
// for a node that is unarmed or already ignited; a missing parent leaves it unchanged.
void fire_record_ignite_vehicle_body(vehicle_fire_node_record& node,
                                     const vehicle_fire_parent_resolver& resolver)
{
    if (node.parent_id == 0)
        return;
    vx_mat4d parent;
    if (!resolver.get_parent_transform(node.parent_id, parent))
        return;
    vx_aabbd bounds;
    resolver.get_parent_bounds(node.parent_id, bounds);
    const vx_vec3d centre = (bounds.min + bounds.max) * 0.5;
    // The relative transform counts from the centre of the parent's bounds, so the origin moves
    // there while the rotation stays.
    parent.set_translation(parent.transform_point(centre));
    node.position = vx_mat4d::product(parent, vx_mat4d_from_mat4(node.relative_transform)).translation();
    if (!node.armed || node.ignited)
        return;
    // Set before the body and floor are looked for, so a node that finds nothing to light does not
    // search again on the next call.
    node.ignited = true;
    c_scene_vehicle_body* body = resolver.get_parent_body(node.parent_id);
    if (body == nullptr || body->physics_object == nullptr)
        return;
    const vx_vec3d q = body->physics_object->get_transform().inverse().transform_point(node.position);
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
        return;
    const vx_vec3 p(static_cast<float>(q.x) + body->centre_of_mass.x,
                    static_cast<float>(q.y) + body->centre_of_mass.y,
                    static_cast<float>(q.z) + body->centre_of_mass.z);
    // Far outside any body grid: nothing to light.
    constexpr float reach = 4096.0f;
    // The limit also keeps the casts below in integer range: 4096 * 4 is 16384 cells.
    if (std::fabs(p.x) > reach || std::fabs(p.y) > reach || std::fabs(p.z) > reach)
        return;
    // Cells are centred on multiples of 0.25: 0.3 gives floor(1.2 + 0.5) = 1, the cell from 0.125
    // to 0.375.
    const vx_vec3i cell(static_cast<std::int32_t>(std::floor(p.x * 4.0f + 0.5f)),
                        static_cast<std::int32_t>(std::floor(p.y * 4.0f + 0.5f)),
                        static_cast<std::int32_t>(std::floor(p.z * 4.0f + 0.5f)));
    for (std::int32_t k = 0; k < floor_search_depth; ++k)
    {
        const vx_vec3i below(cell.x, cell.y - k, cell.z);
        const c_vehicle_face_piece_node* faces = body->compartments.face_map.find(below);
        if (faces == nullptr || (faces->present & piece_mask_bit(floor_face_entry)) == 0)
            continue;
        // A floor that does not take the fire does not end the search; the next cell down is
        // tried.
        if (body->fires.ignite_surface(body->compartments, below, 2))
            return;
    }
}
