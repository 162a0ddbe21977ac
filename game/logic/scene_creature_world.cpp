/*
 * Answers the creature step's questions about the scene and carries out its pick-ups, drops and
 * seat changes. creature_count has to come first in a tick: it rebuilds the creature and fire
 * lists and takes the sea samples, which creature_at and sample then read. The listed creatures
 * are borrowed pointers, not owned ones. The remaining calls read the scene directly or hand its
 * physics scene to the carry, seat and detach operations.
 */
#include "game/logic/scene_creature_world.h"

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_body_fires.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/creatures/creature_sea_samples.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_carry_ops.h"
#include "world/scene/character_detach_ops.h"
#include "world/scene/character_seat_ops.h"

namespace
{

// Tells whether a physics object belongs to the record, by comparing addresses. A creature is
// matched against its body, both legs and its ground sensor; other live objects are left to
// character_owns_physics_object. A record without a live object owns nothing.
bool owns(const c_object_record& record, const vx_physics_scene_object& object)
{
    if (!record.live_object)
        return false;
    if (const c_scene_object_creature* creature = record.live_object->as_creature())
        return &object == creature->body || &object == creature->front_leg || &object == creature->back_leg ||
               &object == creature->ground_sensor;
    return character_owns_physics_object(record, object);
}

// The heat of burning bodies at the point, summed over every ready vehicle whose bounds, grown by
// creature_vehicle_fire_margin, hold it (0 or below).
float vehicle_fire_heat_at(const c_vehicle_local_container& vehicles, const vx_vec3d& point)
{
    float heat = 0.0f;
    bool near_fire = false;
    for (const vx_owned_ptr<vehicle_local_entry>& entry : vehicles.entries)
    {
        if (!entry || !entry->is_ready_with_bodies())
            continue;
        vx_aabbd bounds;
        // A vehicle that cannot give bounds adds no heat, as there is no box to test the point
        // against.
        if (!entry->vehicle->compute_world_bounds(bounds))
            continue;
        const double m = creature_vehicle_fire_margin;
        // The margin widens the box on all sides: with a margin of 2, a side from 10 to 20 takes
        // in 8 to 22. The test is a negated "inside", so a NaN coordinate, which fails every
        // comparison, skips the vehicle.
        if (!(point.x >= bounds.min.x - m && point.x <= bounds.max.x + m && point.y >= bounds.min.y - m &&
              point.y <= bounds.max.y + m && point.z >= bounds.min.z - m && point.z <= bounds.max.z + m))
            continue;
        for (const vx_owned_ptr<c_scene_vehicle_body>& body : entry->vehicle->bodies)
        {
            if (!body || body->physics_object == nullptr || body->fires.empty())
                continue;
            // The same heat variable goes through every call, so all bodies and vehicles feed one
            // sum. near_fire is filled for the call's sake and not read here.
            vehicle_body_fire_exposure(body->fires, body->fires.compartment_maps.size(),
                                       body->physics_object->get_transform(), body->centre_of_mass, point,
                                       heat, near_fire);
        }
    }
    return heat;
}

} // namespace

std::uint32_t scene_creature_world::creature_count()
{
    // More than a count: a second call within a tick empties and refills the lists, so indexes and
    // fire views taken earlier no longer hold.
    m_creatures.clear();
    for (c_object_record* record : m_scene.objects.live_records())
    {
        if (record == nullptr || record->type != dynamic_object_type_creature || !record->live_object)
            continue;
        if (c_scene_object_creature* creature = record->live_object->as_creature())
        {
            // The creature must name this same record as its own; one that names another record is
            // left out of the list.
            if (creature->record == record)
                m_creatures.push_back(creature);
        }
    }
    m_fires.clear();
    for (const vx_shared_ptr<world_fire_node>& fire : m_scene.layers.fires)
    {
        // Fires are copied by value, so a fire that changes later in the tick still reads as it
        // was here.
        if (fire)
            m_fires.push_back({fire->position, fire->radius, fire->intensity, fire->armed});
    }
    // The creature list must be complete by now, since the samples are taken for it. The pass
    // number is kept because sample needs it to read them back.
    m_sea_pass = m_scene.creature_sea.take(m_creatures, m_scene.ocean, m_scene.physics);
    return static_cast<std::uint32_t>(m_creatures.size());
}

c_object_registry& scene_creature_world::registry()
{
    return m_scene.objects;
}

std::int32_t scene_creature_world::clock_ticks()
{
    return m_scene.clock.total_ticks;
}

bool scene_creature_world::ray_reaches(const vx_vec3d& from, const vx_vec3d& to,
                                       const c_object_record& target)
{
    if (!m_scene.physics.simulation().has_world())
        return false;
    vx_vec3d point;
    vx_physics_scene_object* object = nullptr;
    // Only the closest hit counts. Another object in front of the target therefore gives false,
    // just as a ray that hits nothing does.
    if (!m_scene.physics.ray_cast_closest({from, to}, point, object, creature_ray_group, creature_ray_mask) ||
        object == nullptr)
        return false;
    return owns(target, *object);
}

std::uint32_t scene_creature_world::heard_sound_count()
{
    return m_scene.layers.noise_points.size();
}

creature_heard_sound scene_creature_world::heard_sound_at(std::uint32_t index)
{
    const world_noise_point& point = m_scene.layers.noise_points.at(index);
    // The reach stays squared, so a noise that carries 20 gives 400 and is to be compared with a
    // squared distance.
    return {point.position, static_cast<double>(point.reach_squared)};
}

void scene_creature_world::sample(const c_scene_object_creature& creature, bool with_fires,
                                  creature_environment& environment)
{
    environment.water_surface =
        creature_sea_samples::read(creature, m_sea_pass, &m_scene.ocean, creature.transform.translation())
            .wave_height;
    environment.radiation = m_scene.layers.radiation_at(creature.transform.translation());
    // Without with_fires the three fire values are still written, as zero or empty, so none from
    // an earlier sample stays behind in the environment.
    environment.forest_fire_exposure =
        with_fires
            ? m_scene.trees.fire_exposure_in_radius(creature.transform.translation(), forest_fire_reach)
            : 0.0f;
    environment.vehicle_fire_damage =
        with_fires ? vehicle_fire_heat_at(m_scene.vehicles, creature.transform.translation()) : 0.0f;
    // This is a view into m_fires, not a copy; it holds only until the next creature_count clears
    // that list.
    environment.fires = with_fires ? std::span<const vital_fire>(m_fires) : std::span<const vital_fire>();
}

void scene_creature_world::release_movable(c_scene_object_creature& creature)
{
    creature_drop_object(m_scene.physics, creature);
}

void scene_creature_world::pick_up_movable(c_scene_object_creature& creature, c_scene_object& object)
{
    // An object that is not movable is passed over silently, and the caller gets no sign of it.
    if (c_scene_object_movable* movable = object.as_movable())
        creature_pick_up_object(m_scene.physics, creature, *movable);
}

bool scene_creature_world::enter_seat(c_scene_object_creature& creature, c_scene_vehicle_component_seat& seat,
                                      const c_vehicle_attachment&)
{
    return creature_enter_seat(m_scene.physics, creature, seat);
}

void scene_creature_world::leave_seat(c_scene_object_creature& creature)
{
    creature_leave_seat(m_scene.physics, creature);
}

void scene_creature_world::detach_all(c_scene_object_creature& creature)
{
    creature_detach_all(m_scene.physics, creature);
}
