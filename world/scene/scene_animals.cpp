/*
 * Creates animals from their records, ticks them and copies the results back. scene_tick_animals
 * gives every animal the same context, including a water lookup that finds the flooded vehicle
 * compartment at a point; after each tick the record takes over the animal's transform and bounds.
 * scene_sync_animals is a separate pass that belongs after the physics step.
 */
#include "world/scene/scene_animals.h"
#include "engine/core/math/vx_vec.h"

#include "engine/physics/vx_physics_scene_object.h"
#include "settings/c_game_settings.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/vehicle_water_index.h"

namespace
{

// The first body of the vehicle whose reach, grown by a metre, holds the point and whose
// compartment there answers.
bool flooded_in(const c_scene_vehicle& vehicle, const vx_vec3d& point, double& level, vx_vec3& velocity)
{
    for (std::uint32_t b = 0; b < vehicle.body_count(); ++b)
    {
        vx_vec3d centre;
        double reach = 0.0;
        if (!vehicle.carrier_reach(b, centre, reach))
            continue;
        const vx_vec3d offset = point - centre;
        // Squared distances avoid a root: with a reach of 4, a point 4.5 away gives 20.25 against
        // 25 and goes on to the compartment query, while one 5.5 away gives 30.25 and is skipped.
        if (offset.dot(offset) > (reach + 1.0) * (reach + 1.0))
            continue;
        const void* compartment = nullptr;
        float height = 0.0f;
        if (!vehicle.query_water_level(b, point, compartment, height))
            continue;
        // The outputs are written only once a compartment has answered, so on false the caller's
        // values are untouched.
        level = height;
        velocity = {};
        if (const vx_physics_scene_object* object = vehicle.bodies.at(b)->physics_object)
        {
            // Subtracted in doubles and only then narrowed, which keeps the short arm exact enough
            // far from the world's origin. The turning adds to the body's own motion: 2 radians
            // per second at a right angle to an arm of 3 adds a speed of 6.
            const vx_vec3 arm = vx_vec3_from_vec3d(point - object->transform.translation());
            velocity = object->linear_velocity + vx_vec3_cross(object->angular_velocity, arm);
        }
        return true;
    }
    return false;
}

} // namespace

bool scene_animal_water::flooded_at(const vx_vec3d& point, double& level, vx_vec3& velocity) const
{
    return visit_water_vehicles_near(m_vehicles, m_index, point,
                                     [&](const vehicle_local_entry& entry)
                                     { return flooded_in(*entry.vehicle, point, level, velocity); });
}

vx_owned_ptr<c_scene_object> scene_make_animal(c_scene& scene, c_object_record& record,
                                               animal_mesh_library* meshes)
{
    if (record.animal_type == 2 || record.animal_type == 3)
    {
        // These two kinds are not built: the record is marked to go, and the caller still gets a
        // plain object, not null.
        record.mark_removed();
        record.mark_discard();
        return vx_make_owned<c_scene_object>();
    }
    auto animal = vx_make_owned<c_scene_object_animal>(&record, record.transform, record.animal_type,
                                                       record.animal_scale);
    animal->on_perch = record.is_animal_perch ? 1 : 0;
    animal->alive = record.pseudo_health > 0.0f ? 1 : 0;
    animal_setup_context context;
    context.physics = &scene.physics;
    context.resources = scene.character_resources;
    context.meshes = meshes;
    context.authority = scene.objects.is_authority;
    context.seasonal_flags = game_settings_seasonal_event_flags();
    context.log = scene.objects.log;
    animal->setup(context);
    return animal;
}

vx_aabbd animal_local_bounds(const c_scene_object_animal& animal)
{
    // The box is centred on the animal's own origin with its long side along y. At s = 2 the half
    // sizes are 0.38, 5.25 and 0.38.
    const float s = animal_kind_scale(animal.kind) * animal.body_size();
    const double across = static_cast<double>(0.19f) * s;
    const double along = 2.625 * s;
    return {{-across, -along, -across}, {across, along, across}};
}

void scene_tick_animals(c_scene& scene, std::uint32_t tick)
{
    // Lives on this call's stack while the context holds a pointer to it, so an animal must not
    // keep that pointer after its tick.
    const scene_animal_water water(scene.vehicles);
    animal_tick_context context;
    context.physics = &scene.physics;
    context.ocean = &scene.ocean;
    context.water_effects = &scene.water_effects;
    context.vehicles = &water;
    context.resources = scene.character_resources;
    context.tick = tick;
    for (c_object_record* record : scene.objects.live_records())
    {
        if (!record->live_object)
            continue;
        c_scene_object_animal* animal = record->live_object->as_animal();
        if (animal == nullptr)
            continue;
        animal->tick(context);
        record->transform = animal->transform;
        record->bounds = animal_local_bounds(*animal);
    }
}

void scene_sync_animals(c_scene& scene, bool authority)
{
    for (c_object_record* record : scene.objects.live_records())
    {
        if (!record->live_object)
            continue;
        if (c_scene_object_animal* animal = record->live_object->as_animal())
            animal->sync_after_physics(authority);
    }
}
