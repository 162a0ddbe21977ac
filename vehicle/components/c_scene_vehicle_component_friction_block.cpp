/*
 * Ties a vehicle body to whatever a short ray finds, carrying the hold from one simulation tick to
 * the next. grip_object and grip_point form that memory and belong together: the point is in that
 * object's local space, so it is used only while the ray still hits the same object. simulate_tick
 * goes from ray to grip, then to spring and damper, then to scrape, and it returns early when
 * there is no earlier hold to pull on.
 */
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/vehicle_particle_emitter.h"
#include "vehicle/components/vehicle_particle_sink.h"

#include <algorithm>
#include <cmath>

namespace
{

// The finite test comes before the clamp because std::clamp hands a NaN straight back. Infinity
// also becomes 1, while 0 becomes 0.01, so the factor never cancels the impulse entirely.
float settle_grip_factor(float value)
{
    return std::clamp(std::isfinite(value) ? value : 1.0f, 0.01f, 1.0f);
}

} // namespace

// Whether the pad may grip an object: a live body that is neither a character nor a component of
// the pad's own body (its hull is gripped).
bool c_scene_vehicle_component_friction_block::friction_block_grips(const vx_physics_scene_object* object,
                                                                    const void* pad)
{
    if (object == nullptr || object->body == nullptr)
    {
        return false;
    }
    // An object without an owner record passes, and so does a component of another vehicle's body.
    if (const void* owner = object->user_data.load(); owner != nullptr)
    {
        const auto* record = static_cast<const physics_owner_record*>(owner);
        if (record->kind == physics_owner_record::kind_character)
        {
            return false;
        }
        if (record->kind == physics_owner_record::kind_vehicle_body && record->component != nullptr &&
            record->component->body ==
                static_cast<const c_scene_vehicle_component_friction_block*>(pad)->body)
        {
            return false;
        }
    }
    return true;
}

c_scene_vehicle_component_friction_block::c_scene_vehicle_component_friction_block()
{
    keeps_record_keys = false;
    last_impulse = vx_make_shared<vx_vec3>();
}

c_scene_vehicle_component_friction_block::~c_scene_vehicle_component_friction_block()
{
    scrape_emitter.reset();
    last_impulse = {};
}

e_vehicle_component_type c_scene_vehicle_component_friction_block::get_type() const
{
    return e_vehicle_component_type::friction_block;
}

void c_scene_vehicle_component_friction_block::register_ports()
{
    slot_lists.clear();
}

void c_scene_vehicle_component_friction_block::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_friction_block::serialise(std::uint32_t flags, vx_archive& archive,
                                                         vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
    {
        // Settled before the archive call so that a write puts out a value in range, and again
        // after it so that a read leaves one.
        grip_factor = settle_grip_factor(grip_factor);
        archive.serialise_float(element, "grip_factor", grip_factor, 1.0f);
        grip_factor = settle_grip_factor(grip_factor);
    }
}

void c_scene_vehicle_component_friction_block::simulate_tick(c_vehicle_tick_context& context)
{
    if (context.physics_scene == nullptr || context.body_object == nullptr)
    {
        return;
    }
    vx_physics_scene& scene = *context.physics_scene;
    vx_physics_scene_object& own = *context.body_object;

    // 1. The ray along the pad's up axis.
    const vx_mat4d& body_transform = own.get_transform();
    const vx_vec3d start = tick_context_world_position(context, voxel_position);
    const float up = definition != nullptr && (definition->mirror_flags & 2u) != 0 ? -1.0f : 1.0f;
    const vx_vec3 local_up = orientation.to_mat3() * vx_vec3(0.0f, up, 0.0f);
    const vx_vec3d direction = body_transform.transform_direction(vx_vec3d_from_vec3(local_up));
    const vx_vec3d end = start + direction * static_cast<double>(ray_length);

    // 2-3. The nearest hit that is neither a character nor a component of this body.
    vx_physics_ray_hit hit;
    const vx_physics_ray_hit* taken = nullptr;
    if (scene.ray_cast_first({start, end}, ray_group, ray_mask, friction_block_grips, this, hit))
    {
        taken = &hit;
    }

    // 4. Nothing under the pad: no grip.
    if (taken == nullptr)
    {
        // Forgetting the object makes the next contact take a fresh grip point, even on the same
        // object.
        grip_object = nullptr;
        return;
    }
    vx_physics_scene_object& object = *taken->object;
    const vx_vec3d h = taken->point;

    // 5. A new object: take hold only.
    if (&object != grip_object)
    {
        grip_object = &object;
        // Local space lets the point travel with a moving object. The offset is zero on this tick,
        // so the spring has nothing to pull yet.
        grip_point = object.get_transform().inverse().transform_point(h);
        return;
    }

    // 6. The spring and damper toward the grip point.
    const vx_mat4d& object_transform = object.get_transform();
    const vx_vec3d g = object_transform.transform_point(grip_point);
    vx_vec3d d = g - h;
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    double stretch = 0.0;
    // Drags the grip point after the hit. An offset of 0.35 gives a stretch of 0.15, d is cut to
    // 0.2 and the point moves to h + d, so the next tick starts from 0.2 and stretch does not
    // build up.
    if (length > static_cast<double>(max_offset))
    {
        stretch = length - static_cast<double>(max_offset);
        d = d * (static_cast<double>(max_offset) / length);
        grip_point = object_transform.inverse().transform_point(h + d);
    }
    // An infinite length has already spoiled grip_point above, so the hold is dropped and the next
    // hit takes a new point.
    if (!std::isfinite(length))
    {
        grip_object = nullptr;
        return;
    }
    // Runs from 0 at the ray's end to 1 at its start: a hit at 0.05 gives (0.25 - 0.05) * 4 = 0.8.
    // It scales the spring but not the damper.
    const float depth = (ray_length - std::sqrt(std::max(taken->distance_squared, 0.0f))) * 4.0f;
    const vx_vec3 v = own.velocity_at(h) - object.velocity_at(h);
    // The lighter mass sets the strength: a body of 1000 on an object of 50 uses 50. An object
    // mass of zero or less leaves the body's own in use.
    float mass = own.mass;
    if (object.mass > 0.0f && object.mass <= own.mass)
    {
        mass = object.mass;
    }
    const vx_vec3 impulse =
        (vx_vec3_from_vec3d(d) * (depth * 800.0f) - v * 80.0f) * (mass * settle_grip_factor(grip_factor));
    if (physics_authority && vx_vec3_is_finite(impulse))
    {
        scene.apply_impulse_threshold(&own, impulse, last_impulse,
                                      vx_vec3_from_vec3d(h - body_transform.translation()), impulse_limit,
                                      context.impulse_scale);
        scene.apply_impulse_clamped(&object, -impulse, vx_vec3_from_vec3d(h - object_transform.translation()),
                                    false, impulse_limit, context.impulse_scale);
    }

    // 7. Dragged too far: scrape.
    if (stretch > static_cast<double>(scrape_stretch) && context.particles != nullptr)
    {
        if (scrape_emitter == nullptr || !scrape_emitter->alive())
        {
            scrape_emitter = context.particles->create_emitter(scrape_kind);
        }
        if (scrape_emitter != nullptr)
        {
            scrape_emitter->emit(h, vx_vec3(), vx_vec3(0.1f, 0.1f, 0.1f), vx_vec3(1.0f, 0.0f, 0.0f), 0.5f,
                                 0.5f, 0.0f, 1.0f, 1.0f);
        }
    }
}
