#include "world/scene/scene_volcano_world.h"

#include "vehicle/bodies/c_scene_vehicle_body.h"

#include "net/messages/server_to_client_events.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/physics_owner_tag.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// A fraction of the process's generator, 0 to 1.
double draw_fraction()
{
    return static_cast<double>(std::rand() & 0x7fff) / 32767.0;
}

c_object_record* burnt_record(const void* owner)
{
    switch (owner != nullptr ? *static_cast<const std::int32_t*>(owner) : 0)
    {
    case 2:
        return static_cast<const physics_character_owner*>(owner)->owner;
    case 4:
        return static_cast<const animal_owner_tag*>(owner)->owner;
    case 12:
        return static_cast<const creature_physics_user*>(owner)->owner;
    default:
        return nullptr;
    }
}

} // namespace

void scene_volcano_world::overlap_sphere(const vx_vec3d& centre, float radius,
                                         vx_ring_array<vx_physics_scene_object*>& out)
{
    out.clear_keeping_storage();
    // A scene whose physics world is not made yet holds nothing to push.
    if (m_scene.physics.simulation().has_world())
        (void)m_scene.physics.overlap_sphere(centre, radius, out);
}

void scene_volcano_world::apply_impulse(vx_physics_scene_object* object, const vx_vec3& impulse)
{
    m_scene.physics.apply_impulse(object, impulse, {0.0f, 0.0f, 0.0f}, true);
}

void scene_volcano_world::strike_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index)
{
    const vehicle_local_entry* entry = m_scene.vehicles.get_entry(vehicle_id);
    if (entry == nullptr || entry->state == vehicle_state_removing || !entry->is_ready_with_bodies() ||
        body_index >= entry->vehicle->bodies.size())
        return;
    const c_scene_vehicle& vehicle = *entry->vehicle;
    vx_aabbd bounds;
    if (!vehicle.compute_world_bounds(bounds))
        return;
    const vx_vec3d extent = bounds.max - bounds.min;
    vx_vec3d point;
    point.z = bounds.min.z + draw_fraction() * extent.z;
    point.y = bounds.min.y + draw_fraction() * extent.y;
    point.x = bounds.min.x + draw_fraction() * extent.x;
    vx_vec3d direction;
    direction.z = draw_fraction() * 2.0 - 1.0;
    direction.y = draw_fraction() * 2.0 - 1.0;
    direction.x = draw_fraction() * 2.0 - 1.0;
    const double length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    direction = length > 0.0 ? direction * (1.0 / length) : vx_vec3d{1.0, 0.0, 0.0};
    const double largest = std::max({extent.x, extent.y, extent.z});
    m_hits.clear_keeping_storage();
    if (!vehicle.raycast_voxels(point - direction * (largest / 2.0), point + direction * (largest / 2.0),
                                m_hits, false, m_scratch) ||
        m_session == nullptr)
        return;
    const vehicle_voxel_hit& hit = m_hits.at(0);
    if (hit.body == nullptr)
        return;
    const float strength = 500.0f + 500.0f * static_cast<float>(std::rand() % 32768) / 32767.0f;
    const vx_vec3 voxel_point{static_cast<float>(hit.voxel.x) * 0.25f,
                              static_cast<float>(hit.voxel.y) * 0.25f,
                              static_cast<float>(hit.voxel.z) * 0.25f};
    const vx_vec3 local = voxel_point - hit.body->centre_of_mass;
    std::uint32_t index = body_index;
    for (std::uint32_t i = 0; i < vehicle.bodies.size(); ++i)
    {
        if (vehicle.bodies.at(i).get() == hit.body)
            index = i;
    }
    announce_to_every_peer<c_server_to_client_event_add_vehicle_physics_contact>(
        *m_session,
        [&](auto& event)
        {
            event.value_a = hit.component != nullptr ? 1 : 0;
            event.vehicle_id = vehicle_id;
            event.body_index = index;
            event.vector_a = local;
            event.vector_b = {};
            event.amount = strength;
            event.flag = false;
            event.value_b = std::min(strength / 2000.0f, 4.0f);
        });
}

void scene_volcano_world::burn(vx_physics_scene_object* object)
{
    if (object == nullptr || m_session == nullptr)
        return;
    const c_object_record* record = burnt_record(object->user_data.load(std::memory_order_acquire));
    if (record == nullptr || !record->live_object || record->is_removed ||
        (record->is_character() && record->pseudo_incapacitated_ticks == 0))
        return;
    const std::uint32_t id = record->id;
    announce_to_every_peer<c_server_to_client_event_damage_character>(*m_session,
                                                                      [&](auto& event)
                                                                      {
                                                                          event.character_id = id;
                                                                          event.amount = 3.0f;
                                                                          event.flag_a = true;
                                                                          event.flag_b = false;
                                                                          event.flag_c = false;
                                                                          event.vector_a = {};
                                                                          event.vector_b = {0.0f, 1.0f, 0.0f};
                                                                      });
}
