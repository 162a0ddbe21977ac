/*
 * Keeps a radio endpoint record up to date for an antenna or video link and, where the definition
 * calls for it, builds a swinging rod for the antenna. bind_ports fills the fixed part of
 * radio_record: its flags, its range and pointers to this component's ports. simulate_tick then
 * refreshes power, position, channel and transmitting state, so binding has to come before
 * ticking. The rod is separate from the link: rod_layout works out its geometry, create_physics
 * turns that into a box and a joint, and release_physics removes both.
 */
#include "vehicle/components/c_scene_vehicle_component_rx.h"
#include "engine/core/math/vx_mat.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_constraint.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <cmath>

namespace
{

// These bits of the definition's flags are translated one by one into link_endpoint flags by
// bind_ports; bit 25 also decides which channel port simulate_tick reads.
constexpr std::uint32_t rx_flag_receiver_bit = 1u << 24;
constexpr std::uint32_t rx_flag_transmitter_bit = 1u << 25;
constexpr std::uint32_t rx_flag_video_bit = 1u << 26;
constexpr std::uint32_t rx_flag_class_bit = 1u << 28;

// Builds a double-precision frame from single-precision parts, which is enough for offsets within
// a vehicle; create_physics brings in the world position afterwards.
vx_mat4d rx_frame(const vx_mat3& rotation, const vx_vec3& translation)
{
    vx_mat4d frame;
    frame.set_rotation(rotation);
    frame.set_translation(vx_vec3d_from_vec3(translation));
    return frame;
}

// A channel input: a non-finite number reads 0.
std::int32_t rx_channel(float number)
{
    // A non-finite float has no integer equivalent, so it is replaced before the conversion.
    return channel_from_number(std::isfinite(number) ? number : 0.0f);
}

} // namespace

c_scene_vehicle_component_rx::c_scene_vehicle_component_rx()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_rx::get_type() const
{
    return e_vehicle_component_type::rx;
}

void c_scene_vehicle_component_rx::bind_ports()
{
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    // Returns null without a definition, so every port is unbound rather than left on an old node.
    const auto find = [this](std::uint32_t n, mode m, type t)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, m, t) : nullptr; };
    const std::uint32_t flags = definition != nullptr ? definition->flags : 0u;
    input_electric.node = find(0, mode::input, type::electric);
    input_composite.node = find(0, mode::input, type::composite);
    output_composite.node = find(0, mode::output, type::composite);
    input_video.node = find(0, mode::input, type::video);
    output_video.node = find(0, mode::output, type::video);
    input_audio.node = find(0, mode::input, type::audio);
    output_audio.node = find(0, mode::output, type::audio);
    output_channel.node = find(0, mode::input, type::number);
    // With bit 25 set, index 0 belongs to output_channel and this port moves on to index 1.
    // Without it this port reads the number input at index 0.
    input_channel.node = find((flags & rx_flag_transmitter_bit) != 0 ? 1u : 0u, mode::input, type::number);
    signal_strength.node = find(0, mode::output, type::number);
    transmit_input.node = find(0, mode::input, type::on_off);

    // Assigned rather than added to, so binding again drops bits that a previous definition had
    // set.
    radio_record.flags = link_endpoint_flag_present;
    if ((flags & rx_flag_receiver_bit) != 0)
        radio_record.flags |= link_endpoint_flag_receiver;
    if ((flags & rx_flag_transmitter_bit) != 0)
        radio_record.flags |= link_endpoint_flag_transmitter;
    if ((flags & rx_flag_video_bit) != 0)
        radio_record.flags |= link_endpoint_flag_video;
    if ((flags & rx_flag_class_bit) != 0)
        radio_record.flags |= link_endpoint_flag_class;
    const float range = definition != nullptr ? definition->rx_range : 0.0f;
    // The range also scales the power draw in simulate_tick, so a non-finite one would spoil that
    // as well.
    radio_record.range = std::isfinite(range) ? range : 0.0f;
    // The record points into this component, so the component must stay at its address while the
    // record is in use. A copy's record points at the original's ports until bind_ports runs on
    // the copy.
    radio_record.audio_input = &input_audio;
    radio_record.audio_output = &output_audio;
    radio_record.video_input = &input_video;
    radio_record.video_output = &output_video;
    radio_record.composite_input = &input_composite;
    radio_record.composite_output = &output_composite;
    radio_record.strength_output = &signal_strength;
}

void c_scene_vehicle_component_rx::register_ports()
{
    slot_lists.clear();
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
    // The ports have different types, and a braced list in a range-for needs one common element
    // type, hence the casts to the base.
    for (c_vehicle_logic_slot* port :
         {static_cast<c_vehicle_logic_slot*>(&input_composite),
          static_cast<c_vehicle_logic_slot*>(&output_composite),
          static_cast<c_vehicle_logic_slot*>(&input_video), static_cast<c_vehicle_logic_slot*>(&output_video),
          static_cast<c_vehicle_logic_slot*>(&input_audio), static_cast<c_vehicle_logic_slot*>(&output_audio),
          static_cast<c_vehicle_logic_slot*>(&input_channel),
          static_cast<c_vehicle_logic_slot*>(&output_channel),
          static_cast<c_vehicle_logic_slot*>(&signal_strength),
          static_cast<c_vehicle_logic_slot*>(&transmit_input)})
    {
        slot_lists.logic.push_back(port);
    }
}

void c_scene_vehicle_component_rx::on_connection_changed(const vx_vec3i& node_position,
                                                         std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    // Only the video ports are marked here, the same logic ports that has_error tests.
    component_mark_logic_links(*this, {&input_video, &output_video}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_rx::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_video), "Video Input Missing")
        .add(component_port_unwired(output_video), "Video Output Missing")
        .text();
}

bool c_scene_vehicle_component_rx::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(input_video) ||
           component_port_unwired(output_video);
}

void c_scene_vehicle_component_rx::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // The keys below belong to run-time state. The transmitting state is not among them, so a
    // loaded antenna goes by its current was_transmitting until a tick reads transmit_input.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    serialise_child_logic_slot(archive, context, element, "input_channel", input_channel);
    serialise_child_logic_slot(archive, context, element, "output_channel", output_channel);
    serialise_child_logic_slot(archive, context, element, "signal_strength", signal_strength);
}

// Computes the rod's box and joint frames without touching the scene. A false result leaves the
// layout untouched, and create_physics then builds no rod.
bool c_scene_vehicle_component_rx::rod_layout(const vx_vec3& body_centre, rx_rod_layout& layout) const
{
    if (definition == nullptr || definition->mesh_0_name.is_empty())
        return false;
    const float length = definition->rx_length;
    const vx_vec3 pivot = definition->constraint_pos_parent;
    if (!std::isfinite(length) || length <= 0.0f || !vx_vec3_is_finite(pivot))
        return false;
    const vx_mat3 r = orientation.to_mat3();
    const vx_mat3 r_prime = (definition->mirror_flags & 2u) != 0 ? r * vx_mat3_rotation_x(3.14159265f) : r;
    const vx_vec3 placed =
        vx_vec3(static_cast<float>(voxel_position.x) * 0.25f, static_cast<float>(voxel_position.y) * 0.25f,
                static_cast<float>(voxel_position.z) * 0.25f) -
        body_centre;
    // Half sizes: a length of 2 gives a box 0.2 by 2 by 0.2.
    layout.half_extents = {0.1f, length * 0.5f, 0.1f};
    layout.rod_pose = rx_frame(r_prime, r * (pivot + vx_vec3(0.0f, length * 0.5f, 0.0f)) + placed);
    layout.joint_frame_body = rx_frame(r_prime, r * pivot + placed);
    // In the rod's own space the joint sits at the lower end of the box, half a length from its
    // centre. An unmirrored rod of length 2 has its centre 1 above the pivot, so this end falls on
    // the pivot.
    layout.joint_frame_rod = rx_frame(vx_mat3{}, {0.0f, -length * 0.5f, 0.0f});
    // Longer rods get a proportionally stronger motor: 0.4 for a length of 2.
    layout.motor_impulse = 0.2f * length;
    return true;
}

void c_scene_vehicle_component_rx::create_physics(vx_physics_scene& scene,
                                                  vx_physics_scene_object* body_object,
                                                  const vx_vec3& body_centre)
{
    // Removes an earlier rod first, so a repeated call replaces it instead of leaking it. This
    // happens even when no new rod follows.
    release_physics(scene);
    rx_rod_layout layout;
    if (body_object == nullptr || !rod_layout(body_centre, layout))
        return;
    // The layout is relative to the vehicle body, so the body's current transform carries the rod
    // into the world.
    const vx_mat4d world = vx_mat4d::product(body_object->get_transform(), layout.rod_pose);
    drawn_transform = world;
    antenna_body =
        physics_authority
            ? scene.create_box(world.translation(), layout.half_extents, 1.0f, 0, 0, false, false)
            : scene.create_box(world.translation(), layout.half_extents, 1.0f, 128, 160, false, true);
    if (antenna_body == nullptr)
        return;
    // The rod carries the same user data as the vehicle body, so a lookup through either object
    // leads to the same owner.
    antenna_body->user_data.store(body_object->user_data.load());
    // create_box was given only a position; this call adds the rotation, before the joint ties the
    // two bodies together.
    scene.set_transform(antenna_body, world);
    scene.set_damping(antenna_body, 0.0f, 0.3f);
    antenna_joint = scene.create_constraint_cone_twist(body_object, antenna_body, layout.joint_frame_body,
                                                       layout.joint_frame_rod);
    if (antenna_joint == nullptr)
        return;
    // The motor is what makes the joint springy; the limits below only bound how far the rod can
    // lean and twist.
    scene.set_constraint_cone_twist_power(antenna_joint, true, layout.motor_impulse, vx_quat{});
    scene.set_constraint_cone_twist_limits(antenna_joint, swing_span, swing_span, twist_span, limit_softness,
                                           limit_bias);
}

void c_scene_vehicle_component_rx::release_physics(vx_physics_scene& scene)
{
    // The joint goes before the rod it holds.
    if (antenna_joint != nullptr)
    {
        scene.destroy_constraint_cone_twist(antenna_joint);
        antenna_joint = nullptr;
    }
    // Tested apart from the joint, because create_physics can leave a rod without one.
    if (antenna_body != nullptr)
    {
        scene.destroy_box(antenna_body);
        antenna_body = nullptr;
    }
}

void c_scene_vehicle_component_rx::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

// Starts as transmitting, so the first tick after a reset draws the higher amount. Power stays 0
// until an undamaged tick sets it.
void c_scene_vehicle_component_rx::reset_runtime()
{
    was_transmitting = 1;
    radio_record.transmitting = 1;
    radio_record.position = {};
    radio_record.power = 0.0f;
}

void c_scene_vehicle_component_rx::simulate_tick(c_vehicle_tick_context& context)
{
    // 1. Power: a transmitting link draws four times as much; a damaged one keeps its last factor.
    if (damage == 0)
    {
        // Uses the transmitting state of the previous tick, since step 4 updates it later. A range
        // of 10000 costs 0.0004 while transmitting and 0.0001 otherwise.
        const float amount = (was_transmitting != 0 ? 4.0f : 1.0f) * 0.0001f * radio_record.range / 10000.0f;
        // The amount served is ignored; the link's strength comes from the supply factor read
        // next.
        static_cast<void>(input_electric.draw_power(context.settings, amount));
        radio_record.power = input_electric.supply_factor(context.settings, false);
    }
    // 2. Position.
    if (context.body_object != nullptr)
    {
        const vx_vec3d position = tick_context_world_position(context, voxel_position);
        // A non-finite position is dropped, and the endpoint stays at its last good place.
        if (vx_vec3_is_finite(position))
            radio_record.position = position;
    }
    // 3. Channel.
    const std::uint32_t flags = definition != nullptr ? definition->flags : 0u;
    // With bit 25 the channel comes from output_channel, which is an input port bound to number
    // index 0.
    radio_record.channel = (flags & rx_flag_transmitter_bit) != 0 ? rx_channel(output_channel.value)
                                                                  : rx_channel(input_channel.value);
    // 4. Transmitting.
    was_transmitting = transmit_input.value ? 1 : 0;
    radio_record.transmitting = was_transmitting;
}
