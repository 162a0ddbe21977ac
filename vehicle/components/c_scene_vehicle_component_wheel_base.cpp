/*
 * Binds the wheel's ports to the definition's logic nodes, saves and restores its state, and tears
 * down its sphere and hinge. bind_ports derives the spin and steering signs from the definition,
 * while register_ports fills the slot lists. The methods that touch the sphere test body and
 * m_scene, and release_sphere_and_hinge clears both, so they do nothing afterwards. Steering and
 * hinge angle are made finite and bounded after a load. The record of radius warnings is shared by
 * all wheels of the process and guarded by a mutex.
 */
#include "vehicle/components/c_scene_vehicle_component_wheel_base.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/formats/physics_object_state.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/component_read_bounds.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_particle_sink.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <unordered_set>

namespace
{

// Definitions already warned about, keyed by address: two definition objects with the same file
// name count as two.
struct wheel_radius_warnings
{
    std::mutex mutex;
    std::unordered_set<const void*> definitions;
};

wheel_radius_warnings& wheel_warnings()
{
    // Built on the first call, which C++ makes thread-safe, so no start-up order matters.
    static wheel_radius_warnings warnings;
    return warnings;
}

} // namespace

void wheel_warn_radius(const c_component_definition& definition)
{
    wheel_radius_warnings& warnings = wheel_warnings();
    const std::lock_guard lock(warnings.mutex);
    // insert reports false in second when the address was already in the set, so a definition
    // shared by many wheels logs one line. The lock is held until the line is written.
    if (!warnings.definitions.insert(&definition).second)
    {
        return;
    }
    // snprintf cuts a long file name to fit and still ends the string with a zero.
    char line[256];
    std::snprintf(line, sizeof(line), "Wheel \"%s\": wheel_radius is not above 0, the wheel has no body\n",
                  definition.file_name.c_str());
    console_log().write(line);
}

std::uint32_t wheel_radius_warning_count()
{
    wheel_radius_warnings& warnings = wheel_warnings();
    const std::lock_guard lock(warnings.mutex);
    return static_cast<std::uint32_t>(warnings.definitions.size());
}

std::int32_t wheel_spin_axis_of(const c_component_definition* definition)
{
    const std::int32_t axis = definition != nullptr ? definition->constraint_axis : 2;
    // An axis outside 0 to 2 falls back to 2, so callers can use the result as an index without a
    // check.
    return axis >= 0 && axis <= 2 ? axis : 2;
}

wheel_mirror_reversal wheel_mirror_reversal_of(const c_component_definition* definition, std::int32_t axis)
{
    const std::uint8_t m = definition != nullptr ? definition->mirror_flags : 0;
    const bool x = (m & 1u) != 0;
    const bool y = (m & 2u) != 0;
    const bool z = (m & 4u) != 0;
    // A mirror across one of the two axes at right angles to the spin axis reverses the spin;
    // across both, the reversals cancel; along the spin axis itself it changes nothing. Flags 3 (x
    // and y) give spin 0 about axis 2 but 1 about axis 0, where only y counts. Steering uses the x
    // and y pair whatever the spin axis.
    const bool spin = axis == 0 ? (y != z) : (axis == 1 ? (x != z) : (x != y));
    return {static_cast<std::uint8_t>(spin ? 1 : 0), static_cast<std::uint8_t>(x != y ? 1 : 0)};
}

c_scene_vehicle_component_wheel_base::~c_scene_vehicle_component_wheel_base()
{
    // The hinge and sphere are not destroyed here, since that takes the scene:
    // release_sphere_and_hinge must run first.
    skid_emitter.reset();
    sound.destroy();
}

void c_scene_vehicle_component_wheel_base::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_float.set_range(0.0f, 1.0f);
    input_float_2.set_range(-1.0f, 1.0f);
    // Indices count separately for each mode and type, which is why 0 appears three times below.
    // Without a definition all four nodes become null.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    input_bool.node = find(0, e_logic_node_mode::input, e_logic_node_type::on_off);
    input_torque.node = find(0, e_logic_node_mode::input, e_logic_node_type::power);
    input_float.node = find(0, e_logic_node_mode::input, e_logic_node_type::number);
    input_float_2.node = find(1, e_logic_node_mode::input, e_logic_node_type::number);
    const wheel_mirror_reversal reversal =
        wheel_mirror_reversal_of(definition, wheel_spin_axis_of(definition));
    spin_reversed = reversal.spin;
    steering_reversed = reversal.steering;
}

void c_scene_vehicle_component_wheel_base::register_ports()
{
    // Clearing first keeps a repeated call from listing a port twice.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_bool);
    slot_lists.add_torque_slot(&input_torque, this);
    slot_lists.logic.push_back(&input_float);
    slot_lists.logic.push_back(&input_float_2);
}

void c_scene_vehicle_component_wheel_base::serialise_run_time(std::uint32_t flags, vx_archive& archive,
                                                              vx_xml_node* element)
{
    if ((flags & 4u) == 0)
    {
        return;
    }
    const bool reading = !archive.is_writing();
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_bool", input_bool);
    serialise_child_torque_slot(archive, element, "input_torque", input_torque);
    serialise_child_logic_slot(archive, context, element, "input_float", input_float);
    serialise_child_logic_slot(archive, context, element, "input_float_2", input_float_2);
    // is_on is stored as a byte but archived as a bool, so it passes through a local both ways.
    bool on = is_on != 0;
    archive.serialise_bool(element, "is_on", on, false);
    archive.serialise_float(element, "steering_rotation", steering_rotation, 0.0f);
    archive.serialise_float(element, "prev_rotation", prev_rotation, 0.0f);
    archive.serialise_float(element, "rotation_speed", rotation_speed, 0.0f);
    if (reading)
    {
        constexpr float half_turn = std::numbers::pi_v<float>;
        is_on = on ? 1 : 0;
        // finite_or has to come before the clamp, because std::clamp lets NaN through. A stored
        // 1.7 becomes 1, a NaN becomes 0.
        steering_rotation = std::clamp(finite_or(steering_rotation, 0.0f), -1.0f, 1.0f);
        // The first angle step after the load wraps once: an angle past a half turn would count
        // as a spin of many turns in one tick.
        prev_rotation = std::clamp(finite_or(prev_rotation, 0.0f), -half_turn, half_turn);
        rotation_speed = read_shaft_speed("rotation_speed", rotation_speed);
    }
}

void c_scene_vehicle_component_wheel_base::serialise_sphere(std::uint32_t flags, vx_archive& archive,
                                                            vx_xml_node* element)
{
    if ((flags & 2u) != 0 && body != nullptr && m_scene != nullptr)
    {
        serialise_object_state(*m_scene, archive, element, "body", *body);
    }
}

void c_scene_vehicle_component_wheel_base::take_hinge_angle()
{
    // Starts the angle from where the hinge stands now, so the next difference does not include
    // the turn made before this call.
    prev_rotation = hinge != nullptr ? finite_or(hinge->get_position(), 0.0f) : 0.0f;
}

void c_scene_vehicle_component_wheel_base::release_sphere_and_hinge(vx_physics_scene& scene)
{
    // The hinge goes before the sphere it holds, so no constraint is left on a destroyed body.
    // Both pointers are nulled, which makes a second call harmless.
    if (hinge != nullptr)
    {
        scene.destroy_constraint_hinge(hinge);
        hinge = nullptr;
    }
    if (body != nullptr)
    {
        scene.destroy_sphere(body);
        body = nullptr;
    }
    m_scene = nullptr;
}

void c_scene_vehicle_component_wheel_base::update_physics_transforms(const vx_mat4d& transform)
{
    if (body != nullptr && m_scene != nullptr)
    {
        // The transform is multiplied on the left, so it moves the sphere from its present pose
        // rather than replacing that pose.
        m_scene->set_transform(body, transform * body->get_transform());
    }
}

void c_scene_vehicle_component_wheel_base::reset_runtime()
{
    // Port values, sphere and hinge are left as they are; only the state carried from tick to tick
    // goes back to zero.
    is_on = 0;
    prev_rotation = 0.0f;
    rotation_speed = 0.0f;
    steering_rotation = 0.0f;
}

void c_scene_vehicle_component_wheel_base::bind_named_parts(c_named_part_context& context)
{
    sound.bind(context.audio_device,
               definition != nullptr ? definition->find_sfx_data(vx_string("wheel")) : nullptr);
}

void c_scene_vehicle_component_wheel_base::unbind_named_parts()
{
    sound.unbind();
}
