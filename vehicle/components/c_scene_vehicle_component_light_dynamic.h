#pragma once
// c_scene_vehicle_component_light_dynamic: the lamp on a motor (type 11). Its number input,
// clamped to [-1, 1], picks an angle within the definition's rotation range; the motor turns
// toward it at most 0.01 radian per tick, scaled by the power factor, and its sound plays while
// it moves.
//
// Record, after the lamp's keys, run-time: "light_rotation", "input_rotation",
// "input_light_pivot". Non-finite values read their defaults; the rotation is clamped into the
// definition's range and the inputs into [-1, 1].

#include "effects_audio/effects/sound_source.h"
#include "vehicle/components/c_scene_vehicle_component_light.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

class c_scene_vehicle_component_light_dynamic : public c_scene_vehicle_component_light
{
public:
    // The most the motor turns in one tick, in radians.
    static constexpr float max_step = 0.01f;
    // Below this change per tick the motor counts as still.
    static constexpr float moving_threshold = 0.0001f;
    static constexpr float sound_pitch = 0.4f;

    ~c_scene_vehicle_component_light_dynamic() override;

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::light_dynamic};
    // The lamp's ports and the number input; the rotation stands at the input's angle.
    void bind_ports() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    // The rotation stands in the middle of the range.
    void reset_runtime() override;
    void bind_named_parts(c_named_part_context& context) override;
    void unbind_named_parts() override;
    // The lamp's transform with its offset and orientation first turned about
    // "dynamic_rotation_axes" by swing_angle, inside the component's orientation.
    void update_light_transform(const vx_mat4d& body_transform) override;
    // The rotation as the transform turns it: negated on a y-mirrored variant; then, when the
    // mirror flag of the first non-zero component of cross(axis, +y) is set, -a - pi.
    [[nodiscard]] float swing_angle() const;

    // min + (max - min) x (input + 1) / 2 of the definition's range.
    [[nodiscard]] float angle_for(float input) const;
    [[nodiscard]] float min_rotation() const;
    [[nodiscard]] float max_rotation() const;

    c_vehicle_logic_slot_input_f32 number_input;
    float input_rotation = 0.0f;
    float rotation = 0.0f;
    float previous_rotation = 0.0f;
    // Whether the motor turned on the last tick.
    bool is_moving = false;
    sound_source sound;
};

static_assert(component_types_nest<c_scene_vehicle_component_light_dynamic, c_scene_vehicle_component_light>);
