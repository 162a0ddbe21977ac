#pragma once
// c_scene_vehicle_component_camera: the camera component (type 42). It produces a video signal
// naming itself and its power, and measures along its view axis. Definition flag 0x100 makes a
// pivoting camera (yaw and pitch inputs: direct angles without a hit output node, turn rates with
// one, with stabilisation and tracking), 0x40000 a gimbal camera (lens tilt from the composite
// input) and 0x8000000 a laser camera (4000 m reach, publishes its laser spot).
//
// Record, after the extended base's keys:
//   configuration  "ir_laser" (written only when true; binary one byte)
//   run-time       the children "electric", "video", "ir", "laser", "stabilized", "tracking",
//                  "fov", "rot_y", "rot_x", "wavelength", "composite_in", "dist",
//                  "composite_out", then "rot_x_internal", "rot_y_internal" (omitted at 0) and
//                  the child "pivot" (omitted at (0, 0))
// Angles and pivot that are not finite read 0.

#include "engine/core/math/vx_mat_types.h"
#include "engine/physics/vx_physics_query.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

// The head of a video value: its source and power.
struct camera_video_source
{
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    vx_vec3i voxel;
    float power = 0.0f;
    bool camera = false;
};
// Writes the identity into the value (power untouched).
void video_value_set_source(c_vehicle_logic_data_video& value, std::uint32_t vehicle_id,
                            std::uint32_t body_id, const vx_vec3i& voxel);
void video_value_set_power(c_vehicle_logic_data_video& value, float power);
[[nodiscard]] camera_video_source video_value_source(const c_vehicle_logic_data_video& value);

// The yaw and pitch of a direction in a mounting frame.
struct camera_aim_angles
{
    float yaw = 0.0f;
    float pitch = 0.0f;
};

class c_scene_vehicle_component_camera : public c_scene_vehicle_component_extended_base
{
public:
    static constexpr std::uint32_t flag_pivot = 0x100u;
    static constexpr std::uint32_t flag_gimbal = 0x40000u;
    static constexpr std::uint32_t flag_laser = 0x8000000u;
    static constexpr float standby_draw = 0.0001f;
    static constexpr float turn_draw = 0.001f;
    // Below this served share the camera counts as unpowered.
    static constexpr float power_needed = 0.01f;
    static constexpr float max_slew = 0.01f;
    static constexpr float range = 500.0f;
    static constexpr float laser_range = 4000.0f;

    c_scene_vehicle_component_camera();

    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::camera};
    // Definition flag 0x100.
    [[nodiscard]] bool query_definition_flag() const override;
    void bind_ports() override;
    void register_ports() override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void reset_runtime() override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void simulate_tick(c_vehicle_tick_context& context) override;

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    [[nodiscard]] bool has_flag(std::uint32_t bit) const;
    // Rate mode: pivoting with a hit output node.
    [[nodiscard]] bool is_rate_mode() const;

    // (yaw, pitch) that point the head of a camera mounted at `mount` along the unit `direction`.
    [[nodiscard]] static camera_aim_angles compute_aim_angles(const vx_mat4d& mount,
                                                              const vx_vec3d& direction);
    // The mounting frame: body transform x (orientation, voxel x 0.25 - centre of mass).
    [[nodiscard]] vx_mat4d mount_transform(const c_vehicle_tick_context& context) const;
    // mount x part matrix x yaw x pitch at the current angles.
    [[nodiscard]] vx_mat4d head_transform(const vx_mat4d& mount) const;
    // The head's +y and its origin moved 0.1 m along its -z.
    [[nodiscard]] static vx_vec3d view_axis(const vx_mat4d& head);
    [[nodiscard]] static vx_vec3d eye_point(const vx_mat4d& head);

    // ---- ports, in registration order after the electric port
    c_vehicle_electric_slot electric;
    c_vehicle_logic_slot_output_video video_output;
    c_vehicle_logic_slot_input_bool infrared_input;
    c_vehicle_logic_slot_input_bool laser_input;
    c_vehicle_logic_slot_input_bool stabilise_input;
    c_vehicle_logic_slot_input_bool tracking_input;
    c_vehicle_logic_slot_input_f32 zoom_input;
    c_vehicle_logic_slot_input_f32 yaw_input;
    c_vehicle_logic_slot_input_f32 pitch_input;
    c_vehicle_logic_slot_input_f32 wavelength_input;
    c_vehicle_logic_slot_input_composite gimbal_input;
    c_vehicle_logic_slot_output_f32 distance_output;
    c_vehicle_logic_slot_output_composite hit_output;

    // ---- own state
    bool infrared_on = false;
    bool ir_laser = false;
    float zoom = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    vx_vec2 pivot;
    bool hit_flag = false;
    vx_vec3d stabilise_direction;
    vx_vec3d track_point;
    bool stabilise_active = false;
    bool tracking_active = false;
    vx_vec3d hit_point;
    vx_vec3d previous_hit_point;
    float distance = 0.0f;

private:
    struct new_angles
    {
        float yaw;
        float pitch;
    };
    [[nodiscard]] new_angles steer(const vx_mat4d& mount, const vx_mat4d& head, bool powered);
    void cast_ray(const c_vehicle_tick_context& context, const vx_mat4d& head, bool powered);
    void write_outputs(float power);
};

static_assert(
    component_types_nest<c_scene_vehicle_component_camera, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_camera* c_scene_vehicle_component_base::as_camera()
{
    return component_cast<c_scene_vehicle_component_camera>(this);
}
