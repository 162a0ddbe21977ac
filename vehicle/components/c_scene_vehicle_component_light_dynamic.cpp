/*
 * Turns the lamp about a fixed axis toward the angle its number input asks for, by a bounded step
 * each tick. The tick advances the rotation and drives the motor sound; update_light_transform
 * reads that rotation to swing the lamp's frame. Binding, port registration, reset, serialising
 * and the tick run the lamp's own version first, while update_light_transform replaces it.
 * Binding, reset and loading set previous_rotation together with rotation, so none of them counts
 * as movement on the next tick.
 */
#include "vehicle/components/c_scene_vehicle_component_light_dynamic.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"

#include <algorithm>
#include <cmath>

c_scene_vehicle_component_light_dynamic::~c_scene_vehicle_component_light_dynamic()
{
    sound.destroy();
}

e_vehicle_component_type c_scene_vehicle_component_light_dynamic::get_type() const
{
    return e_vehicle_component_type::light_dynamic;
}

float c_scene_vehicle_component_light_dynamic::min_rotation() const
{
    return definition != nullptr ? finite_or(definition->dynamic_min_rotation, 0.0f) : 0.0f;
}

float c_scene_vehicle_component_light_dynamic::max_rotation() const
{
    return definition != nullptr ? finite_or(definition->dynamic_max_rotation, 0.0f) : 0.0f;
}

float c_scene_vehicle_component_light_dynamic::angle_for(float input) const
{
    const float low = min_rotation();
    const float high = max_rotation();
    // With limits -0.5 and 1.5, input -1 gives -0.5, 0 gives 0.5 and 1 gives 1.5. A minimum above
    // the maximum just reverses the direction.
    return low + (high - low) * (input + 1.0f) * 0.5f;
}

void c_scene_vehicle_component_light_dynamic::bind_ports()
{
    c_scene_vehicle_component_light::bind_ports();
    number_input.node =
        definition != nullptr
            ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, e_logic_node_type::number)
            : nullptr;
    rotation = angle_for(input_rotation);
    previous_rotation = rotation;
}

void c_scene_vehicle_component_light_dynamic::register_ports()
{
    c_scene_vehicle_component_light::register_ports();
    slot_lists.logic.push_back(&number_input);
}

void c_scene_vehicle_component_light_dynamic::reset_runtime()
{
    c_scene_vehicle_component_light::reset_runtime();
    input_rotation = 0.0f;
    // The middle is also what angle_for gives for the zero input set above, so input and rotation
    // agree after a reset.
    rotation = (min_rotation() + max_rotation()) * 0.5f;
    previous_rotation = rotation;
}

void c_scene_vehicle_component_light_dynamic::serialise(std::uint32_t flags, vx_archive& archive,
                                                        vx_xml_node* element)
{
    c_scene_vehicle_component_light::serialise(flags, archive, element);
    if ((flags & 4u) == 0)
        return;
    archive.serialise_float(element, "light_rotation", rotation, 0.0f);
    archive.serialise_float(element, "input_rotation", input_rotation, 0.0f);
    archive.serialise_float(element, "input_light_pivot", number_input.value, 0.0f);
    if (archive.is_writing())
        return;
    // The definition may hold its limits in either order, while std::clamp needs the lower one
    // first.
    const float low = std::min(min_rotation(), max_rotation());
    const float high = std::max(min_rotation(), max_rotation());
    rotation = std::clamp(finite_or(rotation, 0.0f), low, high);
    previous_rotation = rotation;
    input_rotation = std::clamp(finite_or(input_rotation, 0.0f), -1.0f, 1.0f);
    // Only made finite here; the tick clamps it to [-1, 1] when it reads it.
    number_input.value = finite_or(number_input.value, 0.0f);
}

void c_scene_vehicle_component_light_dynamic::bind_named_parts(c_named_part_context& context)
{
    sound.bind(context.audio_device,
               definition != nullptr ? definition->find_sfx_data(vx_string("light_dynamic")) : nullptr);
}

void c_scene_vehicle_component_light_dynamic::unbind_named_parts()
{
    sound.unbind();
}

void c_scene_vehicle_component_light_dynamic::simulate_tick(c_vehicle_tick_context& context)
{
    c_scene_vehicle_component_light::simulate_tick(context);
    input_rotation = std::clamp(finite_or(number_input.value, 0.0f), -1.0f, 1.0f);
    const float target = angle_for(input_rotation);
    // From 0 toward 0.5 at a factor of 1 the motor needs about 50 ticks. A factor of 0 holds the
    // rotation still, which also ends the sound below.
    const float step = std::clamp(target - rotation, -max_step, max_step);
    const float factor = electric.supply_factor(context.settings, false);
    rotation += step * finite_or(factor, 0.0f);
    is_moving = std::fabs(rotation - previous_rotation) > moving_threshold;
    previous_rotation = rotation;
    const vx_vec3d position = tick_context_world_position(context, voxel_position);
    sound.set_playing(is_moving, position);
    sound.set_levels(is_moving ? 1.0f : 0.0f, sound_pitch, 0.0f);
}

float c_scene_vehicle_component_light_dynamic::swing_angle() const
{
    if (definition == nullptr)
        return rotation;
    const std::uint8_t mirror = definition->mirror_flags;
    float a = (mirror & 2u) != 0 ? -rotation : rotation;
    // The cross product with +y has no y part, so an axis along x tests mirror bit 4, one along z
    // tests bit 1 and one along y tests none. With rotation 0.2, axis (1, 0, 0) and mirror flags 4
    // the result is -0.2 - 3.1415927, about -3.34.
    const vx_vec3 across = vx_vec3_cross(definition->dynamic_rotation_axes, vx_vec3{0.0f, 1.0f, 0.0f});
    for (std::uint32_t axis = 0; axis < 3; ++axis)
    {
        const float component = axis == 0 ? across.x : (axis == 1 ? across.y : across.z);
        if (component == 0.0f)
            continue;
        if ((mirror & (1u << axis)) != 0)
            a = -a - 3.1415927f;
        break;
    }
    return a;
}

void c_scene_vehicle_component_light_dynamic::update_light_transform(const vx_mat4d& body_transform)
{
    update_aim();
    vx_mat4d swing;
    const vx_vec3 axis =
        definition != nullptr ? definition->dynamic_rotation_axes : vx_vec3{0.0f, 1.0f, 0.0f};
    const float length = axis.length();
    const float angle = swing_angle();
    // An axis of zero or non-finite length cannot be normalised, so no swing is set for it.
    if (std::isfinite(length) && length > 0.0f && std::isfinite(angle))
    {
        const vx_vec3 unit = axis * (1.0f / length);
        swing.set_rotation_axis_angle(static_cast<double>(angle), vx_vec3d_from_vec3(unit));
    }
    // Saved before the new frame is stored, or both transforms would hold the same frame.
    transform_previous = transform_current;
    transform_current = lamp_frame(body_transform, swing);
}
