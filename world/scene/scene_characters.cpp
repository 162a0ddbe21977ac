#include "world/scene/scene_characters.h"

#include "engine/core/math/vx_vec.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_water_index.h"

#include <algorithm>
#include <functional>

namespace
{

// The first body of the vehicle whose compartment holds the eye.
bool vehicle_water_in(const vehicle_local_entry& entry, const vx_vec3d& eye, const vx_vec3d& at,
                      character_vehicle_water& out)
{
    vehicle_body_water found;
    if (!first_flooded_body(*entry.vehicle, eye, at, found))
        return false;
    out.vehicle_id = entry.vehicle_id;
    out.body_index = found.body;
    out.compartment = 0;
    out.level = found.level;
    out.velocity = found.velocity;
    return true;
}

} // namespace

bool scene_character_surroundings::any_tornado_active() const
{
    return m_scene.weather.any_tornado_active();
}

vx_vec3 scene_character_surroundings::wind_at(const vx_vec3d& position) const
{
    weather_sample sample;
    m_scene.weather.sample(sample, position, true);
    return {sample.wind_x, sample.wind_y, sample.wind_z};
}

float scene_character_surroundings::zone_factor_at(const vx_vec3d& position) const
{
    return m_scene.weather.zone_factor_at(position);
}

bool scene_character_surroundings::vehicle_water_at(const vx_vec3d& eye, const vx_vec3d& at,
                                                    character_vehicle_water& out) const
{
    // A compartment lies within its body's reach, which the index's sphere of the vehicle holds.
    return visit_water_vehicles_near(m_scene.vehicles, m_water, eye,
                                     [&](const vehicle_local_entry& entry)
                                     { return vehicle_water_in(entry, eye, at, out); });
}

bool scene_character_surroundings::ground_owner(const vx_physics_scene_object& object,
                                                character_ground_ids& out) const
{
    // A body's object names its vehicle and body; only one body holds an object, so the one it
    // names, when it does hold it, is the one the walk finds.
    const void* owner = object.user_data.load();
    if (owner != nullptr &&
        *static_cast<const std::int32_t*>(owner) == physics_owner_record::kind_vehicle_body)
    {
        const auto& record = *static_cast<const physics_owner_record*>(owner);
        const vehicle_local_entry* entry = m_scene.vehicles.get_entry(record.vehicle_id);
        if (entry != nullptr && entry->is_ready_with_bodies() &&
            record.body_index < entry->vehicle->body_count() &&
            entry->vehicle->bodies.at(record.body_index)->physics_object == &object)
        {
            out = {entry->vehicle_id, record.body_index};
            return true;
        }
    }
    // The object's record is missing or wrong (the ground, or a body not yet placed): the owners
    // as a walk over every vehicle, in container order, finds them.
    if (!m_body_owners)
        gather_body_owners();
    // The first of an object's owners in container order, as the walk meets them.
    const auto found = std::lower_bound(m_body_owners->begin(), m_body_owners->end(), &object,
                                        [](const body_owner& owner, const vx_physics_scene_object* key)
                                        { return std::less<>{}(owner.object, key); });
    if (found == m_body_owners->end() || found->object != &object)
        return false;
    out = found->ids;
    return true;
}

void scene_character_surroundings::gather_body_owners() const
{
    std::vector<body_owner>& owners = m_body_owners.emplace();
    owners.reserve(m_scene.vehicles.entries.size());
    for (const vx_owned_ptr<vehicle_local_entry>& entry : m_scene.vehicles.entries)
    {
        if (!entry->is_ready_with_bodies())
            continue;
        const c_scene_vehicle& vehicle = *entry->vehicle;
        for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
        {
            if (const vx_physics_scene_object* body_object = vehicle.bodies.at(b)->physics_object)
            {
                const auto order = static_cast<std::uint32_t>(owners.size());
                owners.push_back({body_object, order, {entry->vehicle_id, b}});
            }
        }
    }
    std::sort(owners.begin(), owners.end(),
              [](const body_owner& a, const body_owner& b)
              {
                  if (a.object != b.object)
                      return std::less<>{}(a.object, b.object);
                  return a.order < b.order;
              });
}

void scene_character_surroundings::add_noise(const vx_vec3d& position, float radius)
{
    m_scene.layers.add_noise(position, radius);
}

void scene_tick_characters(c_scene& scene)
{
    scene_character_surroundings surroundings(scene);
    character_tick_context context;
    context.physics = &scene.physics;
    context.resources = scene.character_resources;
    context.ocean = &scene.ocean;
    context.water_effects = &scene.water_effects;
    context.surroundings = &surroundings;
    for (c_object_record* record : scene.objects.live_records())
    {
        if (!record->live_object || record->live_object->offline_asleep)
            continue;
        if (c_scene_object_character* character = record->live_object->as_character())
            character->simulate(context);
    }
}
