#include "world/scene/scene_object_upkeep.h"

#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/scene_animals.h"
#include "world/scene/scene_characters.h"

vx_vec3 scene_live_surroundings::wind_at(const vx_vec3d& position) const
{
    weather_sample sample;
    m_scene.weather.sample(sample, position, true);
    return {sample.wind_x, sample.wind_y, sample.wind_z};
}

bool scene_live_surroundings::vehicle_body_transform(std::int32_t vehicle_id, vx_mat4d& out) const
{
    if (vehicle_id <= 0)
        return false;
    return m_scene.vehicles.get_body_transform(static_cast<std::uint32_t>(vehicle_id), 0, out);
}

void scene_upkeep_events::spawn_chaff(const vx_vec3d& position, float value)
{
    if (m_session != nullptr)
        announce_to_remote_peers<c_server_to_client_event_spawn_chaff>(
            *m_session,
            [&](c_server_to_client_event_spawn_chaff& event)
            {
                event.position = position;
                event.value = vx_x32::of(value);
            });
}

void scene_upkeep_events::spawn_explosion(const vx_vec3d& position, float magnitude, float second)
{
    if (m_session != nullptr)
        announce_to_remote_peers<c_server_to_client_event_spawn_explosion>(
            *m_session,
            [&](c_server_to_client_event_spawn_explosion& event)
            {
                event.position = position;
                event.value_a = magnitude;
                event.value_b = second;
            });
}

void scene_upkeep_events::detonate_grenade(std::uint32_t object_id)
{
    if (m_session != nullptr)
        announce_to_remote_peers<c_server_to_client_event_detonate_grenade>(
            *m_session,
            [&](c_server_to_client_event_detonate_grenade& event) { event.object_id = object_id; });
}

void scene_object_upkeep(c_scene& scene, c_scene_peer_session* session, bool authority, std::uint32_t tick)
{
    scene_character_surroundings character_surroundings(scene);
    character_tick_context characters;
    characters.physics = &scene.physics;
    characters.resources = scene.character_resources;
    characters.ocean = &scene.ocean;
    characters.water_effects = &scene.water_effects;
    characters.surroundings = &character_surroundings;

    const scene_animal_water water(scene.vehicles);
    animal_tick_context animals;
    animals.physics = &scene.physics;
    animals.ocean = &scene.ocean;
    animals.water_effects = &scene.water_effects;
    animals.vehicles = &water;
    animals.resources = scene.character_resources;
    animals.tick = tick;

    scene_live_surroundings surroundings(scene);
    scene_upkeep_events events(session);
    object_upkeep_services services;
    services.physics = &scene.physics;
    services.authority = authority;
    services.events = &events;
    services.surroundings = &surroundings;
    services.characters = &characters;
    services.animals = &animals;
    services.flares = &scene.flare_effects;
    services.particles = &scene.particles;
    services.registry = &scene.objects;
    // A tick may spawn records; each record is visited once, at its place when the step began.
    const std::uint32_t count = scene.objects.live_records().size();
    for (std::uint32_t i = 0; i < count && i < scene.objects.live_records().size(); ++i)
    {
        c_object_record* record = scene.objects.live_records().at(i);
        if (record->live_object)
            record->update(services);
    }
    scene.objects.reattach_bombs(scene.physics, scene.vehicles);
}
