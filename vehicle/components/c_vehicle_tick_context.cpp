/*
 * Helpers that components call during a tick to place a voxel in the world, get its velocity, and
 * report events and noise. They only read the context and pass results to its services, and a
 * missing body or service gives a plain fallback or no action.
 */
#include "vehicle/components/c_vehicle_tick_context.h"
#include "engine/core/math/vx_vec.h"

#include "effects_audio/effects/sound_source.h"
#include "effects_audio/records/sfx_data.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/vehicle_component_event_sink.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <cmath>

namespace
{

} // namespace

vx_vec3 tick_context_body_offset(const c_vehicle_tick_context& context, const vx_vec3i& voxel)
{
    // A voxel is 0.25 m wide, so voxel (4, 0, -2) lies at (1, 0, -0.5) before the centre of mass
    // is taken off.
    return vx_vec3{static_cast<float>(voxel.x) * 0.25f, static_cast<float>(voxel.y) * 0.25f,
                   static_cast<float>(voxel.z) * 0.25f} -
           context.centre_of_mass;
}

vx_vec3d tick_context_world_position(const c_vehicle_tick_context& context, const vx_vec3i& voxel)
{
    const vx_vec3d offset = vx_vec3d_from_vec3(tick_context_body_offset(context, voxel));
    // Without a body the offset is returned unturned, in body space.
    if (context.body_object == nullptr)
        return offset;
    return context.body_object->get_transform().transform_point(offset);
}

vx_vec3 tick_context_world_velocity(const c_vehicle_tick_context& context, const vx_vec3i& voxel)
{
    if (context.body_object == nullptr)
        return {};
    // Turned as a direction, without the body's translation, because the cross product needs the
    // arm from the centre of mass in world axes.
    const vx_vec3d turned_d = context.body_object->get_transform().transform_direction(
        vx_vec3d_from_vec3(tick_context_body_offset(context, voxel)));
    const vx_vec3 turned{static_cast<float>(turned_d.x), static_cast<float>(turned_d.y),
                         static_cast<float>(turned_d.z)};
    const vx_vec3 angular = context.body_object->get_angular_velocity();
    const vx_vec3 velocity = context.body_object->linear_velocity + vx_vec3_cross(angular, turned);
    return vx_vec3_is_finite(velocity) ? velocity : vx_vec3{};
}

void component_event_list_add(const c_vehicle_tick_context& context,
                              c_scene_vehicle_component_base* component)
{
    // `component` is dereferenced once these tests pass, so it must not be null then.
    if (context.component_events != nullptr && context.settings.vehicle_damage && !context.suppress_events)
        context.component_events->add(component, component->body);
}

void add_sound_source_point(const c_vehicle_tick_context& context, const sound_source& source, bool unsampled)
{
    if (context.world_layers == nullptr || !source.is_sounding())
        return;
    if (!unsampled && !context.world_layers->accepts_noise_sources())
        return;
    // `definition` is read without a test of its own and relies on `is_sounding` above.
    const float reach = source.definition->range_outer * source.volume;
    if (std::isfinite(reach))
        context.world_layers->add_noise_source(source.position, reach);
}
