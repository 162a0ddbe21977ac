/*
 * Steers a camera head from logic inputs, casts a ray along its view and publishes the result
 * together with the power of its video signal. While undamaged, simulate_tick draws power, builds
 * the mount frame and from it the head frame, lets steer choose the new angles, passes the same
 * head frame to cast_ray and ends with write_outputs. The hit point links the ticks, since what
 * one ray finds is what tracking aims at in the next. bind_ports has to run before ticking,
 * because the presence of the composite output node decides whether the yaw and pitch inputs mean
 * angles or turn rates.
 */
#include "vehicle/components/c_scene_vehicle_component_camera.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_solid.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace
{

constexpr double two_pi = 2.0 * std::numbers::pi;
// Direct-mode pitch reach: 0.68 of a half turn.
constexpr float direct_pitch_reach = 2.1362832f;
// The collision group and mask of the ray.
constexpr std::int32_t ray_group = 127;
constexpr std::int32_t ray_mask = 255;

// The matrix is column-major: element c * 4 + r is row r of column c. Only the fourth column gets
// a 1 in its last row, so x, y and z act as directions and t as the translation.
vx_mat4d frame_from_columns(const vx_vec3d& x, const vx_vec3d& y, const vx_vec3d& z, const vx_vec3d& t)
{
    vx_mat4d m;
    const vx_vec3d* columns[4] = {&x, &y, &z, &t};
    for (int c = 0; c < 4; ++c)
    {
        m.m[c * 4 + 0] = columns[c]->x;
        m.m[c * 4 + 1] = columns[c]->y;
        m.m[c * 4 + 2] = columns[c]->z;
        m.m[c * 4 + 3] = c == 3 ? 1.0 : 0.0;
    }
    return m;
}

// Brings an angle of any number of turns into -pi up to, but not including, pi. For 1.5 pi the
// shifted value is 2.5 pi, one whole turn is taken off, and the result is -0.5 pi.
double wrap_angle(double x)
{
    return ((x + std::numbers::pi) - std::floor((x + std::numbers::pi) / two_pi) * two_pi) - std::numbers::pi;
}

// |v| < 0.1 gives 0, the rest rescaled to reach 1 at 1.
float dead_zone(float v)
{
    // Subtracting the threshold before scaling makes the output start from 0 at the edge instead
    // of jumping: 0.55 becomes 0.45 / 0.9 = 0.5. Inputs beyond 1 are not limited here, so steer
    // clamps the resulting rate.
    if (std::fabs(v) < 0.1f)
        return 0.0f;
    return v > 0.0f ? (v - 0.1f) / 0.9f : (v + 0.1f) / 0.9f;
}

vx_vec3d normalised_or_x(vx_vec3d v)
{
    const double length = v.length();
    // Written as a negated comparison so that a NaN length takes the fallback as well as a zero
    // one. Callers therefore get a finite unit vector even when the aim point coincides with the
    // eye.
    if (!(length > 0.0) || !std::isfinite(length))
        return {1.0, 0.0, 0.0};
    return {v.x / length, v.y / length, v.z / length};
}

// The laser's ray stops at the first solid object other than the camera's own body (the context).
bool camera_ray_stops_at(const vx_physics_scene_object* object, const void* own_body)
{
    // With no body to exclude, solidity alone decides.
    return (own_body == nullptr || object != own_body) && vx_physics_is_solid(object);
}

vx_vec2 normalised_2d_or_x(double a, double b)
{
    const double length = std::sqrt(a * a + b * b);
    // A zero pair has no angle. The fixed fallback keeps compute_aim_angles defined when the
    // direction is parallel to the mount's y axis and yaw could be anything.
    if (!(length > 0.0))
        return {1.0f, 0.0f};
    return {static_cast<float>(a / length), static_cast<float>(b / length)};
}

} // namespace

void video_value_set_source(c_vehicle_logic_data_video& value, std::uint32_t vehicle_id,
                            std::uint32_t body_id, const vx_vec3i& voxel)
{
    value.header = {vehicle_id, body_id};
    // The voxel's x fills the low half and y the high half. Each goes through a 32-bit unsigned
    // type first, because widening a negative x directly would sign-extend it and overwrite y with
    // ones.
    value.wide = static_cast<std::uint64_t>(static_cast<std::uint32_t>(voxel.x)) |
                 (static_cast<std::uint64_t>(static_cast<std::uint32_t>(voxel.y)) << 32);
    value.words[0] = static_cast<std::uint32_t>(voxel.z);
    value.flags[1] = 1;
}

void video_value_set_power(c_vehicle_logic_data_video& value, float power)
{
    // The float is stored as its bit pattern, not converted to an integer, so 1.0 is kept as
    // 0x3F800000. It has a word of its own, which lets the power change every tick without
    // touching the identity.
    value.words[1] = std::bit_cast<std::uint32_t>(power);
}

// Exact inverse of the two setters. The halves return through 32-bit unsigned to signed, so an x
// of -1 stored as 0xFFFFFFFF reads back as -1.
camera_video_source video_value_source(const c_vehicle_logic_data_video& value)
{
    camera_video_source source;
    source.vehicle_id = value.header[0];
    source.body_id = value.header[1];
    source.voxel = {static_cast<std::int32_t>(static_cast<std::uint32_t>(value.wide)),
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(value.wide >> 32)),
                    static_cast<std::int32_t>(value.words[0])};
    source.power = std::bit_cast<float>(value.words[1]);
    source.camera = value.flags[1] != 0;
    return source;
}

c_scene_vehicle_component_camera::c_scene_vehicle_component_camera()
{
    keeps_record_keys = false;
}

e_vehicle_component_type c_scene_vehicle_component_camera::get_type() const
{
    return e_vehicle_component_type::camera;
}

bool c_scene_vehicle_component_camera::has_flag(std::uint32_t bit) const
{
    // Without a definition no flag counts as set, so such a camera neither pivots nor tilts and
    // uses the shorter ray.
    return definition != nullptr && (definition->flags & bit) != 0;
}

bool c_scene_vehicle_component_camera::query_definition_flag() const
{
    return has_flag(flag_pivot);
}

bool c_scene_vehicle_component_camera::is_rate_mode() const
{
    // Depends on bind_ports having filled the node. Before that, a pivoting camera would be taken
    // for a direct-angle one.
    return has_flag(flag_pivot) && hit_output.node != nullptr;
}

void c_scene_vehicle_component_camera::bind_ports()
{
    // The index counts separately within each pairing of mode and type, which is why 0 appears for
    // several ports. Changing an index here connects the port to a different node of the
    // definition.
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    electric.node = find(0, mode::input, type::electric);
    video_output.node = find(0, mode::output, type::video);
    infrared_input.node = find(0, mode::input, type::on_off);
    laser_input.node = find(1, mode::input, type::on_off);
    stabilise_input.node = find(2, mode::input, type::on_off);
    tracking_input.node = find(3, mode::input, type::on_off);
    zoom_input.node = find(0, mode::input, type::number);
    yaw_input.node = find(1, mode::input, type::number);
    pitch_input.node = find(2, mode::input, type::number);
    wavelength_input.node = find(3, mode::input, type::number);
    gimbal_input.node = find(0, mode::input, type::composite);
    distance_output.node = find(0, mode::output, type::number);
    hit_output.node = find(0, mode::output, type::composite);
}

void c_scene_vehicle_component_camera::register_ports()
{
    // Cleared first so that registering again does not list the ports twice. The lists hold
    // pointers to members of this object, so they are valid only while it stays at the same
    // address.
    slot_lists.clear();
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
    for (c_vehicle_logic_slot* port :
         {static_cast<c_vehicle_logic_slot*>(&video_output),
          static_cast<c_vehicle_logic_slot*>(&infrared_input),
          static_cast<c_vehicle_logic_slot*>(&laser_input),
          static_cast<c_vehicle_logic_slot*>(&stabilise_input),
          static_cast<c_vehicle_logic_slot*>(&tracking_input),
          static_cast<c_vehicle_logic_slot*>(&zoom_input), static_cast<c_vehicle_logic_slot*>(&yaw_input),
          static_cast<c_vehicle_logic_slot*>(&pitch_input),
          static_cast<c_vehicle_logic_slot*>(&wavelength_input),
          static_cast<c_vehicle_logic_slot*>(&gimbal_input),
          static_cast<c_vehicle_logic_slot*>(&distance_output),
          static_cast<c_vehicle_logic_slot*>(&hit_output)})
        slot_lists.logic.push_back(port);
}

void c_scene_vehicle_component_camera::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_camera::reset_runtime()
{
    zoom = 0.0f;
    yaw = 0.0f;
    pitch = 0.0f;
    pivot = {};
}

void c_scene_vehicle_component_camera::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    if ((flags & 1u) != 0)
        archive.serialise_bool(element, "ir_laser", ir_laser, false);
    // Bit 4 selects the run-time part, bit 1 the configuration above. A call with only bit 1 set
    // ends here and leaves ports and angles alone.
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_electric_slot(archive, element, "electric", electric);
    serialise_child_composite_or_video_slot(archive, context, element, "video", video_output);
    serialise_child_logic_slot(archive, context, element, "ir", infrared_input);
    serialise_child_logic_slot(archive, context, element, "laser", laser_input);
    serialise_child_logic_slot(archive, context, element, "stabilized", stabilise_input);
    serialise_child_logic_slot(archive, context, element, "tracking", tracking_input);
    serialise_child_logic_slot(archive, context, element, "fov", zoom_input);
    serialise_child_logic_slot(archive, context, element, "rot_y", yaw_input);
    serialise_child_logic_slot(archive, context, element, "rot_x", pitch_input);
    serialise_child_logic_slot(archive, context, element, "wavelength", wavelength_input);
    serialise_child_composite_or_video_slot(archive, context, element, "composite_in", gimbal_input);
    serialise_child_logic_slot(archive, context, element, "dist", distance_output);
    serialise_child_composite_or_video_slot(archive, context, element, "composite_out", hit_output);
    archive.serialise_float(element, "rot_x_internal", pitch, 0.0f);
    archive.serialise_float(element, "rot_y_internal", yaw, 0.0f);
    archive.serialise_vec2(element, "pivot", pivot, vx_vec2{});
    // Loaded numbers are cleaned at once because head_transform takes the sine and cosine of the
    // stored angles before steer replaces them. One NaN would otherwise spread to the head frame
    // and the ray.
    if (!archive.is_writing())
    {
        pitch = finite_or_zero(pitch);
        yaw = finite_or_zero(yaw);
        pivot = {finite_or_zero(pivot.x), finite_or_zero(pivot.y)};
        distance_output.value = finite_or_zero(distance_output.value);
    }
}

void c_scene_vehicle_component_camera::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    // Only the electric and video links are tracked, the same two ports that has_error and
    // error_lines test. The other ports may stay unwired without an error.
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&video_output}, node_position, node_type, flags);
}

bool c_scene_vehicle_component_camera::has_error() const
{
    return component_port_unwired(electric) || component_port_unwired(video_output);
}

vx_string c_scene_vehicle_component_camera::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(video_output), "Video not connected")
        .text();
}

camera_aim_angles c_scene_vehicle_component_camera::compute_aim_angles(const vx_mat4d& mount,
                                                                       const vx_vec3d& direction)
{
    const vx_vec3d x = mount.column3(0);
    const vx_vec3d y = mount.column3(1);
    const vx_vec3d z = mount.column3(2);
    camera_aim_angles angles;
    // Yaw comes from the direction's share in the mount's x-z plane, measured against +z. Under an
    // identity mount a direction along +z gives yaw 0.
    const vx_vec2 flat = normalised_2d_or_x(x.dot(direction), z.dot(direction));
    angles.yaw = vx_vec2_signed_angle(flat, {0.0f, 1.0f});
    const double s = std::sin(angles.yaw);
    const double c = std::cos(angles.yaw);
    // The mount's z axis after the yaw just found. Pitch has to be measured in the plane of this
    // axis and y, so yaw must be solved first.
    const vx_vec3d forward{s * x.x + c * z.x, s * x.y + c * z.y, s * x.z + c * z.z};
    // Pitch 0 means looking along the mount's y, and positive pitch tips the view toward the yawed
    // z. For an identity mount and a direction along +z the pair is (0, -1), a quarter turn away
    // from the reference (1, 0).
    const vx_vec2 rise = normalised_2d_or_x(y.dot(direction), -forward.dot(direction));
    angles.pitch = vx_vec2_signed_angle(rise, {1.0f, 0.0f});
    return angles;
}

vx_mat4d c_scene_vehicle_component_camera::mount_transform(const c_vehicle_tick_context& context) const
{
    vx_mat4d local;
    local.set_rotation(orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position)));
    // Without a body the frame stays in body-local coordinates, so the head and the ray are still
    // defined but not placed in the world.
    if (context.body_object == nullptr)
        return local;
    return vx_mat4d::product(context.body_object->get_transform(), local);
}

vx_mat4d c_scene_vehicle_component_camera::head_transform(const vx_mat4d& mount) const
{
    const vx_vec3i mirror = definition != nullptr ? definition->get_mirror_scale() : vx_vec3i{1, 1, 1};
    // Mirroring one of the two axes a rotation turns between reverses its sense, while mirroring
    // both restores it. Yaw turns x against z and pitch turns y against z: a mirror of (-1, 1, 1)
    // flips yaw and leaves pitch as it was.
    const double sy = mirror.x * mirror.z < 0 ? -1.0 : 1.0;
    const double sp = mirror.y * mirror.z < 0 ? -1.0 : 1.0;
    const double cy = std::cos(sy * yaw);
    const double ny = std::sin(sy * yaw);
    const vx_mat4d yaw_turn = frame_from_columns({cy, 0, -ny}, {0, 1, 0}, {ny, 0, cy}, {0, 0, 0});
    const double cp = std::cos(sp * pitch);
    const double np = std::sin(sp * pitch);
    const vx_vec3 child = definition != nullptr ? definition->constraint_pos_child : vx_vec3{};
    // The pivot offset is mirrored per axis like the part itself, and is carried by the pitch
    // matrix as its translation.
    const vx_vec3d offset{static_cast<double>(child.x) * mirror.x, static_cast<double>(child.y) * mirror.y,
                          static_cast<double>(child.z) * mirror.z};
    const vx_mat4d pitch_turn = frame_from_columns({1, 0, 0}, {0, cp, np}, {0, -np, cp}, offset);
    const vx_mat4d part = definition != nullptr ? vx_mat4d_from_mat4(definition->part_matrix) : vx_mat4d{};
    // The rightmost factor acts first on the head's own points. Pitch therefore happens inside the
    // yawed frame, and the pivot offset swings round with yaw. Swapping the two turns would tilt
    // the head about a fixed axis.
    return vx_mat4d::product(vx_mat4d::product(vx_mat4d::product(mount, part), yaw_turn), pitch_turn);
}

vx_vec3d c_scene_vehicle_component_camera::view_axis(const vx_mat4d& head)
{
    return normalised_or_x(head.column3(1));
}

// The view runs along the head's y while this shift runs along its z, so the eye is moved sideways
// to the view and not back along it.
vx_vec3d c_scene_vehicle_component_camera::eye_point(const vx_mat4d& head)
{
    const vx_vec3d back = head.column3(2);
    const vx_vec3d origin = head.translation();
    return {origin.x - back.x * 0.1, origin.y - back.y * 0.1, origin.z - back.z * 0.1};
}

c_scene_vehicle_component_camera::new_angles
c_scene_vehicle_component_camera::steer(const vx_mat4d& mount, const vx_mat4d& head, bool powered)
{
    // Without power both inputs read 0. A direct-angle camera then returns to angles 0, while one
    // in rate mode holds the angles it has.
    const float yaw_in = powered ? finite_or_zero(yaw_input.value) : 0.0f;
    const float pitch_in = powered ? finite_or_zero(pitch_input.value) : 0.0f;
    if (!has_flag(flag_pivot))
        return {yaw, pitch};
    // Here the input is the angle itself, applied in one tick: a yaw of 0.25 gives a quarter turn,
    // and a pitch of 0.5 gives about 1.07 radians.
    if (!is_rate_mode())
        return {static_cast<float>(std::clamp(yaw_in, -1.0f, 1.0f) * two_pi),
                std::clamp(pitch_in, -1.0f, 1.0f) * direct_pitch_reach};
    // Full input of 1 turns 0.01 radians per tick, the same as max_slew. The clamp only matters
    // for number inputs beyond about 90.
    const float rate_y = std::clamp(dead_zone(yaw_in) * 0.01f, -1.0f, 1.0f);
    const float rate_p = std::clamp(dead_zone(pitch_in) * 0.01f, -1.0f, 1.0f);
    new_angles next{yaw + rate_y, pitch + rate_p};
    if (!stabilise_active && !tracking_active)
        return next;
    // Manual turning overrides both holding modes. The held direction or point is moved along with
    // the view, so that on release the camera holds where it was left and does not swing back to
    // the old aim.
    if (rate_y != 0.0f || rate_p != 0.0f)
    {
        if (stabilise_active)
            stabilise_direction = view_axis(head);
        if (tracking_active)
            track_point = hit_point;
        return next;
    }
    // Tracking wins when both modes are on. It recomputes the direction from the current eye to a
    // fixed point, so it follows the point as the vehicle moves, whereas stabilisation keeps a
    // fixed world direction.
    const vx_vec3d aim = tracking_active ? normalised_or_x(track_point - eye_point(head))
                                         : normalised_or_x(stabilise_direction);
    const camera_aim_angles target = compute_aim_angles(mount, aim);
    // Wrapping makes the head take the short way round. From -3.1 to a target of 3.1 the plain
    // difference is 6.2, wrapped about -0.08, so the head steps by -0.01 and not through almost a
    // full turn.
    const double ey = wrap_angle(static_cast<double>(target.yaw) - next.yaw);
    const double ep = wrap_angle(static_cast<double>(target.pitch) - next.pitch);
    next.yaw +=
        static_cast<float>(std::clamp(ey, -static_cast<double>(max_slew), static_cast<double>(max_slew)));
    next.pitch +=
        static_cast<float>(std::clamp(ep, -static_cast<double>(max_slew), static_cast<double>(max_slew)));
    return next;
}

void c_scene_vehicle_component_camera::cast_ray(const c_vehicle_tick_context& context, const vx_mat4d& head,
                                                bool powered)
{
    const bool laser_camera = has_flag(flag_laser);
    const float reach = laser_camera ? laser_range : range;
    const vx_vec3d start = eye_point(head);
    const vx_vec3d axis = view_axis(head);
    const vx_vec3d end{start.x + axis.x * reach, start.y + axis.y * reach, start.z + axis.z * reach};
    // Kept before the new cast. A miss or a loss of power leaves hit_point at its last value, so
    // consumers should look at hit_flag, which only a laser hit sets.
    previous_hit_point = hit_point;
    hit_flag = false;
    if (!powered)
    {
        distance = 0.0f;
        return;
    }
    // The full reach stands for a miss: 4000 for a laser camera, 500 for the others. It also
    // remains when there is no scene to cast into.
    distance = reach;
    if (context.physics_scene == nullptr)
        return;
    if (!laser_input.value)
    {
        // Without the laser the composite shows the farthest solid hit past the own body.
        vx_physics_ray_hit farthest;
        if (context.physics_scene->ray_cast_last({start, end}, ray_group, ray_mask, &camera_ray_stops_at,
                                                 context.body_object, farthest))
        {
            hit_point = farthest.point;
            distance = 0.0f;
        }
        return;
    }
    // With it, only the nearest solid hit past the camera's own body.
    vx_physics_ray_hit hit;
    if (!context.physics_scene->ray_cast_first({start, end}, ray_group, ray_mask, &camera_ray_stops_at,
                                               context.body_object, hit))
        return;
    hit_flag = true;
    const vx_vec3d back = hit.point - start;
    const double length = back.length();
    // The distance is taken to the surface itself, before the point is pulled back below.
    distance = static_cast<float>(length);
    hit_point = hit.point;
    // Pulls the point 0.1 back toward the eye so that it lies in front of the surface. A hit 10
    // away reports distance 10 and a point 9.9 away. A zero length has no direction to divide by
    // and is left as it is.
    if (length > 0.0)
        hit_point = hit.point - vx_vec3d{back.x / length * 0.1, back.y / length * 0.1, back.z / length * 0.1};
    // Any camera can measure with the laser input on, but only one with the laser flag leaves a
    // spot in the world.
    if (laser_camera && context.world_layers != nullptr)
        context.world_layers->add_laser_point(
            hit_point, channel_from_number(finite_or_zero(wavelength_input.value)), ir_laser);
}

void c_scene_vehicle_component_camera::write_outputs(float power)
{
    distance_output.value = std::isfinite(distance) ? distance : 0.0f;
    if (hit_output.node != nullptr)
    {
        hit_output.value.set_bool(0, hit_flag);
        hit_output.value.channels[0] = static_cast<float>(hit_point.x);
        hit_output.value.channels[1] = static_cast<float>(hit_point.y);
        hit_output.value.channels[2] = static_cast<float>(hit_point.z);
    }
    video_value_set_power(video_output.value, power);
}

void c_scene_vehicle_component_camera::simulate_tick(c_vehicle_tick_context& context)
{
    // Damage stops the tick before any draw or movement. The angles stay as they are, and zero
    // power in the video value marks the signal as dead.
    if (damage != 0)
    {
        hit_output.value.clear();
        video_value_set_power(video_output.value, 0.0f);
        return;
    }
    float power = electric.draw_power(context.settings, standby_draw);
    if (has_flag(flag_laser))
        infrared_on = infrared_input.value;
    // Both frames use the angles from the end of the previous tick. steer and the ray share this
    // head, so a turn chosen now moves the ray in the next tick.
    const vx_mat4d mount = mount_transform(context);
    const vx_mat4d head = head_transform(mount);
    const bool powered = power > power_needed;
    stabilise_active = powered && stabilise_input.value;
    tracking_active = powered && tracking_input.value;
    // While a mode is off its reference follows the camera. Switching it on simply stops this
    // update, which freezes the last direction or point as the aim.
    if (!stabilise_active)
        stabilise_direction = view_axis(head);
    if (!tracking_active)
        track_point = hit_point;
    const new_angles next = steer(mount, head, powered);
    if (has_flag(flag_gimbal) && gimbal_input.node != nullptr)
        pivot = {std::clamp(finite_or_zero(gimbal_input.value.channels[0]), -1.0f, 1.0f),
                 std::clamp(finite_or_zero(gimbal_input.value.channels[1]), -1.0f, 1.0f)};
    // A noticeable turn costs a second, larger draw whose result replaces the standby one for the
    // ray and the video signal. In rate mode an input of 1 turns 0.01 and pays it, while 0.15
    // turns about 0.0006 and does not.
    if (std::fabs(pitch - next.pitch) > 0.001f || std::fabs(yaw - next.yaw) > 0.001f)
        power = electric.draw_power(context.settings, turn_draw);
    // The comparison above needs the old angles, so they are replaced only now.
    yaw = finite_or_zero(next.yaw);
    pitch = finite_or_zero(next.pitch);
    zoom = std::clamp(finite_or_zero(zoom_input.value), 0.0f, 1.0f);
    cast_ray(context, head, power > power_needed);
    write_outputs(power);
}
