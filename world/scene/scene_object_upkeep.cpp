#include "world/scene/scene_object_upkeep.h"
#include "world/scene/scene_creatures.h"

#include "effects_audio/effects/flare_effect_store.h"
#include "net/messages/server_to_client_events.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/scene_animals.h"
#include "world/scene/scene_characters.h"

#include <cstddef>
#include <vector>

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

namespace
{

// The upkeep walks records, their live objects and bodies scattered over the heap, a few lines of
// each. Once they outgrow the caches every record waited on memory in turn; asking for the lines a
// few records ahead, each stage once the pointer it follows has arrived (the record first, then
// its live object, then the body and effect records the live object points to), keeps the time
// per record flat as the world grows.
constexpr std::uint32_t record_lookahead = 16;
constexpr std::uint32_t live_lookahead = 8;
constexpr std::uint32_t body_lookahead = 4;

void prefetch_lines(const void* at, std::size_t bytes)
{
    const auto* p = static_cast<const char*>(at);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(p + offset);
}

template <typename T>
void prefetch_target(const vx_shared_ptr<T>& handle, std::size_t bytes)
{
    if (const T* target = handle.get())
        prefetch_lines(target, bytes);
}

// The record's fields every update reads and writes: the removal flag, the transform, the live
// object and the upkeep's own fields after it, and the id.
void prefetch_record(const c_object_record& record)
{
    const auto* from = reinterpret_cast<const char*>(&record.is_removed);
    const auto* to = reinterpret_cast<const char*>(&record.item_tracker + 1);
    prefetch_lines(from, static_cast<std::size_t>(to - from));
    __builtin_prefetch(&record.id);
}

// The live object's transform and effect handles; a movable's body pointer and size follow within
// a line of the fire node's handle.
void prefetch_live(const c_object_record& record)
{
    const c_scene_object* live = record.live_object.get();
    if (live == nullptr)
        return;
    prefetch_lines(live, 64 + sizeof(live->transform));
    __builtin_prefetch(&live->flare);
    prefetch_lines(&live->fire_node, 2 * 64);
}

// A movable's body velocity and the flare, glow or fire records the live object holds.
void prefetch_body(const c_object_record& record)
{
    c_scene_object* live = record.live_object.get();
    if (live == nullptr)
        return;
    const c_scene_object_movable* movable = live->as_movable();
    if (movable != nullptr && movable->body != nullptr)
        __builtin_prefetch(&movable->body->linear_velocity);
    prefetch_target(live->flare, sizeof(flare_record));
    prefetch_target(live->glow, sizeof(glow_record));
    prefetch_target(live->fire_node, sizeof(world_fire_node));
}

} // namespace

void scene_object_upkeep(c_scene& scene, c_scene_peer_session* session, bool authority, std::uint32_t tick)
{
    scene_character_surroundings character_surroundings(scene, &scene.vehicle_water);
    character_tick_context characters;
    characters.physics = &scene.physics;
    characters.resources = scene.character_resources;
    characters.ocean = &scene.ocean;
    characters.water_effects = &scene.water_effects;
    characters.surroundings = &character_surroundings;

    scene.vehicle_water.rebuild(scene.vehicles, scene.physics.idle_threads());
    const scene_animal_water water(scene.vehicles, &scene.vehicle_water);
    animal_tick_context animals;
    animals.physics = &scene.physics;
    animals.ocean = &scene.ocean;
    animals.water_effects = &scene.water_effects;
    animals.vehicles = &water;
    animals.resources = scene.character_resources;
    animals.tick = tick;

    const scene_creature_water creature_water(scene.vehicles, &scene.vehicle_water);
    scene_creature_peers creature_peers(session);
    creature_tick_context creatures;
    creatures.physics = &scene.physics;
    creatures.authority = authority;
    creatures.ocean = &scene.ocean;
    creatures.water_effects = &scene.water_effects;
    creatures.resources = scene.character_resources;
    creatures.vehicles = &creature_water;
    creatures.events = authority ? &creature_peers : nullptr;

    scene_live_surroundings surroundings(scene);
    scene_upkeep_events events(session);
    object_upkeep_services services;
    services.physics = &scene.physics;
    services.authority = authority;
    services.events = &events;
    services.surroundings = &surroundings;
    services.characters = &characters;
    services.animals = &animals;
    services.creatures = &creatures;
    services.flares = &scene.flare_effects;
    services.particles = &scene.particles;
    services.registry = &scene.objects;
    services.water.vehicles = &water;
    services.water.ocean = &scene.ocean;
    services.water.water_effects = &scene.water_effects;
    services.water.authority = authority;
    // A tick may spawn records; each record is visited once, at its place when the step began.
    const std::uint32_t count = scene.objects.live_records().size();
    const vx_ring_array<c_object_record*>& live = scene.objects.live_records();
    // The logic thread's scratch list; it keeps its storage.
    static thread_local std::vector<const c_scene_object_character*> players;
    static thread_local std::vector<c_scene_object_creature*> live_creatures;
    players.clear();
    live_creatures.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_scene_object* object = live.at(i)->live_object.get();
        if (object == nullptr)
            continue;
        const c_scene_object_character* character = object->as_character();
        if (character != nullptr && character->char_type == 0)
            players.push_back(character);
        c_scene_object_creature* creature = object->as_creature();
        if (creature != nullptr && creature->record == live.at(i))
            live_creatures.push_back(creature);
    }
    services.players = players;
    creatures.sea_pass = scene.creature_sea.take(live_creatures, scene.ocean, scene.physics);
    scene.creature_apart.run(live_creatures, creatures, scene.physics.idle_threads());
    creatures.apart = &scene.creature_apart;
    for (std::uint32_t i = 0; i < count && i < live.size(); ++i)
    {
        if (i + record_lookahead < live.size())
            prefetch_record(*live.at(i + record_lookahead));
        if (i + live_lookahead < live.size())
            prefetch_live(*live.at(i + live_lookahead));
        if (i + body_lookahead < live.size())
            prefetch_body(*live.at(i + body_lookahead));
        c_object_record* record = live.at(i);
        if (record->live_object)
            record->update(services);
    }
    scene.creature_apart.finish();
    scene.objects.reattach_bombs(scene.physics, scene.vehicles);
}
