#pragma once
// c_scene_vehicle_component_rx: a radio antenna or video link (type 45). It keeps its link
// endpoint current each tick (position, channel, power, transmitting); the scene pairs the
// endpoints after all vehicles have stepped. The definition chooses the kind through flag bits
// 24 (listens while transmitting), 25 (always heard, channel from the second number input), 26
// (video) and 28 (compatibility class), the range through "rx_range" and the rod's length through
// "rx_length". With a "mesh_0_name" the antenna has a rod body on a sprung cone-twist joint.
//
// Record, after the extended base's keys, run-time state only: "input_electric",
// "input_channel", "output_channel", "signal_strength".

#include "engine/core/math/vx_mat_types.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/link_endpoint.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class vx_physics_constraint;
class vx_physics_scene_object_box;

// The rod's box and joint frames for a definition and placement, in the vehicle body's space.
struct rx_rod_layout
{
    vx_vec3 half_extents;
    // The rod's pose and the joint's frame on the body.
    vx_mat4d rod_pose;
    vx_mat4d joint_frame_body;
    vx_mat4d joint_frame_rod;
    float motor_impulse = 0.0f;
};

class c_scene_vehicle_component_rx : public c_scene_vehicle_component_extended_base
{
public:
    // Joint limits: two swing spans, twist span, softness, bias factor.
    static constexpr float swing_span = 1.5707964f;
    static constexpr float twist_span = 0.7853982f;
    static constexpr float limit_softness = 1.0f;
    static constexpr float limit_bias = 0.3f;

    c_scene_vehicle_component_rx();

    void bind_ports() override;
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::rx};
    void on_connection_changed(const vx_vec3i& node_position, std::int32_t node_type,
                               std::int32_t flags) override;
    [[nodiscard]] bool has_error() const override;
    void serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element) override;
    void create_physics(vx_physics_scene& scene, vx_physics_scene_object* body_object,
                        const vx_vec3& body_centre) override;
    void release_physics(vx_physics_scene& scene) override;
    void register_in_vehicle(c_vehicle_tick_lists& lists) override;
    void simulate_tick(c_vehicle_tick_context& context) override;
    void register_ports() override;
    void reset_runtime() override;
    [[nodiscard]] bool shows_interaction_hint() const override { return true; }
    [[nodiscard]] bool has_animated_parts() const override { return true; }
    [[nodiscard]] bool is_detail_part() const override { return true; }

    // The error tooltip's lines joined by a line break; empty when nothing is wrong.
    [[nodiscard]] vx_string error_lines() const;
    // The rod for the definition at the voxel position and centre offset; false without a mesh
    // name or for a length not above 0 (or not finite).
    [[nodiscard]] bool rod_layout(const vx_vec3& body_centre, rx_rod_layout& layout) const;

    vx_physics_scene_object_box* antenna_body = nullptr;
    vx_physics_constraint* antenna_joint = nullptr;
    c_vehicle_electric_slot input_electric;
    c_vehicle_logic_slot_input_composite input_composite;
    c_vehicle_logic_slot_output_composite output_composite;
    c_vehicle_logic_slot_input_video input_video;
    c_vehicle_logic_slot_output_video output_video;
    c_vehicle_logic_slot_input_audio input_audio;
    c_vehicle_logic_slot_output_audio output_audio;
    c_vehicle_logic_slot_input_f32 input_channel;
    // A number input despite its name: the channel of an always-heard link.
    c_vehicle_logic_slot_input_f32 output_channel;
    c_vehicle_logic_slot_output_f32 signal_strength;
    c_vehicle_logic_slot_input_bool transmit_input;
    vx_mat4d drawn_transform;
    link_endpoint radio_record;
    std::uint8_t was_transmitting = 1;
    // Set by the vehicle before `create_physics`: a replica's rod never sleeps and collides
    // only with its own group.
    bool physics_authority = true;
};

static_assert(component_types_nest<c_scene_vehicle_component_rx, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_rx* c_scene_vehicle_component_base::as_rx()
{
    return component_cast<c_scene_vehicle_component_rx>(this);
}
