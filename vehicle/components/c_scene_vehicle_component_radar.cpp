/*
 * Steers a radar beam or a laser detector and turns what it finds into logic outputs.
 * simulate_tick drives the scanning types and post_tick drives type 2, the laser detector; each
 * returns at once for the other's type. While powered, undamaged and switched on, the active one
 * counts ticks up to `scan_interval`, then gathers returns into `m_returns`, ranks them in
 * `m_sorted`, fills `targets` and works out steering from the strongest. publish runs on the ticks
 * between scans too, so held targets are sent again with fresh noise and a growing age. bind_ports
 * must run first, because it derives the range, the interval and the noise seed.
 */
#include "vehicle/components/c_scene_vehicle_component_radar.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_ocean.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double radar_two_pi = 2.0 * std::numbers::pi;
constexpr std::int32_t radar_ray_group = 127;
constexpr std::int32_t radar_ray_mask = 255;
// Returns at or below this strength are dropped.
constexpr double radar_least_signal = 0.025;
// A world radar point's size as radar sees it.
constexpr double radar_point_size_seen = 10000000.0;
// Power drawn per active tick for each unit of definition range: a range of 20000 draws 0.002.
constexpr float radar_standby_draw_scale = 0.01f / 100000.0f;
constexpr float radar_detector_draw = 0.0001f;

// Builds a pure rotation from its three axes. Storage is column-major, so axis c fills elements 4c
// to 4c + 2, and elements 12 to 14 hold the translation, here zero.
vx_mat4d radar_frame_from_columns(const vx_vec3d& x, const vx_vec3d& y, const vx_vec3d& z)
{
    vx_mat4d m;
    const vx_vec3d* columns[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c)
    {
        m.m[c * 4 + 0] = columns[c]->x;
        m.m[c * 4 + 1] = columns[c]->y;
        m.m[c * 4 + 2] = columns[c]->z;
        m.m[c * 4 + 3] = 0.0;
    }
    m.m[12] = m.m[13] = m.m[14] = 0.0;
    m.m[15] = 1.0;
    return m;
}

// A positive angle swings +z towards +x: at a quarter turn the z column becomes (1, 0, 0).
vx_mat4d radar_turn_about_y(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return radar_frame_from_columns({c, 0, -s}, {0, 1, 0}, {s, 0, c});
}

// A positive angle swings +y towards -x, which is why beam_transform negates the sweep angle
// before calling this.
vx_mat4d radar_turn_about_z(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return radar_frame_from_columns({c, s, 0}, {-s, c, 0}, {0, 0, 1});
}

// A positive angle swings +y towards +z and +z towards -y.
vx_mat4d radar_turn_about_x(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return radar_frame_from_columns({1, 0, 0}, {0, c, s}, {0, -s, c});
}

// The negated comparison also catches a NaN length. The zero vector it then gives has a dot
// product of 0 with anything, so a degenerate direction fails the detector's cone test instead of
// spreading NaN.
vx_vec3d radar_unit_or_zero(const vx_vec3d& v)
{
    const double length = v.length();
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

// The inside of the plane is where normal.dot(p) is at least the stored offset. The offset is
// computed in double before the normal is narrowed to float.
sensor_plane radar_plane_through(const vx_vec3d& normal, const vx_vec3d& point)
{
    return {normal.dot(point), vx_vec3{static_cast<float>(normal.x), static_cast<float>(normal.y),
                                       static_cast<float>(normal.z)}};
}

vx_vec3d radar_scaled_sum(const vx_vec3d& a, double sa, const vx_vec3d& b, double sb)
{
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb};
}

// What the visibility ray of one return stops at.
struct radar_visibility_filter
{
    // Null for a return that has no physics object, such as a world radar point or a reflector;
    // any object the ray then stops at blocks the view.
    const vx_physics_scene_object* target = nullptr;
    const void* target_owner = nullptr;
    std::uint32_t own_vehicle = 0;
    // 0 means that the return belongs to no vehicle, so no second vehicle is passed over.
    std::uint32_t target_vehicle = 0;
};

// Passes over the radar's own vehicle and the return's vehicle, but stops at the return itself.
bool radar_visibility_stops_at(const vx_physics_scene_object* object, const void* context)
{
    const auto& filter = *static_cast<const radar_visibility_filter*>(context);
    if (object == nullptr)
        return true;
    // The target tests must come before the vehicle test: the return's own body carries
    // `target_vehicle` as its id, so the last line alone would let the ray run through it.
    if (object == filter.target)
        return true;
    const void* owner = object->user_data.load();
    if (owner != nullptr && owner == filter.target_owner)
        return true;
    // Only vehicle bodies can be passed over; whatever else the ray meets ends it.
    if (sensor_owner_kind(*object) != sensor_owner_vehicle_body)
        return true;
    const std::uint32_t id = sensor_owner_vehicle_id(*object);
    return id != filter.own_vehicle && (filter.target_vehicle == 0 || id != filter.target_vehicle);
}

// Stronger first; equal strengths keep their order of discovery (kept in `age` while sorting).
bool radar_stronger_first(const sensor_radar_contact& a, const sensor_radar_contact& b)
{
    return a.signal != b.signal ? a.signal > b.signal : a.age < b.age;
}

// A field of view is a fraction of a full turn. A value outside 0.01 to 0.25 is replaced, not
// clamped, so 0.3 gives the default and not 0.25. The lower bound also keeps bind_ports from
// dividing by zero.
float radar_fov_or_default(float fov)
{
    return std::isfinite(fov) && fov >= 0.01f && fov <= 0.25f ? fov
                                                              : c_scene_vehicle_component_radar::default_fov;
}

} // namespace

c_scene_vehicle_component_radar::c_scene_vehicle_component_radar()
{
    keeps_record_keys = false;
    sweep_limit.construct_from_value(0.0f);
}

e_vehicle_component_type c_scene_vehicle_component_radar::get_type() const
{
    return e_vehicle_component_type::radar;
}

bool c_scene_vehicle_component_radar::query_definition_flag() const
{
    return true;
}

// Type 1 sweeps about the mount's z axis and looks along y, type 2 is the laser detector, and
// other values sweep about y and look along z. Without a definition the radar acts as type 0.
std::int32_t c_scene_vehicle_component_radar::radar_type() const
{
    return definition != nullptr ? definition->radar_type : 0;
}

// The 20000 fallback applies only when there is no definition. A definition whose range is zero,
// negative or not finite gives 0, not the fallback.
float c_scene_vehicle_component_radar::definition_range() const
{
    const float range = definition != nullptr ? definition->radar_range : 20000.0f;
    return std::isfinite(range) && range > 0.0f ? range : 0.0f;
}

// Finds the port nodes and derives the scan settings. The range and interval follow from both
// fields of view, and neither serialise nor sanitise updates them, so a load or an edit of either
// value needs another bind before it changes how far the radar reaches.
void c_scene_vehicle_component_radar::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    electric.node = find(0, mode::input, type::electric);
    on_off_input.node = find(0, mode::input, type::on_off);
    sweep_output.node = find(0, mode::output, type::number);
    channel_input.node = find(0, mode::input, type::number);
    target_output.node = find(0, mode::output, type::composite);
    steering_output.node = find(1, mode::output, type::composite);
    fov_x = radar_fov_or_default(fov_x);
    fov_y = radar_fov_or_default(fov_y);
    // A narrow beam reaches further: the definition's range holds at 0.02 by 0.02 and varies
    // inversely with the product of the two widths. A range of 20000 becomes 3200 at 0.05 by 0.05.
    effective_range = definition_range() * 0.02f * 0.02f / (fov_x * fov_y);
    // One tick per 2000 of effective range, rounded to nearest: 3200 gives floor(1.6 + 0.5) = 2
    // ticks. A short range would round to 0, which the clamp lifts to 1, and an overflowed range
    // takes the maximum.
    const double interval = std::floor(static_cast<double>(effective_range) / 2000.0 + 0.5);
    scan_interval = std::isfinite(interval)
                        ? static_cast<std::uint32_t>(std::clamp(interval, 1.0, double{max_scan_interval}))
                        : max_scan_interval;
    // Seeding from the voxel position makes the noise repeatable for one radar while radars at
    // different places usually differ. The state is not serialised, so each bind starts the
    // sequence again.
    m_random = 0x2545F491u ^ (static_cast<std::uint32_t>(voxel_position.x) * 73856093u) ^
               (static_cast<std::uint32_t>(voxel_position.y) * 19349663u) ^
               (static_cast<std::uint32_t>(voxel_position.z) * 83492791u);
}

void c_scene_vehicle_component_radar::register_ports()
{
    // Clearing first keeps a second call from listing the ports twice. The lists hold addresses of
    // this object's members, so they are good only while the component stays where it is.
    slot_lists.clear();
    slot_lists.logic.push_back(&on_off_input);
    slot_lists.logic.push_back(&sweep_output);
    slot_lists.logic.push_back(&channel_input);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
    slot_lists.logic.push_back(&target_output);
    slot_lists.logic.push_back(&steering_output);
}

void c_scene_vehicle_component_radar::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate_post_tick(this);
}

// Dropping `has_previous` makes the next scan give zero steering rather than measure a change from
// a direction seen before the reset.
void c_scene_vehicle_component_radar::reset_runtime()
{
    sweep_angle = 0.0f;
    has_previous = false;
}

// Brings loaded values into the ranges the beam maths relies on. serialise calls it after every
// field is read.
void c_scene_vehicle_component_radar::sanitise()
{
    fov_x = radar_fov_or_default(fov_x);
    fov_y = radar_fov_or_default(fov_y);
    // finite_or_zero has to come first, as std::clamp lets NaN through. Pitch is a fraction of a
    // turn, so the limits are 45 degrees down and up.
    pitch_angle = std::clamp(finite_or_zero(pitch_angle), -0.125f, 0.125f);
    if (!std::isfinite(sweep_limit.value))
        sweep_limit.construct_from_value(0.0f);
    if (!std::isfinite(sweep_speed.value))
        sweep_speed.construct_from_value(1.0f);
    range_factor = finite_or_zero(range_factor);
    sweep_angle = finite_or_zero(sweep_angle);
    const auto mode = static_cast<std::int32_t>(sweep_mode);
    if (mode < 0 || mode > 3)
        sweep_mode = e_radar_sweep_mode::clockwise;
}

// Bit 1 of `flags` selects the configuration and bit 4 the run-time state. The key names are part
// of the record and do not follow the members: "input_float" holds `sweep_output` and
// "input_float_2" holds `channel_input`.
void c_scene_vehicle_component_radar::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // The mode travels as an integer and goes back into the enum only when reading. If both copies
    // are read, the later one wins.
    std::int32_t mode = static_cast<std::int32_t>(sweep_mode);
    if ((flags & 1u) != 0)
    {
        // An absent field of view reads as 0, which is below the accepted minimum, so sanitise
        // turns it into the default.
        archive.serialise_float(element, "m_fov_x", fov_x, 0.0f);
        archive.serialise_float(element, "m_fov_y", fov_y, 0.0f);
        archive.serialise_float(element, "m_pitch_angle", pitch_angle, 0.0f);
        serialise_child_property_value(archive, element, "m_sweep_limit", sweep_limit);
        serialise_child_property_value(archive, element, "m_sweep_speed", sweep_speed);
        archive.serialise_float(element, "m_range_factor", range_factor, 0.0f);
        archive.serialise_s32(element, "m_sweep_mode", mode, 1);
        archive.serialise_bool(element, "is_infrared", is_infrared, false);
    }
    if ((flags & 4u) != 0)
    {
        const vx_serialise_context context(nullptr, nullptr, flags);
        archive.serialise_u32(element, "m_interval_counter", interval_counter, 0u);
        archive.serialise_float(element, "m_sweep_angle", sweep_angle, 0.0f);
        archive.serialise_bool(element, "m_sweeping_clockwise", sweeping_clockwise, false);
        // Binary keeps both copies; an XML element holds one attribute of a name, the first.
        if (archive.is_binary() || (flags & 1u) == 0)
            archive.serialise_s32(element, "m_sweep_mode", mode, 1);
        serialise_child_logic_slot(archive, context, element, "input_on_off", on_off_input);
        serialise_child_logic_slot(archive, context, element, "input_float", sweep_output);
        serialise_child_logic_slot(archive, context, element, "input_float_2", channel_input);
        serialise_child_electric_slot(archive, element, "input_electric", electric);
        serialise_child_composite_or_video_slot(archive, context, element, "output_composite", target_output);
        serialise_child_composite_or_video_slot(archive, context, element, "output_composite_2",
                                                steering_output);
    }
    if (!archive.is_writing())
    {
        sweep_mode = static_cast<e_radar_sweep_mode>(mode);
        sanitise();
        channel_input.value = finite_or_zero(channel_input.value);
        sweep_output.value = finite_or_zero(sweep_output.value);
    }
}

// On/off is the one logic port marked here, and the one that has_error asks about; the channel
// input may stay unwired without an error.
void c_scene_vehicle_component_radar::on_connection_changed(const vx_vec3i& node_position,
                                                            std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&on_off_input}, node_position, node_type, flags);
}

// Tests the same two ports as error_lines; keep them in step, or the error state and its text will
// disagree.
bool c_scene_vehicle_component_radar::has_error() const
{
    return component_port_unwired(electric) || component_port_unwired(on_off_input);
}

// A custom name is returned at any detail level and without the info lines. Otherwise a detail
// below 2 gives nothing, and from 2 up the display name is followed by the info lines.
vx_string c_scene_vehicle_component_radar::format_value(float /*argument*/, std::int32_t detail,
                                                        const vehicle_game_settings& settings) const
{
    if (has_custom_name())
        return get_display_name();
    if (detail < 2)
        return {};
    vx_string text = get_display_name();
    text.append(get_info_lines(settings));
    return text;
}

vx_string c_scene_vehicle_component_radar::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(on_off_input), "Missing On/Off")
        .text();
}

std::vector<logic_gate_panel_row> c_scene_vehicle_component_radar::panel_rows() const
{
    using kind = logic_gate_panel_row::e_kind;
    std::vector<logic_gate_panel_row> rows;
    // The returned reference points into `rows`, and the next add may reallocate it. Finish with a
    // row before adding another, as the dropdown's options do below.
    const auto add = [&rows](kind k, const char* label, const char* format, float low, float high, float step,
                             float factor, const char* field) -> logic_gate_panel_row&
    {
        logic_gate_panel_row& row = rows.emplace_back();
        row.kind = k;
        row.label = label;
        row.format = format;
        row.range_min = low;
        row.range_max = high;
        row.step = step;
        row.display_factor = factor;
        row.field = field;
        return row;
    };
    if (radar_type() == 2)
    {
        add(kind::checkbox, "Infrared", "", 0.0f, 0.0f, 0.0f, 1.0f, "is_infrared");
        return rows;
    }
    logic_gate_panel_row& mode =
        add(kind::dropdown, "Sweep Mode", "", 0.0f, 3.0f, 1.0f, 1.0f, "m_sweep_mode");
    mode.options = {{"Static", 0}, {"Clockwise", 1}, {"Anticlockwise", 2}, {"Sweep", 3}};
    add(kind::value_slider, "Sweep Speed", "%.f%%", 1.0f, 100.0f, 1.0f, 0.01f, "m_sweep_speed");
    add(kind::value_slider, "Sweep Limit", "%1.2f%", 0.01f, 0.5f, 0.01f, 1.0f, "m_sweep_limit");
    add(kind::slider, "Pitch Angle", "", -0.125f, 0.125f, 0.01f, 1.0f, "m_pitch_angle");
    // "FOV X" edits `fov_y` and "FOV Y" edits `fov_x`: beam_volume applies `fov_y` across the beam
    // and `fov_x` along the sweep axis. Swapping the fields to match the labels would turn the
    // beam's shape by a quarter.
    add(kind::slider, "FOV X", "%1.2f%", 0.01f, 0.25f, 0.01f, 1.0f, "m_fov_y");
    add(kind::slider, "FOV Y", "%1.2f%", 0.01f, 0.25f, 0.01f, 1.0f, "m_fov_x");
    return rows;
}

// Places the block's orientation and its offset in the body into the world. Without a body the
// result stays in the body's own frame.
vx_mat4d c_scene_vehicle_component_radar::mount_transform(const c_vehicle_tick_context& context) const
{
    vx_mat4d local;
    local.set_rotation(orientation.to_mat3());
    local.set_translation(vx_vec3d_from_vec3(tick_context_body_offset(context, voxel_position)));
    if (context.body_object == nullptr)
        return local;
    return vx_mat4d::product(context.body_object->get_transform(), local);
}

vx_mat4d c_scene_vehicle_component_radar::beam_transform(const vx_mat4d& mount) const
{
    // The two signs differ so that a positive sweep angle turns the beam towards the mount's +x on
    // either kind of mount.
    const vx_mat4d sweep_turn = radar_type() == 1 ? radar_turn_about_z(-static_cast<double>(sweep_angle))
                                                  : radar_turn_about_y(sweep_angle);
    // With the minus sign a positive pitch raises the beam: towards +y when looking along z, and
    // towards -z, which scan takes as up, when looking along y. A pitch of 0.125 is 45 degrees.
    const vx_mat4d pitch_turn = radar_turn_about_x(-radar_two_pi * pitch_angle);
    // Pitch is innermost, so the beam is tilted first and the tilted beam is then swept about the
    // mount's own axis. In the other order the sweep axis would tilt along with the beam.
    return vx_mat4d::product(vx_mat4d::product(mount, sweep_turn), pitch_turn);
}

// Builds a pyramid with its tip at the radar: four side planes through `apex` and one far plane.
// It needs no near plane, since opposite sides together already exclude what lies behind the tip.
sensor_view_volume c_scene_vehicle_component_radar::beam_volume(const vx_mat4d& beam) const
{
    const bool about_z = radar_type() == 1;
    const vx_vec3d apex = beam.translation();
    const vx_vec3d forward = radar_unit_or_zero(beam.column3(about_z ? 1 : 2));
    const vx_vec3d axis = radar_unit_or_zero(beam.column3(about_z ? 2 : 1));
    const vx_vec3d across = radar_unit_or_zero(beam.column3(0));
    // Half the opening angle in radians: a `fov_y` of 0.25 gives pi / 4, so the beam spans 45
    // degrees to each side, 90 in all.
    const double a = std::numbers::pi * fov_y;
    const double b = std::numbers::pi * fov_x;
    sensor_view_volume volume;
    const vx_vec3d back{-forward.x, -forward.y, -forward.z};
    // The sides around the sweep axis first: they turn away most of the world.
    volume.planes[0] =
        radar_plane_through(radar_scaled_sum(forward, std::sin(a), across, -std::cos(a)), apex);
    volume.planes[1] = radar_plane_through(radar_scaled_sum(forward, std::sin(a), across, std::cos(a)), apex);
    volume.planes[2] = radar_plane_through(radar_scaled_sum(forward, std::sin(b), axis, -std::cos(b)), apex);
    volume.planes[3] = radar_plane_through(radar_scaled_sum(forward, std::sin(b), axis, std::cos(b)), apex);
    // Facing backwards, this plane keeps points whose depth along `forward` is at most
    // `effective_range`. It limits depth, not straight-line distance, so a point near a corner may
    // be slightly further away.
    volume.planes[4] = {
        back.dot(apex) - effective_range,
        vx_vec3{static_cast<float>(back.x), static_cast<float>(back.y), static_cast<float>(back.z)}};
    return volume;
}

// A linear congruential generator that relies on unsigned wrap-around. Bits 16 to 30 are used,
// giving a value from 0 to 1 with both ends possible.
float c_scene_vehicle_component_radar::next_random()
{
    m_random = m_random * 214013u + 2531011u;
    return static_cast<float>((m_random >> 16) & 0x7FFFu) / 32767.0f;
}

// Forgets the targets and the steering history together, so that the first scan after a pause is
// not compared with a direction from before it.
void c_scene_vehicle_component_radar::clear_targets()
{
    targets.clear_keeping_storage();
    target_positions.clear_keeping_storage();
    azimuth_steering = 0.0f;
    elevation_steering = 0.0f;
    previous_direction = {};
    has_previous = false;
}

// Advances the beam by one tick; `speed` is in radians. The angle is not wrapped, so one and a
// half clockwise turns from zero are published as 1.5. Static mode leaves it alone.
void c_scene_vehicle_component_radar::sweep(float speed)
{
    switch (sweep_mode)
    {
    case e_radar_sweep_mode::clockwise:
        sweep_angle += speed;
        break;
    case e_radar_sweep_mode::anticlockwise:
        sweep_angle -= speed;
        break;
    case e_radar_sweep_mode::sweep:
        sweep_angle += sweeping_clockwise ? speed : -speed;
        // The limit is a fraction of a turn to either side: 0.25 reverses the sweep once the angle
        // has passed pi / 2. The test follows the step, so the beam overshoots before it turns
        // back.
        if (std::fabs(sweep_angle) > sweep_limit.value * radar_two_pi)
            sweeping_clockwise = !sweeping_clockwise;
        break;
    default:
        break;
    }
    sweep_angle = finite_or_zero(sweep_angle);
}

void c_scene_vehicle_component_radar::simulate_tick(c_vehicle_tick_context& context)
{
    if (radar_type() == 2)
        return;
    const bool active =
        electric.supply_factor(context.settings, false) != 0.0f && damage == 0 && on_off_input.value;
    if (!active)
    {
        // The outputs are still published when inactive, otherwise they would go on showing the
        // last targets. The sweep angle and the interval counter stay where they were.
        clear_targets();
        publish();
        return;
    }
    electric.draw_power(context.settings, definition_range() * radar_standby_draw_scale);
    // At a definition speed of 0.05 and a sweep speed of 1 the beam moves 0.05 radians a tick, a
    // full turn in about 126 ticks.
    const float speed = (definition != nullptr ? definition->radar_speed : 0.05f) * sweep_speed.value;
    sweep(std::isfinite(speed) ? speed : 0.0f);
    interval_counter += 1;
    // The comparison is >= because the counter is loaded from the record while the interval is
    // derived again, so the counter may already be past it.
    if (interval_counter >= scan_interval)
    {
        interval_counter = 0;
        target_positions.clear_keeping_storage();
        scan(context);
    }
    publish();
}

// Adds returns for world points, which have no physics object. Strength is the effective range
// over 10000, times size, over distance. With a range of 20000, a size 10 reflector gives 0.04 at
// 500 and is kept, but 0.02 at 1000 and is dropped.
void c_scene_vehicle_component_radar::gather_points(const vx_ring_array<vehicle_radar_point>& points,
                                                    const sensor_view_volume& volume, const vx_vec3d& apex,
                                                    bool radar_point)
{
    const double k = effective_range / 10000.0;
    for (const vehicle_radar_point& point : points)
    {
        // A radar point needs a positive size of its own to count, although its strength is then
        // worked out from the fixed size.
        if (!(point.size > 0.0f) || !volume.contains(point.position))
            continue;
        const double distance = (point.position - apex).length();
        if (!(distance > 0.0))
            continue;
        const double signal = k * (radar_point ? radar_point_size_seen : point.size) / distance;
        // Rejecting values that are not finite also protects the sort, whose ordering would break
        // down on NaN.
        if (!(signal > radar_least_signal) || !std::isfinite(signal))
            continue;
        sensor_radar_contact& contact = m_returns.emplace_back();
        contact = {};
        contact.position = point.position;
        contact.signal = static_cast<float>(signal);
    }
}

// The order of the lists matters: equal strengths rank by discovery, so a box comes before a
// sphere, and physics objects before radar points and reflectors.
void c_scene_vehicle_component_radar::gather_returns(c_vehicle_tick_context& context,
                                                     const sensor_view_volume& volume, const vx_vec3d& apex)
{
    m_returns.clear_keeping_storage();
    if (context.physics_scene != nullptr)
    {
        const vx_physics_registry& lists = context.physics_scene->registry();
        const std::uint32_t own = context.vehicle_id;
        sensor_gather_contacts_ranged(lists.list<e_physics_list::boxes>(), volume, apex, effective_range,
                                      m_returns, own);
        sensor_gather_contacts_ranged(lists.list<e_physics_list::capsules>(), volume, apex, effective_range,
                                      m_returns, own);
        sensor_gather_contacts_ranged(lists.list<e_physics_list::compound_shapes>(), volume, apex,
                                      effective_range, m_returns, own);
        sensor_gather_contacts_ranged(lists.list<e_physics_list::convex_meshes>(), volume, apex,
                                      effective_range, m_returns, own);
        sensor_gather_contacts_ranged(lists.list<e_physics_list::cylinders>(), volume, apex, effective_range,
                                      m_returns, own);
        sensor_gather_contacts_ranged(lists.list<e_physics_list::spheres>(), volume, apex, effective_range,
                                      m_returns, own);
    }
    if (context.world_layers != nullptr)
    {
        gather_points(context.world_layers->sensor_radar_points(), volume, apex, true);
        gather_points(context.world_layers->sensor_reflectors(), volume, apex, false);
    }
    sort_returns();
}

// Copies the returns and numbers them from 1 in `age`, which is borrowed as the tie-break because
// std::sort does not keep equal elements in order. add_target sets `age` back to 0 before it is
// used as a real age.
void c_scene_vehicle_component_radar::sort_returns()
{
    m_sorted.clear();
    for (const sensor_radar_contact& contact : m_returns)
    {
        m_sorted.push_back(contact);
        m_sorted.back().age = static_cast<float>(m_sorted.size());
    }
    std::sort(m_sorted.begin(), m_sorted.end(), radar_stronger_first);
}

// Casts one ray from the radar to the return and counts it against the scan's budget. A ray that
// meets nothing counts as seen; one that stops counts only if it stopped at the return's object or
// at another object with the same owner.
bool c_scene_vehicle_component_radar::visible(c_vehicle_tick_context& context,
                                              const sensor_radar_contact& contact, const vx_vec3d& apex)
{
    if (context.physics_scene == nullptr)
        return true;
    radar_visibility_filter filter;
    filter.target = contact.object;
    filter.target_owner = contact.object != nullptr ? contact.object->user_data.load() : nullptr;
    filter.own_vehicle = context.vehicle_id;
    filter.target_vehicle = contact.object != nullptr ? sensor_owner_vehicle_id(*contact.object) : 0;
    vx_physics_ray_hit hit;
    ++last_scan_rays;
    if (!context.physics_scene->ray_cast_first({apex, contact.position}, radar_ray_group, radar_ray_mask,
                                               &radar_visibility_stops_at, &filter, hit))
        return true;
    return hit.object != nullptr &&
           (hit.object == filter.target ||
            (filter.target_owner != nullptr && hit.object->user_data.load() == filter.target_owner));
}

void c_scene_vehicle_component_radar::add_target(sensor_radar_contact contact, const vx_vec3d& apex,
                                                 const vx_vec3d& right, const vx_vec3d& forward,
                                                 const vx_vec3d& up)
{
    // Completes the contact with distance, direction and angles. The angles are relative to the
    // axes passed in, which are the mount's and not the beam's, so a fixed target keeps its
    // azimuth while the beam sweeps past.
    const vx_vec3d offset = contact.position - apex;
    const double distance = offset.length();
    const vx_vec3d d = radar_unit_or_zero(offset);
    contact.distance = std::isfinite(distance) ? static_cast<float>(distance) : 0.0f;
    contact.direction = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
    contact.azimuth = sensor_azimuth(d, right, forward);
    contact.elevation = sensor_elevation(d, up);
    contact.age = 0.0f;
    targets.push_back(contact);
    if (keep_debug_lists)
        target_positions.push_back(contact.position);
}

void c_scene_vehicle_component_radar::scan(c_vehicle_tick_context& context)
{
    const vx_mat4d mount = mount_transform(context);
    const vx_vec3d apex = mount.translation();
    const double surface = ocean_get_surface(context.ocean, apex).point.y;
    // At the water surface this is 0.5, and it reaches the cut-off of 0.6 about 0.05 below the
    // surface, where the radar goes blind and loses its targets.
    const double submersion = std::clamp(2.0 * (0.25 - (apex.y - surface)), 0.0, 1.0);
    if (submersion >= 0.6)
    {
        clear_targets();
        return;
    }
    const vx_mat4d beam = beam_transform(mount);
    gather_returns(context, beam_volume(beam), apex);
    targets.clear_keeping_storage();
    const bool type_z = radar_type() == 1;
    const vx_vec3d right = radar_unit_or_zero(mount.column3(0));
    const vx_vec3d forward = radar_unit_or_zero(mount.column3(type_z ? 1 : 2));
    const vx_vec3d y_axis = radar_unit_or_zero(mount.column3(type_z ? 2 : 1));
    // A type 1 mount has its up direction along -z, hence the sign.
    const vx_vec3d up = type_z ? vx_vec3d{-y_axis.x, -y_axis.y, -y_axis.z} : y_axis;
    last_scan_rays = 0;
    for (const sensor_radar_contact& contact : m_sorted)
    {
        // The returns come strongest first, so when either the target or the ray budget runs out
        // it is the weakest that go unexamined.
        if (targets.size() >= max_targets || last_scan_rays >= max_rays)
            break;
        // The top of an object must be above world height 1. A point has no box and is treated as
        // reaching 5 above its position, so it passes from just above -4.
        const double height =
            contact.object != nullptr ? sensor_world_box(*contact.object).max.y : contact.position.y + 5.0;
        // The height test comes first because visible spends a ray from the budget.
        if (!(height > 1.0) || !visible(context, contact, apex))
            continue;
        add_target(contact, apex, right, forward, up);
        const std::uint32_t seen = contact.object != nullptr ? sensor_owner_vehicle_id(*contact.object) : 0;
        // Reported once per target, so a vehicle with several visible bodies is reported several
        // times in one scan.
        if (seen != 0 && context.peers != nullptr)
            context.peers->push_radar_detection(seen);
    }
    steer(right, forward, up);
}

// Turns the change in direction of the first, strongest target between two scans into steering
// from -1 to 1. With no target, or on the first scan that has one, both outputs are zero.
void c_scene_vehicle_component_radar::steer(const vx_vec3d& right, const vx_vec3d& forward,
                                            const vx_vec3d& up)
{
    // The old changes must be copied before the fields are zeroed below, as the damping term needs
    // them.
    const float previous_az = stored_azimuth_change;
    const float previous_el = stored_elevation_change;
    azimuth_steering = 0.0f;
    elevation_steering = 0.0f;
    stored_azimuth_change = 0.0f;
    stored_elevation_change = 0.0f;
    if (targets.size() == 0)
    {
        previous_direction = {};
        has_previous = false;
        return;
    }
    const vx_vec3 d = targets.at(0).direction;
    const vx_vec3d now{d.x, d.y, d.z};
    if (has_previous)
    {
        const vx_vec3d before{previous_direction.x, previous_direction.y, previous_direction.z};
        // Both directions are measured against the mount's present axes, so the mount's own
        // rotation since the last scan does not pass for movement of the target.
        const float daz = sensor_azimuth(now, right, forward) - sensor_azimuth(before, right, forward);
        const float del = sensor_elevation(now, up) - sensor_elevation(before, up);
        // The change times 10000, less 1000 times its growth since the last scan. A change of
        // 0.00005 after none gives 0.5 - 0.05 = 0.45, and 0.5 if it then holds steady; a steady
        // 0.0001 already reaches full output.
        azimuth_steering =
            std::clamp(finite_or_zero(daz * 10000.0f - (daz - previous_az) * 1000.0f), -1.0f, 1.0f);
        elevation_steering =
            std::clamp(finite_or_zero(del * 10000.0f - (del - previous_el) * 1000.0f), -1.0f, 1.0f);
        stored_azimuth_change = finite_or_zero(daz);
        stored_elevation_change = finite_or_zero(del);
    }
    previous_direction = d;
    has_previous = true;
}

// Writes target i to on/off channel i and to number channels 4i to 4i + 3 as distance, azimuth,
// elevation and age; target 2 fills channels 8 to 11. Clearing first removes targets that are
// gone.
void c_scene_vehicle_component_radar::publish()
{
    target_output.value.clear();
    for (std::uint32_t i = 0; i < targets.size() && i < max_targets; ++i)
    {
        sensor_radar_contact& target = targets.at(i);
        target_output.value.set_bool(i, true);
        // Noise of one percent either way: a distance of 1000 comes out between about 990 and
        // 1010. It is applied to the output only, so the stored target does not drift.
        target_output.value.channels[4 * i] = target.distance * (0.99f + 0.01999998f * next_random());
        target_output.value.channels[4 * i + 1] = target.azimuth + 0.002f * next_random() - 0.001f;
        target_output.value.channels[4 * i + 2] = target.elevation + 0.002f * next_random() - 0.001f;
        target_output.value.channels[4 * i + 3] = target.age;
        // The age counts publishes since the scan that found the target: 0 on the scan's own tick,
        // then 1, 2 and so on until the next scan replaces the list.
        target.age += 1.0f;
    }
    steering_output.value.clear();
    steering_output.value.channels[0] = azimuth_steering;
    steering_output.value.channels[1] = elevation_steering;
    sweep_output.value = finite_or_zero(static_cast<float>(sweep_angle / radar_two_pi));
}

void c_scene_vehicle_component_radar::post_tick(c_vehicle_tick_context& context)
{
    if (radar_type() != 2)
        return;
    const bool active =
        electric.supply_factor(context.settings, false) != 0.0f && damage == 0 && on_off_input.value;
    if (!active)
    {
        clear_targets();
        publish();
        return;
    }
    electric.draw_power(context.settings, definition_range() * radar_standby_draw_scale);
    interval_counter += 1;
    if (interval_counter >= scan_interval)
    {
        interval_counter = 0;
        target_positions.clear_keeping_storage();
        detect_lasers(context);
    }
    publish();
}

void c_scene_vehicle_component_radar::detect_lasers(c_vehicle_tick_context& context)
{
    const vx_mat4d mount = mount_transform(context);
    // A second draw on top of the standby draw in post_tick, made only on scanning ticks. The
    // factor it returns scales the reach: 0.5 with a definition range of 20000 detects out to
    // 10000.
    const float pf = electric.draw_power(context.settings, radar_detector_draw);
    const vx_vec3d origin = mount.translation();
    const vx_vec3d right = radar_unit_or_zero(mount.column3(0));
    const vx_vec3d forward = radar_unit_or_zero(mount.column3(1));
    const vx_vec3d z_axis = radar_unit_or_zero(mount.column3(2));
    const vx_vec3d up{-z_axis.x, -z_axis.y, -z_axis.z};
    // Rays start half a unit in front of the mount. The reach and cone tests use this point, while
    // add_target measures the published distance and angles from `origin`.
    const vx_vec3d sensor = radar_scaled_sum(origin, 1.0, forward, 0.5);
    const std::int32_t channel = channel_from_number(finite_or_zero(channel_input.value));
    // Uses the definition's range and not `effective_range`, so the fields of view do not alter a
    // detector's reach, though they still set its scan interval.
    const double reach = static_cast<double>(pf) * definition_range();
    m_returns.clear_keeping_storage();
    last_scan_rays = 0;
    if (context.world_layers != nullptr)
    {
        for (const vehicle_laser_point& point : context.world_layers->sensor_laser_points())
        {
            if (point.infrared != is_infrared || point.channel != channel || last_scan_rays >= max_rays)
                continue;
            const vx_vec3d offset = point.position - sensor;
            const double distance = offset.length();
            if (!(distance > 0.0) || !(reach > distance))
                continue;
            const double c = radar_unit_or_zero(offset).dot(forward);
            // Accepts points less than 60 degrees off the forward axis.
            if (!(c > 0.5))
                continue;
            vx_vec3d hit_point;
            vx_physics_scene_object* hit_object = nullptr;
            ++last_scan_rays;
            // No filter is passed here, so a hit on the detector's own vehicle blocks the point as
            // well.
            if (context.physics_scene != nullptr &&
                context.physics_scene->ray_cast_closest({sensor, point.position}, hit_point, hit_object,
                                                        radar_ray_group, radar_ray_mask))
                continue;
            sensor_radar_contact& contact = m_returns.emplace_back();
            contact = {};
            contact.position = point.position;
            // The cosine serves as the strength, so the point nearest the centre of view ranks
            // first and drives the steering, however far away it is.
            contact.signal = static_cast<float>(c);
        }
    }
    sort_returns();
    targets.clear_keeping_storage();
    for (const sensor_radar_contact& contact : m_sorted)
    {
        if (targets.size() >= max_targets)
            break;
        add_target(contact, origin, right, forward, up);
    }
    steer(right, forward, up);
}
