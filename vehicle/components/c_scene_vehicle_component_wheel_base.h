#pragma once
// c_scene_vehicle_component_wheel_base: what the road wheel (type 4) and the configurable wheel
// (type 41) share: the four ports (brake, shaft, brake amount, steering) with the spin and
// steering signs from the definition's mirror bits, the sphere and its hinge, the run-time record,
// the rolling sound and the tyre smoke emitter.
//
// Run-time record (flag bit 2): children "input_bool", "input_torque", "input_float",
// "input_float_2", then "is_on", "steering_rotation" (clamped to -1..1), "prev_rotation" (clamped
// to a half turn either way, the hinge's range), "rotation_speed"; non-finite values read 0.
// Physics record (flag bit 1): child "body" (the sphere's state), only while the sphere exists.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/vx_mat_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>
#include <memory>

class c_component_definition;
class vx_physics_constraint;
class vx_physics_scene_object_sphere;
class vehicle_particle_emitter;

class c_scene_vehicle_component_wheel_base : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::wheel,
                                                                e_vehicle_component_type::wheel_advanced};

    ~c_scene_vehicle_component_wheel_base() override;

    // Binds the four ports and takes the spin and steering signs from the mirror bits.
    void bind_ports() override;
    void register_ports() override;
    [[nodiscard]] bool query_definition_flag() const override { return true; }
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    [[nodiscard]] bool has_animated_parts() const override { return true; }
    void update_physics_transforms(const vx_mat4d& transform) override;
    void reset_runtime() override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;

    vx_physics_scene_object_sphere* body = nullptr;
    vx_physics_constraint* hinge = nullptr;
    c_vehicle_torque_slot input_torque;
    c_vehicle_logic_slot_input_bool input_bool;
    c_vehicle_logic_slot_input_f32 input_float;
    c_vehicle_logic_slot_input_f32 input_float_2;
    std::uint8_t is_on = 0;
    // The hinge angle the last tick read, -pi..pi.
    float prev_rotation = 0.0f;
    float rotation_speed = 0.0f;
    float steering_rotation = 0.0f;
    std::uint8_t spin_reversed = 0;
    std::uint8_t steering_reversed = 0;
    vx_mat4d hinge_frame_body;
    vx_mat4d hinge_frame_wheel;
    sound_source sound;
    float grip_factor = 1.0f;
    std::shared_ptr<vehicle_particle_emitter> skid_emitter;
    // Set by the body before create_physics: only the authority's sphere collides.
    bool physics_authority = true;

protected:
    c_scene_vehicle_component_wheel_base() = default;

    // The run-time record (flag bit 2).
    void serialise_run_time(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    // The physics record (flag bit 1): the sphere's state while it exists.
    void serialise_sphere(std::uint32_t flags, vx_archive& archive, vx_xml_node* element);
    // The hinge's angle as the last read one (0 without a hinge).
    void take_hinge_angle();
    // Destroys the hinge and the sphere and forgets the scene.
    void release_sphere_and_hinge(vx_physics_scene& scene);

    // The scene the sphere was made in, between create_physics and release_physics.
    vx_physics_scene* m_scene = nullptr;
};

// How many wheel definitions were refused a wheel body for their radius (one warning each).
[[nodiscard]] std::uint32_t wheel_radius_warning_count();
// One console line per definition whose "wheel_radius" is not above 0 (road and sprung wheels):
//     Wheel "<file>": wheel_radius is not above 0, the wheel has no body
void wheel_warn_radius(const c_component_definition& definition);

// The spin axis a wheel's definition names: 0-2; anything else, or no definition, 2.
std::int32_t wheel_spin_axis_of(const c_component_definition* definition);
// Whether the definition's mirror flags reverse a wheel's spin about `axis` and its steering.
struct wheel_mirror_reversal
{
    std::uint8_t spin = 0;
    std::uint8_t steering = 0;
};
wheel_mirror_reversal wheel_mirror_reversal_of(const c_component_definition* definition, std::int32_t axis);

static_assert(
    component_types_nest<c_scene_vehicle_component_wheel_base, c_scene_vehicle_component_extended_base>);
