#include "world/scene/scene_wildlife_services.h"

#include "effects_audio/effects/c_water_effects.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "world/environment/c_scene_ocean.h"
#include "world/environment/wildlife/c_fish.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_object_registry.h"
#include "world/objects/c_scene_object.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/tiles/c_world_tiles.h"

#include <algorithm>
#include <cmath>

ocean_surface_sample scene_wildlife_services::surface_at(const vx_vec3d& position) const
{
    return ocean_get_surface(m_ocean, position);
}

void scene_wildlife_services::add_scare_sources(vx_ring_array<wildlife_scare_source>& out) const
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        const c_scene_vehicle& vehicle = *entry->vehicle;
        const vx_physics_scene_object* main = vehicle.bodies.at(0)->physics_object;
        vx_aabbd bounds;
        if (main == nullptr || !vehicle.compute_world_bounds(bounds))
            continue;
        const vx_vec3d diagonal = bounds.max - bounds.min;
        out.push_back({wildlife_scare_source::kind_body, main->transform.translation(),
                       static_cast<float>(diagonal.length()), 0.0f});
    }
}

bool scene_wildlife_services::water_at(const vx_vec3d& point, double reach, double& level,
                                       vx_vec3& velocity) const
{
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        const c_scene_vehicle& vehicle = *entry->vehicle;
        for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
        {
            // Only bodies whose reach, grown by the fish's length, holds the point are asked.
            vx_vec3d centre;
            double body_reach = 0.0;
            if (!vehicle.carrier_reach(b, centre, body_reach))
                continue;
            const vx_vec3d offset = point - centre;
            if (offset.dot(offset) > (body_reach + reach) * (body_reach + reach))
                continue;
            const void* compartment = nullptr;
            float height = 0.0f;
            if (!vehicle.query_water_level(b, point, compartment, height))
                continue;
            level = height;
            velocity = {};
            if (const vx_physics_scene_object* object = vehicle.bodies.at(b)->physics_object)
            {
                const vx_vec3 arm = vx_vec3_from_vec3d(point - object->transform.translation());
                velocity = object->linear_velocity + vx_vec3_cross(object->angular_velocity, arm);
            }
            return true;
        }
    }
    return false;
}

void scene_wildlife_services::character_sources::add_scare_sources(
    vx_ring_array<wildlife_scare_source>& out) const
{
    for (const c_object_record* record : m_objects.live_records())
    {
        if (record == nullptr || !record->is_character() || !record->live_object)
            continue;
        const c_scene_object& object = *record->live_object;
        const vx_vec3d at = object.transform.translation();
        const vx_vec3d step = at - object.transform_previous.translation();
        const double step_squared = step.dot(step);
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
            continue;
        out.push_back({wildlife_scare_source::kind_character, at, 5.0f,
                       std::isfinite(step_squared) ? static_cast<float>(std::min(step_squared, 1e6)) : 0.0f});
    }
}

std::uint32_t scene_wildlife_services::peer_count() const
{
    return session != nullptr ? session->peer_count() : 0;
}

wildlife_peer scene_wildlife_services::peer_at(std::uint32_t index) const
{
    wildlife_peer result;
    const c_scene_peer& peer = static_cast<const c_scene_peer_session&>(*session).peer_at(index);
    result.local = peer.peer_id() == 0;
    if (!peer.is_joined() || !peer.has_update())
        return result;
    result.reported_position = peer.streaming_position();
    if (const c_object_record* record = peer.character())
    {
        result.has_character = true;
        result.character_position = record->live_object ? record->live_object->transform.translation()
                                                        : record->transform.translation();
    }
    return result;
}

void scene_wildlife_services::spawn_fish(std::int32_t species, const vx_vec3d& position,
                                         const vx_vec3& heading, float scale)
{
    if (session == nullptr)
        return;
    announce_to_every_peer<c_server_to_client_event_spawn_fish>(
        *session,
        [&](auto& event)
        {
            event.value_a = static_cast<std::uint32_t>(species);
            event.position = position;
            event.vector = {vx_x32::of(heading.x), vx_x32::of(heading.y), vx_x32::of(heading.z)};
            event.value_b = scale;
        });
}

void scene_wildlife_services::despawn_fish(std::uint32_t uid)
{
    if (session == nullptr)
        return;
    announce_to_remote_peers<c_server_to_client_event_despawn_fish>(*session, [&](auto& event)
                                                                    { event.fish_id = uid; });
}

void scene_wildlife_services::sync_fish(std::uint32_t index, const c_fish& fish)
{
    if (session == nullptr || index >= session->peer_count())
        return;
    c_scene_peer& peer = session->peer_at(index);
    if (!peer.is_joined() || !peer.has_update())
        return;
    vx_owned_ptr<c_server_to_client_event_sync_fish> event =
        vx_make_owned<c_server_to_client_event_sync_fish>();
    event->fish_id = fish.uid;
    event->value_a = vx_x32::of(fish.fish_state);
    event->value_b = fish.turn_factor;
    event->value_c = vx_x32::of(fish.door_stuck);
    event->vector = {vx_x32::of(fish.target_heading.x), vx_x32::of(fish.target_heading.y),
                     vx_x32::of(fish.target_heading.z)};
    event->value_d = static_cast<std::int16_t>(fish.scare_timer);
    event->value_e = static_cast<std::int16_t>(fish.jump_timer);
    event->value_f = static_cast<std::int16_t>(fish.out_of_water_timer);
    peer.append_update_event(std::move(event));
}

bool scene_wildlife_services::tile_at(const vx_vec3d& position, bool& open_sea, float& floor_height) const
{
    const c_pseudo_data_tile* tile = m_tiles.find_tile_at_position(position);
    if (tile == nullptr)
        return false;
    open_sea = tile->file_name.is_empty();
    floor_height = tile->sea_floor_height;
    return true;
}

c_simulating_tile* scene_wildlife_services::content_at(const vx_vec3d& position) const
{
    // Only a tile in the world has its perches placed.
    const c_pseudo_data_tile* tile = m_tiles.find_tile_at_position(position);
    if (tile == nullptr || !tile->data || !tile->data->activated)
        return nullptr;
    return tile->data.get();
}

void scene_wildlife_services::splash(const vx_vec3d& position, float size)
{
    (void)m_water.spawn(nullptr, position, size);
}
