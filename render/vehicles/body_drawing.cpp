/*
 * Gathers what a vehicle body shows: the geometry of its chunk pieces goes into a plain list, and
 * its tread links, moving parts and extra meshes go into the draw arrays of the caller. The
 * component path places the links first, then animates the components, then adds the extras if
 * asked. Nothing is kept between calls, and output is appended to what the caller passes in.
 */
#include "render/vehicles/body_drawing.h"

#include "engine/platform/gpu/c_resource_object.h"
#include "render/collector/mesh_batch_submission.h"
#include "render/queue/c_render_mesh_item.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "vehicle/bodies/tread_link_placement.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

namespace
{

// The component's place in its body: its orientation with translation voxel position x 0.25.
vx_mat4d component_local(const c_scene_vehicle_component_dynamic_base& component)
{
    vx_mat4d local;
    local.set_rotation(component.orientation.to_mat3());
    const vx_vec3i& v = component.voxel_position;
    local.set_translation({v.x * 0.25, v.y * 0.25, v.z * 0.25});
    return local;
}

} // namespace

void vehicle_body_collect_pieces(const c_scene_vehicle_body& body, std::uint32_t part, bool damage,
                                 std::vector<vehicle_body_piece_draw>& out)
{
    // Guards the index into each item's geometry array below; an out-of-range part adds nothing.
    if (part >= vehicle_chunk_mesh_parts)
        return;
    const vehicle_render_chunk_set& set = damage ? body.damage_chunks : body.block_chunks;
    for (const c_vehicle_render_chunk& chunk : set.map.chunks)
    {
        for (const c_vehicle_render_chunk_item& item : chunk.items)
        {
            // The cast gives null both for an empty slot and for an object of another kind, so one
            // test covers the two.
            const auto* object = dynamic_cast<const c_resource_object_geometry*>(item.geometry[part].object);
            if (object != nullptr && object->resource != nullptr)
                out.push_back({object->resource});
        }
    }
}

void vehicle_body_draw_components(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                  const vx_mat4d& transform, const vx_mat4d& transform_prev,
                                  std::uint8_t value, bool render_extra, bool near, std::uint8_t byte_a,
                                  std::uint8_t byte_b, std::uint32_t colour)
{
    vehicle_body_draw_track_links(body, arrays, transform, transform_prev);
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        // Detail parts are left out when the body is not near; other animated parts are drawn at
        // any distance.
        if (component == nullptr || !component->has_animated_parts() ||
            (!near && component->is_detail_part()))
            continue;
        // Applied to both world transforms, so a component keeps its place in the body in the
        // previous frame too.
        const vx_mat4d local = component_local(*component);
        component->animate_parts(arrays, vx_mat4d::product(transform, local),
                                 vx_mat4d::product(transform_prev, local), body.is_static, value, near,
                                 byte_a, byte_b, colour);
    }
    if (!render_extra)
        return;
    // A second pass with no filter but the null check, so components skipped above still add their
    // extras, and these follow the animated parts in the arrays.
    for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
    {
        if (component != nullptr)
            component->render_extra(arrays.draw_items, transform);
    }
}

void vehicle_body_draw_components(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                  const vx_mat4d& transform, const vx_mat4d& transform_prev, bool near,
                                  std::uint32_t colour)
{
    vehicle_body_draw_components(body, arrays, transform, transform_prev, 0, false, near, 0, 0, colour);
}

void vehicle_body_draw_track_links(c_scene_vehicle_body& body, render_batch_arrays& arrays,
                                   const vx_mat4d& transform, const vx_mat4d& transform_prev)
{
    const vx_mat4d frame = tread_physics_frame(body, transform);
    // Only the body's translation is carried over to the previous transforms. Moving from x = 10
    // to x = 11 gives a shift of -1 for each link, which keeps its current rotation.
    const vx_vec3d shift = transform_prev.translation() - transform.translation();
    for (const vx_owned_ptr<c_vehicle_tread_loop>& loop : body.tread_loops)
    {
        tread_link_lead lead;
        // Skips an empty slot, a loop that yields no lead and a lead without a link mesh, so the
        // mesh is set wherever links are placed.
        if (!loop || !tread_link_lead_of(*loop, lead) || lead.mesh == nullptr)
            continue;
        place_tread_links(*loop, lead,
                          [&](const tread_link_placement& link)
                          {
                              const vx_mat4d at = vx_mat4d::product(frame, link.transform);
                              vx_mat4d before = at;
                              before.set_translation(at.translation() + shift);
                              render_list_add_item(arrays.draw_items, at, before, lead.mesh, render_no_colors,
                                                   false, false, false);
                          });
    }
}
