/*
 * Runs a body's fire step on its own fire maps and reports what burnt. Each step gathers the
 * body's compartments, voxels and physics data, together with the settings held by the seam, into
 * one input record, steps the fires, then moves the burnt components over to the caller's list.
 */
#include "vehicle/bodies/vehicle_body_fire_map_steps.h"

#include "vehicle/bodies/c_scene_vehicle_body.h"

void vehicle_body_fire_map_steps::tick(c_scene_vehicle_body& body,
                                       vx_ring_array<c_scene_vehicle_component_base*>& burnt)
{
    // The largest 32-bit budget lets the step run through in one call, so its end flag is dropped.
    vehicle_tick_budget whole(0xFFFFFFFFu);
    (void)tick_within(body, burnt, whole);
}

bool vehicle_body_fire_map_steps::tick_within(c_scene_vehicle_body& body,
                                              vx_ring_array<c_scene_vehicle_component_base*>& burnt,
                                              vehicle_tick_budget& budget)
{
    vehicle_fire_tick_inputs inputs;
    inputs.compartments = &body.compartments;
    inputs.component_voxels = &body.component_voxels;
    inputs.physics_object = body.physics_object;
    inputs.centre_of_mass = body.centre_of_mass;
    inputs.vehicle_damage = m_vehicle_damage;
    inputs.requests = m_requests;
    inputs.fire_effects = m_fire_effects;
    inputs.vehicle_id = m_vehicle_id;
    inputs.body_unique_id = body.unique_id;

    // Partners that caught fire are on the burnt list too.
    vx_ring_array<vehicle_fire_partner> partners;
    const bool ended = body.fires.tick_step(inputs, partners, budget);
    for (c_scene_vehicle_component_base* component : body.fires.burnt_components)
    {
        burnt.push_back(component);
    }
    // The list is emptied once copied, or the next step could report the same components again.
    body.fires.burnt_components.destroy();
    return ended;
}

void vehicle_body_fire_map_steps::ignite_surface(c_scene_vehicle_body& body, const vx_vec3i& voxel,
                                                 std::int32_t surface_kind)
{
    (void)body.fires.ignite_surface(body.compartments, voxel, surface_kind);
}

std::uint64_t vehicle_body_fire_map_steps::surface_kinds_at(const c_scene_vehicle_body& body,
                                                            const vx_vec3i& voxel) const
{
    const c_vehicle_face_piece_node* wall = body.compartments.face_map.find(voxel);
    // A voxel without a wall node has no surface kinds, so the mask is 0.
    return wall == nullptr ? 0 : wall->present;
}
