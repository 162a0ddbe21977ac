// The sensor sub-types of the logic block: what each measures through the tick context, one rule
// per sub-type picked from one table; the laser point sensor's post-tick step, the emitted point
// of the physics sensor with emitter and the compartment binding.

#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/noise.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/geometry/c_vehicle_compartment.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

using logic_gate = c_scene_vehicle_component_logic_gate;

// Radians divided by this give turns, the unit of the tilt, heading, elevation and bearing
// outputs. Channels 3 to 5 of the physics sensor are the exception and stay in radians.
constexpr float sensor_two_pi = 6.2831855f;
// sense_physics compares an angle narrowed to float with this by exact equality, so it has to be
// the float nearest to a quarter circle; a rounder literal would never match.
constexpr float sensor_half_pi = 1.5707963705062866f;
constexpr std::int32_t sensor_ray_group = 127;
constexpr std::int32_t sensor_ray_mask = 255;
constexpr float sensor_small_draw = 0.0001f;
constexpr float sensor_laser_draw = 0.01f;
constexpr float sensor_radar_draw = 0.099999994f;
// What draw returns must be above this for a sensor to count as powered. Sensors that ignore the
// result of draw, such as the compass and the clock, keep reading without power.
constexpr float sensor_powered = 0.01f;
constexpr float sensor_emitter_loudness = 170.0f;
constexpr float sensor_junction_radius = 30.0f;
// Divisor for the sideways parts of the laser point direction in post_tick. Candidates there have
// a cosine above 0.5 to the axis, so a sideways part stays below about 0.866, and 0.866 / 0.8776 =
// 0.987 keeps both channels inside -1 to 1.
constexpr float sensor_laser_cos_limit = 0.87758255f;

rate_limited_log& sensor_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

// NaN and infinity become 0, so one bad physics value cannot spread through the outputs into
// connected logic or stick in a stored value such as the wind accumulator.
float sensor_finite(double value)
{
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// Gives the zero vector when the length is zero, NaN or infinite. The negated comparison is what
// catches NaN. Dot products with the result are then 0 instead of NaN.
vx_vec3d sensor_unit(const vx_vec3d& v)
{
    const double length = v.length();
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    return v * (1.0 / length);
}

// What the step reads of the body: its transform, the block's world point and point velocity.
struct sensor_body
{
    vx_mat4d transform;
    vx_vec3d point;
    vx_vec3 velocity;
    vx_vec3 angular;
};

// Common first step of the rules that need position or motion. A missing body object leaves
// transform and angular velocity at their defaults, while point and velocity still come from the
// tick context.
sensor_body sensor_body_of(const logic_gate& block, const c_vehicle_tick_context* context)
{
    sensor_body body;
    if (context == nullptr)
    {
        // With no context the block's place in its own grid stands in for the world point, at a
        // quarter unit per voxel: voxel 4 gives 1.0.
        body.point = vx_vec3d_from_vec3(block.voxel_position.to_vec3() * 0.25f);
        return body;
    }
    if (context->body_object != nullptr)
    {
        body.transform = context->body_object->get_transform();
        body.angular = context->body_object->get_angular_velocity();
        if (!vx_vec3_is_finite(body.angular))
            body.angular = {};
    }
    body.point = tick_context_world_position(*context, block.voxel_position);
    body.velocity = tick_context_world_velocity(*context, block.voxel_position);
    return body;
}

// Local axis i of the block (mirrored by the definition unless asked not to) in world axes.
vx_vec3d sensor_axis(const logic_gate& block, const vx_mat4d& body, std::int32_t i, bool mirrored = true)
{
    vx_vec3 unit{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
    // The mirror scale is applied before the block's orientation because it belongs to the
    // definition's own axes. With a scale of -1 on x, axis 0 starts as (-1, 0, 0) and is only then
    // turned.
    if (mirrored && block.definition != nullptr)
    {
        const vx_vec3i scale = block.definition->get_mirror_scale();
        unit = {unit.x * static_cast<float>(scale.x), unit.y * static_cast<float>(scale.y),
                unit.z * static_cast<float>(scale.z)};
    }
    const vx_vec3 turned = block.orientation.to_mat3() * unit;
    // The result is not normalised here; callers that depend on unit length pass it through
    // sensor_unit.
    return body.transform_direction(vx_vec3d_from_vec3(turned));
}

// body x (orientation, translation): the block's world transform at a local point.
vx_mat4d sensor_block_transform(const logic_gate& block, const vx_mat4d& body, const vx_vec3d& local_point)
{
    // Mirroring is not part of this matrix, unlike the default of sensor_axis, so for a mirrored
    // block the columns here and the axes from there can point opposite ways.
    vx_mat4d local;
    local.set_rotation(block.orientation.to_mat3());
    local.set_translation(local_point);
    return vx_mat4d::product(body, local);
}

// Position of the block within its body, meant to be multiplied by the body transform in
// sensor_block_transform. Passing the world point there instead would apply the body's translation
// twice.
vx_vec3d sensor_local_point(const logic_gate& block, const c_vehicle_tick_context* context)
{
    if (context == nullptr)
        return vx_vec3d_from_vec3(block.voxel_position.to_vec3() * 0.25f);
    return vx_vec3d_from_vec3(tick_context_body_offset(*context, block.voxel_position));
}

// A quarter circle, 1.5708 radians, gives 0.25, and a half circle gives 0.5.
float sensor_turns(double radians)
{
    return sensor_finite(radians / static_cast<double>(sensor_two_pi));
}

// Signed angle from (0, 1) to the flat (x, z) of the direction, in turns; (0, 1) when it is short.
float sensor_heading(const vx_vec3d& direction)
{
    vx_vec2 h{static_cast<float>(direction.x), static_cast<float>(direction.z)};
    // A direction that is nearly vertical has no usable heading, so below a flat length of about
    // 0.03 it counts as heading 0. The negated test sends NaN the same way and keeps the division
    // below from a zero length.
    if (!(h.x * h.x + h.y * h.y >= 0.001f))
        h = {0.0f, 1.0f};
    const float length = std::sqrt(h.x * h.x + h.y * h.y);
    h = {h.x / length, h.y / length};
    return sensor_finite(vx_vec2_signed_angle({0.0f, 1.0f}, h) / sensor_two_pi);
}

double sensor_dot(const vx_vec3d& a, const vx_vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Shifts by one turn at most, which is enough for inputs from -1.5 to 1.5. The difference of two
// headings, -0.4 - 0.4 = -0.8, becomes 0.2, the short way round.
float sensor_wrap(float value)
{
    if (value < -0.5f)
        value += 1.0f;
    if (value > 0.5f)
        value -= 1.0f;
    return value;
}

// What a radar's visibility ray passes over: hits on the own vehicle (id not 0), unless the ray
// goes to a point reflector.
struct sensor_radar_ray
{
    std::uint32_t own_vehicle = 0;
    bool to_reflector = false;
};

// Callback for ray_cast_first in radar_sees: true lets the hit end the ray, false makes the ray go
// on behind it. The context pointer must be a sensor_radar_ray that lives as long as the cast.
bool sensor_radar_ray_stops(const vx_physics_scene_object* object, const void* context)
{
    const auto& ray = *static_cast<const sensor_radar_ray*>(context);
    if (object == nullptr || ray.to_reflector || ray.own_vehicle == 0)
        return true;
    // Both tests are needed: the id is compared only for objects owned by a vehicle body, so
    // another kind of owner still stops the ray whatever its id field holds.
    return sensor_owner_kind(*object) != sensor_owner_vehicle_body ||
           sensor_owner_vehicle_id(*object) != ray.own_vehicle;
}

using sensor_rule = void (logic_gate::*)();

// One row of the dispatch table in step_sensor. A default row has a null rule, so the array length
// there must match the number of rows written; a spare row would answer to kind 0 and call through
// null.
struct sensor_rule_entry
{
    std::int32_t kind = 0;
    sensor_rule rule = nullptr;
};

} // namespace

// Dispatches by a linear search that ends at the first match. Two pairs share a rule, 39 with 40
// and 60 with 61, and those rules ask sub_type() again to tell the two apart. Sub-type 48 is not
// in the table because its work is done in post_tick.
void c_scene_vehicle_component_logic_gate::step_sensor(std::int32_t kind)
{
    // The sensor rules by sub-type; sub-types outside it (24, 25 and logic numbers without a rule)
    // leave their outputs alone.
    static constexpr std::array<sensor_rule_entry, 25> rules{{
        {18, &logic_gate::sense_altimeter},
        {19, &logic_gate::sense_linear_speed},
        {20, &logic_gate::sense_tilt},
        {23, &logic_gate::sense_laser_distance},
        {30, &logic_gate::sense_gps},
        {31, &logic_gate::sense_compass},
        {39, &logic_gate::sense_weather},
        {40, &logic_gate::sense_weather},
        {41, &logic_gate::sense_wind},
        {42, &logic_gate::sense_clock},
        {46, &logic_gate::sense_track_switch},
        {47, &logic_gate::sense_player},
        {49, &logic_gate::sense_angular_speed},
        {50, &logic_gate::sense_radar},
        {51, &logic_gate::sense_radio_receiver},
        {52, &logic_gate::sense_radio_transmitter},
        {53, &logic_gate::sense_temperature},
        {54, &logic_gate::sense_transponder},
        {55, &logic_gate::sense_locator},
        {56, &logic_gate::sense_radar_detector},
        {57, &logic_gate::sense_impact},
        {58, &logic_gate::sense_pressure},
        {59, &logic_gate::sense_radiation},
        {60, &logic_gate::sense_physics},
        {61, &logic_gate::sense_physics},
    }};

    for (const sensor_rule_entry& entry : rules)
    {
        if (entry.kind == kind)
        {
            (this->*entry.rule)();
            return;
        }
    }
}

// Takes power from the electric input and returns what that input yields, which callers compare
// with sensor_powered or, in post_tick, use to scale the range. Without a context, default
// settings apply. It reads m_context, so that has to be set before the call.
float c_scene_vehicle_component_logic_gate::draw(float amount)
{
    const vehicle_game_settings settings =
        m_context != nullptr ? m_context->settings : vehicle_game_settings{};
    return input_electric.draw_power(settings, amount);
}

// input_float_1_val remembers the last value written here, and the output is left alone while the
// reading stays the same. The value is made finite first, because NaN never equals itself and
// would count as a change on every step.
void c_scene_vehicle_component_logic_gate::write_on_change(float value)
{
    value = sensor_finite(value);
    if (value == input_float_1_val)
        return;
    input_float_1_val = value;
    output_float_1.value = value;
}

// ---- motion and attitude ---------------------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_altimeter()
{
    // The reading is the world height of the block itself, not of the body's origin.
    write_on_change(sensor_finite(sensor_body_of(*this, m_context).point.y));
}

void c_scene_vehicle_component_logic_gate::sense_linear_speed()
{
    const sensor_body body = sensor_body_of(*this, m_context);
    const vx_vec3& u = body.velocity;
    double value = 0.0;
    // For a velocity of (3, 4, 0) the absolute mode gives 5, horizontal 3 and vertical 4. The
    // directional mode projects onto the block's y axis and is signed, so motion against the axis
    // reads negative. An unknown mode reads 0.
    switch (lss_mode)
    {
    case linear_speed_absolute:
        value = u.length();
        break;
    case linear_speed_directional:
        value = sensor_dot(sensor_axis(*this, body.transform, 1), u);
        break;
    case linear_speed_horizontal:
        value = std::sqrt(static_cast<double>(u.x) * u.x + static_cast<double>(u.z) * u.z);
        break;
    case linear_speed_vertical:
        value = u.y;
        break;
    default:
        break;
    }
    write_on_change(sensor_finite(value));
}

void c_scene_vehicle_component_logic_gate::sense_tilt()
{
    const sensor_body body = sensor_body_of(*this, m_context);
    // Rounding can leave the axis slightly longer than 1, and asin would then return NaN; the
    // clamp prevents that. A level axis reads 0, straight up 0.25, straight down -0.25, and a
    // height of 0.5 reads asin(0.5) = 0.083 turns.
    const double y = std::clamp(sensor_axis(*this, body.transform, 1).y, -1.0, 1.0);
    set_output_float_1(sensor_turns(std::asin(y)));
}

void c_scene_vehicle_component_logic_gate::sense_angular_speed()
{
    const sensor_body body = sensor_body_of(*this, m_context);
    // Only the spin about the block's own y axis counts, with its sign giving the direction;
    // rotation about the other two axes projects to 0.
    write_on_change(sensor_turns(sensor_dot(sensor_axis(*this, body.transform, 1), body.angular)));
}

// ---- compass, GPS, clock, weather, wind ------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_compass()
{
    // The switch input decides only whether power is drawn. The heading is taken from the block's
    // mirrored x axis and written either way.
    input_bool_1_val = input_bool_1.value;
    if (input_bool_1_val)
        draw(sensor_small_draw);
    const sensor_body body = sensor_body_of(*this, m_context);
    set_output_float_1(sensor_heading(sensor_axis(*this, body.transform, 0)));
}

void c_scene_vehicle_component_logic_gate::sense_gps()
{
    // Power is drawn on each step, and both outputs fall to 0 when the supply fails, so 0 may mean
    // either the world origin or no power. The height is left out; output 2 carries z.
    const bool powered = draw(sensor_small_draw) > sensor_powered;
    const vx_vec3d point = sensor_body_of(*this, m_context).point;
    set_output_float_1(powered ? sensor_finite(point.x) : 0.0f);
    set_output_float_2(powered ? sensor_finite(point.z) : 0.0f);
}

void c_scene_vehicle_component_logic_gate::sense_clock()
{
    input_bool_1_val = input_bool_1.value;
    float day = 0.0f;
    // Both counters are converted to float before the division, as whole-number division would
    // give 0 for most of the day. Tick 18000 of 24000 reads 0.75. A missing context or a day
    // length of 0 reads 0.
    if (m_context != nullptr && m_context->day_length > 0)
        day = static_cast<float>(m_context->day_tick) / static_cast<float>(m_context->day_length);
    set_output_float_1(day);
    if (input_bool_1_val)
        draw(sensor_small_draw);
}

void c_scene_vehicle_component_logic_gate::sense_weather()
{
    vehicle_rain_and_fog sample;
    // The sample is taken at the body's translation, not at the block's point, so weather sensors
    // on one body agree wherever they are mounted. Without world layers the default sample is
    // reported.
    if (m_context != nullptr && m_context->world_layers != nullptr)
        sample = m_context->world_layers->rain_and_fog_at(
            sensor_body_of(*this, m_context).transform.translation());
    set_output_float_1(sub_type() == 39 ? sample.fog : sample.rain);
}

void c_scene_vehicle_component_logic_gate::sense_wind()
{
    const sensor_body body = sensor_body_of(*this, m_context);
    const vx_vec3 wind = m_context != nullptr ? m_context->wind_velocity : vx_vec3{};
    // Apparent wind: what the moving block feels is the wind minus its own velocity. A wind of 5
    // along x with the block moving at 2 along x leaves 3.
    const vx_vec3d a = vx_vec3d_from_vec3(wind - body.velocity);
    const vx_vec3d y = sensor_axis(*this, body.transform, 1, false);
    // Removes the part of the wind along the block's y axis, so speed and direction are measured
    // in the plane across it. The axes in this rule are the unmirrored ones.
    const vx_vec3d d = a - y * y.dot(a);
    const float s = sensor_finite(d.length());
    set_output_float_1(s);
    // In near still air the direction is undefined and the division by s would blow up, so output
    // 2 keeps its last angle.
    if (!(s > 0.01f))
        return;
    const vx_vec3d n = d * (1.0 / s);
    // acos yields only 0 to half a turn from the z axis. The side of the x axis on which the wind
    // lies supplies the sign.
    double angle = std::acos(std::clamp(sensor_axis(*this, body.transform, 2, false).dot(n), -1.0, 1.0));
    if (sensor_axis(*this, body.transform, 0, false).dot(n) < 0.0)
        angle = -angle;
    const float target = sensor_turns(angle);
    // Running angle that grows with wind speed, by 0.2 per step at a speed of 10, and is brought
    // back by one full circle when it passes two pi. It is separate from the direction output.
    output_float_val = sensor_finite(output_float_val + s * 0.02f);
    if (output_float_val > sensor_two_pi)
        output_float_val -= sensor_two_pi;
    const float o = sensor_finite(output_float_2.value);
    // The error is wrapped so that the pointer turns the short way across the half-turn seam
    // instead of nearly a full circle back.
    const float e = sensor_wrap(target - o);
    // The pointer closes a share of the error equal to speed / 100, at most all of it. At speed 10
    // and an error of 0.2 turns it moves 0.02 per step; from speed 100 up it follows at once. The
    // outer wrap keeps the stored angle within half a turn.
    set_output_float_2(sensor_wrap(o + std::min(std::max(s / 100.0f, 0.0f), 1.0f) * e));
}

// ---- temperature, radiation, impact, pressure ------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_temperature()
{
    // Written first so that a damaged sensor reads 0; the blend itself is left untouched and
    // resumes from its old state once damage is back to 0.
    output_float_1.value = 0.0f;
    if (damage != 0)
        return;
    const std::uint32_t tick = m_context != nullptr ? m_context->game_tick : 0u;
    // The surroundings are sampled on the ticks divisible by 16, while the blend moves on every
    // step. Without a context the tick counts as 0, so the test passes each time.
    if ((tick & 15u) == 0u)
    {
        // Starting from the present target means that having neither a compartment nor world
        // layers changes nothing. A bound compartment takes precedence over the outside
        // temperature at the block.
        float reading = temperature_blend.target;
        if (compartment != nullptr)
            reading = compartment->contents.temp;
        else if (m_context != nullptr && m_context->world_layers != nullptr)
            reading = m_context->world_layers->temperature_at(sensor_body_of(*this, m_context).point);
        // The blend gets a new target only for a finite reading that differs from the present one,
        // so an unchanged temperature does not set it again.
        if (std::isfinite(reading) && reading != temperature_blend.target)
            temperature_blend.set_target(reading);
    }
    temperature_blend.update();
    // A non-finite value would feed itself through every later update, so the whole blend is
    // replaced with one starting from 20.
    if (!std::isfinite(temperature_blend.value))
        temperature_blend = c_math_blend_value<float>{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    output_float_1.value = temperature_blend.get();
}

void c_scene_vehicle_component_logic_gate::sense_radiation()
{
    output_float_1.value = 0.0f;
    if (damage != 0 || m_context == nullptr || m_context->world_layers == nullptr)
        return;
    // The compartment is passed along with the point and may be null when none is bound.
    set_output_float_1(
        m_context->world_layers->radiation_at(sensor_body_of(*this, m_context).point, compartment));
}

void c_scene_vehicle_component_logic_gate::sense_impact()
{
    const vx_vec3 u = sensor_body_of(*this, m_context).velocity;
    const vx_vec3 previous = previous_velocity;
    // Stored on each step, also while the sensor is too young to fire, so the first comparison
    // that counts is between two neighbouring steps and not against an old velocity.
    previous_velocity = u;
    // The length of the velocity change is tested, so a sharp turn at constant speed counts too.
    // With a threshold of 2, going from 10 to 7 along one axis gives 3 and fires. Nothing fires
    // until the age passes 60 ticks.
    output_bool.value = age_ticks > 60 && (u - previous).length() > impact_sensor_threshold.value;
}

void c_scene_vehicle_component_logic_gate::sense_pressure()
{
    // Without a slider the output is false. The slider has to be pushed below -0.1, so small
    // movement about its rest position at 0 does not trigger it.
    output_bool.value = plate_slider != nullptr && plate_slider->get_position() < -0.1f;
}

// ---- radar detector, player sensor -----------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_radar_detector()
{
    // The pulse is set outside this rule and consumed here, so a detection shows for one step.
    // Several detections between two steps merge into a single pulse.
    output_bool.value = radar_detector_pulse;
    radar_detector_pulse = false;
}

void c_scene_vehicle_component_logic_gate::sense_player()
{
    // The record is made on first use and the attempt is repeated on later steps until world
    // layers are there. The mask is set only at that moment; 7 is the players' 1 combined with the
    // 6 for NPCs.
    if (!player_sensor_record && m_context != nullptr && m_context->world_layers != nullptr)
    {
        player_sensor_record = m_context->world_layers->add_player_sensor();
        if (logic_player_sensor_record* record = player_sensor_record.get())
            record->mask = sensor_type == player_sensor_detect_players ? 1u
                           : sensor_type == player_sensor_detect_npcs  ? 6u
                                                                       : 7u;
    }
    logic_player_sensor_record* record = player_sensor_record.get();
    if (record == nullptr)
    {
        output_float_1.value = 0.0f;
        output_bool.value = false;
        return;
    }
    const sensor_body body = sensor_body_of(*this, m_context);
    // Position and radius are refreshed on every step because the vehicle moves. Other modes leave
    // the record's shape fields alone and rely on the compartment values below.
    if (sensor_mode == player_sensor_sphere || sensor_mode == player_sensor_hemisphere)
    {
        record->kind = sensor_mode == player_sensor_sphere ? logic_player_sensor_record::kind_sphere
                                                           : logic_player_sensor_record::kind_hemisphere;
        record->centre = body.point;
        record->radius = sensor_radius;
        if (sensor_mode == player_sensor_hemisphere)
            record->normal = sensor_unit(sensor_axis(*this, body.transform, 1));
    }
    // These three values come from bind_compartment and are copied only while a compartment is
    // bound; otherwise the record keeps what it had.
    if (compartment != nullptr)
        record->compartment_values = {compartment_value_a, compartment_value_b, compartment_index};
    // The count is read from the record, not worked out here, so it reflects the shape as it stood
    // when the record was last evaluated.
    output_float_1.value = static_cast<float>(record->count);
    output_bool.value = record->count > 0;
}

// ---- laser distance and laser point sensor ---------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_laser_distance()
{
    const sensor_body body = sensor_body_of(*this, m_context);
    vx_vec3d local_point = sensor_local_point(*this, m_context);
    // The definition's offset is in the block's own axes, so it is turned by the orientation
    // before it is added to the position in the body.
    if (definition != nullptr)
        local_point =
            local_point + vx_vec3d_from_vec3(orientation.to_mat3() * definition->constraint_pos_parent);
    vx_mat4d frame = sensor_block_transform(*this, body.transform, local_point);
    if (definition != nullptr)
    {
        const vx_mat4& part = definition->part_matrix;
        // The part matrix is copied element by element to double so that the product with the
        // world transform keeps double precision far from the origin.
        vx_mat4d part_d;
        for (int i = 0; i < 16; ++i)
            part_d.m[i] = part.m[i];
        frame = vx_mat4d::product(frame, part_d);
    }
    if (has_definition_flag(logic_gate_flag_gimbal))
    {
        // With no composite connected, or with damage, the pivot keeps its last angles and the
        // beam stays where it was aimed.
        if (input_composite.node != nullptr && damage == 0)
        {
            pivot.x = std::clamp(sensor_finite(input_composite.value.channels[0]), -1.0f, 1.0f);
            pivot.y = std::clamp(sensor_finite(input_composite.value.channels[1]), -1.0f, 1.0f);
        }
        vx_mat4d gimbal;
        const float quarter = std::numbers::pi_v<float> / 4.0f;
        // An input of 1 turns the beam by 45 degrees and 0.5 by 22.5. Channel 1 turns about x and
        // channel 0 about z. The gimbal is multiplied in last, so it turns within the part's own
        // frame.
        gimbal.set_rotation_euler(pivot.y * -quarter, 0.0f, pivot.x * -quarter);
        frame = vx_mat4d::product(frame, gimbal);
    }
    const bool long_range = has_definition_flag(logic_gate_flag_long_range_laser);
    const double range = long_range ? 4000.0 : 500.0;
    // Only the long range laser has a switch; the short range one is on whenever it has power and
    // no damage.
    input_bool_1_val = long_range ? input_bool_1.value : true;
    // Saved before any exit below, so when no new hit is found both points become equal after one
    // step.
    previous_laser_point = laser_point;
    const vx_vec3d origin = frame.translation();
    const vx_vec3d axis = sensor_unit(frame.column3(1));
    // The order of the tests matters: a laser that is switched off or damaged stops before draw
    // and so uses no power.
    if (!input_bool_1_val || damage != 0 || !(draw(sensor_laser_draw) > sensor_powered))
    {
        input_bool_1_val = false;
        input_bool_2_val = false;
        output_float_1.value = 0.0f;
        return;
    }
    input_bool_2_val = false;
    // Full range is the reading when nothing is hit: 4000 or 500. It is set before the exits that
    // follow, and a hit then overwrites it.
    output_float_1.value = static_cast<float>(range);
    if (m_context == nullptr || m_context->physics_scene == nullptr || !vx_vec3_is_finite(origin))
        return;
    m_ray_hits.clear_keeping_storage();
    if (!m_context->physics_scene->ray_cast_all_solid({origin, origin + axis * range}, m_ray_hits,
                                                      sensor_ray_group, sensor_ray_mask) ||
        m_ray_hits.empty())
        return;
    // Entry 0 is taken as the surface that was hit, so the reading depends on the ray cast putting
    // the nearest hit first.
    const vx_vec3d hit = m_ray_hits.at(0).point;
    const vx_vec3d back = origin - hit;
    set_output_float_1(sensor_finite(back.length()));
    // The point is pulled back 0.1 from the surface towards the laser. A ray from a laser point
    // sensor aimed at it can then end in free space instead of on the surface itself.
    laser_point = hit + sensor_unit(back) * 0.1;
    input_bool_2_val = true;
    // Only the long range laser publishes its point to the world. The channel and the infrared
    // flag go with it because post_tick accepts only points that match in both.
    if (long_range && m_context->world_layers != nullptr)
        m_context->world_layers->add_laser_point(
            laser_point, channel_from_number(sensor_finite(input_float_1.value)), is_infrared);
}

void c_scene_vehicle_component_logic_gate::post_tick(c_vehicle_tick_context& context)
{
    // A damage of 1 still goes through, skips the search and writes cleared outputs. From 2 up the
    // outputs are left as they are.
    if (sub_type() != 48 || damage >= 2)
        return;
    // draw works from the member and not from the parameter, so the context is set for the length
    // of this call and cleared at the end. Any new exit added in between has to clear it as well.
    m_context = &context;
    const float power = draw(sensor_small_draw);
    const sensor_body body = sensor_body_of(*this, &context);
    const vx_vec3d axis = sensor_unit(sensor_axis(*this, body.transform, 1));
    // The rays start half a unit in front of the block along its axis, not at its centre.
    const vx_vec3d origin = body.point + axis * 0.5;
    const std::int32_t channel = channel_from_number(sensor_finite(input_float_1.value));
    // The best candidate is the entry of the channel nearest the axis that a ray reaches: entries
    // are tried from the nearest the axis down, one ray each, until one is clear.
    double best = -1.0;
    vx_vec3d best_direction;
    // Upper bound on the cosine for the next pass. 2 is above any cosine, so the first pass
    // considers all entries.
    double tried_above = 2.0;
    static const vx_ring_array<vehicle_laser_point> no_points;
    const vx_ring_array<vehicle_laser_point>& points =
        context.world_layers != nullptr ? context.world_layers->sensor_laser_points() : no_points;
    // Each pass picks the best remaining entry and spends one ray on it. The loop ends when a ray
    // is clear, no candidate is left or the ray limit is reached; with damage it does not run at
    // all.
    for (std::uint32_t rays = 0; damage == 0 && best < 0.0; ++rays)
    {
        // Entries must have a cosine above 0.5, which is a cone of 60 degrees around the axis.
        double next = 0.5;
        const vehicle_laser_point* candidate = nullptr;
        vx_vec3d direction;
        for (const vehicle_laser_point& entry : points)
        {
            if (entry.infrared != is_infrared || entry.channel != channel)
                continue;
            const vx_vec3d d = entry.position - origin;
            const double distance = d.length();
            // Range grows with the power received: 1.0 reaches 2000 units, 0.5 reaches 1000 and no
            // power reaches nothing. A distance of 0 is rejected because the direction would
            // divide by it.
            if (!(static_cast<double>(power) * 2000.0 > distance) || !(distance > 0.0))
                continue;
            const vx_vec3d n = d * (1.0 / distance);
            const double y = n.dot(axis);
            // The strict upper bound leaves out the entry whose ray was just blocked, so every
            // pass moves further from the axis and the loop cannot repeat a candidate.
            if (y > next && y < tried_above)
            {
                next = y;
                candidate = &entry;
                direction = n;
            }
        }
        if (candidate == nullptr)
            break;
        if (rays >= laser_sensor_ray_limit)
        {
            ++skipped_rays;
            sensor_log().write("logic_sensor_rays", "logic block: a laser point sensor skipped points "
                                                    "past its ray limit");
            break;
        }
        tried_above = next;
        vx_vec3d hit_point;
        vx_physics_scene_object* hit_object = nullptr;
        if (context.physics_scene != nullptr &&
            context.physics_scene->ray_cast_closest({origin, candidate->position}, hit_point, hit_object,
                                                    sensor_ray_group, sensor_ray_mask))
        {
            // The place where the ray was blocked is kept as laser_point; then the next entry away
            // from the axis is tried.
            laser_point = hit_point;
            continue;
        }
        best = next;
        best_direction = direction;
    }
    // Cleared after the search and before the result is written, so a sensor that finds nothing
    // shows no old direction.
    output_composite.value.channels[0] = 0.0f;
    output_composite.value.channels[1] = 0.0f;
    output_composite.value.set_bool(0, false);
    if (best > 0.0)
    {
        const vx_vec3d x = sensor_axis(*this, body.transform, 0, false);
        const vx_vec3d z = sensor_axis(*this, body.transform, 2, false);
        // Sideways parts of the direction on the block's unmirrored x and z axes. A point 30
        // degrees off towards x has a part of 0.5 and reads 0.5 / 0.8776 = 0.57; a point straight
        // ahead reads 0 on both.
        output_composite.value.channels[0] = sensor_finite(best_direction.dot(x) / sensor_laser_cos_limit);
        output_composite.value.channels[1] = sensor_finite(best_direction.dot(z) / sensor_laser_cos_limit);
        output_composite.value.set_bool(0, true);
    }
    m_context = nullptr;
}

// ---- radar -----------------------------------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_radar()
{
    // All outputs are cleared before anything else, so each exit below, for lack of power, wrong
    // water level or no contact, reports nothing.
    output_float_1.value = 0.0f;
    output_float_2.value = 0.0f;
    output_float_3.value = 0.0f;
    output_float_4.value = 0.0f;
    output_bool.value = false;
    output_composite.value.clear();
    const std::uint32_t variant = radar_variant();
    // A non-finite width becomes the narrowest view, 0.01, while a non-finite yaw or pitch becomes
    // 0, straight ahead.
    const float n1 = std::isfinite(input_float_1.value) ? input_float_1.value : 0.01f;
    const float yaw = std::clamp(sensor_finite(input_float_2.value), -0.5f, 0.5f);
    const float pitch = std::clamp(sensor_finite(input_float_3.value), -0.25f, 0.25f);
    // Width in turns. An input of 0.2 stays 0.2 for variant 2 and is cut to 0.125, or 45 degrees,
    // for the others.
    const float fov = std::min(std::max(n1, 0.01f), variant == 2 ? 0.25f : 0.125f);
    input_float_1_val = fov;
    input_float_2_val = yaw;
    input_float_3_val = pitch;
    // Variant 3 draws twice and its two yields are summed before the test against the power
    // threshold.
    float e = draw(sensor_radar_draw);
    if (variant == 3)
        e += draw(sensor_radar_draw);
    if (!(e > sensor_powered) || m_context == nullptr)
        return;
    const vx_vec3d point = sensor_body_of(*this, m_context).point;
    const double surface = ocean_get_surface(m_context->ocean, point).point.y;
    // Runs from 0 when the point is 0.25 or more above the surface to 1 when it is 0.25 or more
    // below; exactly at the surface it is 0.5.
    const double submersion = std::clamp(2.0 * (0.25 - (point.y - surface)), 0.0, 1.0);
    // Variant 1 works only fully under water and the others only fully clear of it, so within the
    // band around the surface no variant works. Comparing for equality holds because the clamp
    // returns its limits exactly.
    if (variant == 1 ? submersion != 1.0 : submersion != 0.0)
        return;
    radar_search(variant, fov, yaw, pitch);
}

void c_scene_vehicle_component_logic_gate::radar_search(std::uint32_t variant, float fov, float yaw,
                                                        float pitch)
{
    const sensor_body body = sensor_body_of(*this, m_context);
    const float range = definition != nullptr ? definition->radar_range : 0.0f;
    // A quarter of the range depends on the member radar_fov and three quarters are fixed. With a
    // range of 1000, a radar_fov of 0.01 gives 250 + 750 = 1000 and 0.1 gives 25 + 750 = 775.
    const double reach =
        static_cast<double>(range) * 0.25 * 0.01 / radar_fov + static_cast<double>(range) * 0.75;
    vx_mat4d turn_x;
    turn_x.set_rotation_x(static_cast<double>(pitch) * sensor_two_pi);
    vx_mat4d turn_y;
    turn_y.set_rotation_y(static_cast<double>(yaw) * sensor_two_pi);
    // The order of the products matters: yaw turns within the already pitched frame of the block,
    // so swapping the two aims the view elsewhere when both are set.
    const vx_mat4d frame = vx_mat4d::product(
        vx_mat4d::product(sensor_block_transform(*this, body.transform, sensor_local_point(*this, m_context)),
                          turn_x),
        turn_y);
    vx_vec3d origin = frame.translation();
    // Variant 2 looks from 1.5 units higher along the world's y axis, whatever the block's
    // attitude. Only the origin for rays and distances moves; the view planes stay at the block's
    // point.
    if (variant == 2)
        origin.y += 1.5;
    const vx_vec3d forward = sensor_unit(frame.column3(2));
    const vx_vec3d up = sensor_unit(frame.column3(1));
    const vx_vec3d side = sensor_unit(frame.column3(0));
    // Half of the width, in radians: a fov of 0.125 gives 0.393, or 22.5 degrees to each side. The
    // vertical half angle is fixed at 45 degrees except for variant 2, whose view is as high as it
    // is wide.
    const double h = static_cast<double>(fov) * sensor_two_pi / 2.0;
    const double v = variant == 2 ? h : std::numbers::pi / 4.0;
    const auto plane = [&](const vx_vec3d& normal) {
        return sensor_plane{normal.dot(body.point), vx_vec3_from_vec3d(normal)};
    };
    sensor_view_volume volume;
    // The normals point into the view. A direction at angle t from forward towards side has a dot
    // product of sin(h - t) with this one, which is positive up to t = h and negative beyond; the
    // other three side planes follow the same pattern.
    volume.planes[0] = plane(forward * std::sin(h) - side * std::cos(h));
    volume.planes[1] = plane(forward * std::sin(h) + side * std::cos(h));
    volume.planes[2] = plane(forward * std::sin(v) - up * std::cos(v));
    volume.planes[3] = plane(forward * std::sin(v) + up * std::cos(v));
    // Far limit: the plane faces back towards the block and lies reach units ahead along forward,
    // so it bounds depth, not straight distance.
    volume.planes[4] = {(-forward).dot(body.point) - reach, vx_vec3_from_vec3d(-forward)};

    // radar_report works on the sorted list that radar_gather fills, so the two must run in this
    // order.
    radar_gather(volume, origin);
    radar_report(variant, origin, up, side);
}

void c_scene_vehicle_component_logic_gate::radar_gather(const sensor_view_volume& volume,
                                                        const vx_vec3d& origin)
{
    // The candidate lists are members that are refilled on each search, so their storage can be
    // reused instead of allocated every time.
    m_radar_candidates.clear_keeping_storage();
    const std::uint32_t own = m_context->vehicle_id;
    if (m_context->physics_scene != nullptr)
    {
        const vx_physics_registry& lists = m_context->physics_scene->registry();
        // One call per shape list, all appending to the same candidates. A shape list that is not
        // named here stays invisible to radar. The own vehicle's id goes along with each call.
        sensor_gather_contacts(lists.list<e_physics_list::boxes>(), volume, origin, m_radar_candidates, own);
        sensor_gather_contacts(lists.list<e_physics_list::capsules>(), volume, origin, m_radar_candidates,
                               own);
        sensor_gather_contacts(lists.list<e_physics_list::compound_shapes>(), volume, origin,
                               m_radar_candidates, own);
        sensor_gather_contacts(lists.list<e_physics_list::convex_meshes>(), volume, origin,
                               m_radar_candidates, own);
        sensor_gather_contacts(lists.list<e_physics_list::cylinders>(), volume, origin, m_radar_candidates,
                               own);
        sensor_gather_contacts(lists.list<e_physics_list::spheres>(), volume, origin, m_radar_candidates,
                               own);
    }
    if (m_context->world_layers != nullptr)
    {
        for (const vehicle_radar_point& reflector : m_context->world_layers->sensor_reflectors())
        {
            if (!(reflector.size > 0.0f) || !volume.contains(reflector.position))
                continue;
            // Signal is size over distance: size 50 at 100 units gives 0.5 and is kept, at 200
            // units it gives exactly 0.25 and is dropped. A reflector at the origin itself divides
            // by 0 and fails the finite test.
            const double signal = reflector.size / (reflector.position - origin).length();
            if (signal > 0.25 && std::isfinite(signal))
                m_radar_candidates.push_back(
                    sensor_contact{nullptr, reflector.position, static_cast<float>(signal)});
        }
    }
    m_radar_sorted.clear();
    for (const sensor_contact& candidate : m_radar_candidates)
        m_radar_sorted.push_back(candidate);
    // Stronger first; equal signals by place, so that the order never depends on the lists'.
    std::sort(m_radar_sorted.begin(), m_radar_sorted.end(),
              [](const sensor_contact& a, const sensor_contact& b)
              {
                  if (a.signal != b.signal)
                      return a.signal > b.signal;
                  if (a.position.x != b.position.x)
                      return a.position.x < b.position.x;
                  if (a.position.z != b.position.z)
                      return a.position.z < b.position.z;
                  return a.position.y < b.position.y;
              });
}

void c_scene_vehicle_component_logic_gate::radar_report(std::uint32_t variant, const vx_vec3d& origin,
                                                        const vx_vec3d& up, const vx_vec3d& side)
{
    // The limit is on rays cast, not on contacts reported, so a search with many hidden candidates
    // may stop before it finds a visible one.
    const std::uint32_t ray_limit = variant == 3 ? radar_multi_ray_limit : radar_ray_limit;
    std::uint32_t rays = 0;
    std::uint32_t reported = 0;
    for (const sensor_contact& candidate : m_radar_sorted)
    {
        // A reflector has no shape, so it gets a box of 5 units to each side of its position for
        // the height test that follows.
        const sensor_box box = candidate.object != nullptr
                                   ? sensor_world_box(*candidate.object)
                                   : sensor_box{candidate.position - vx_vec3d{5.0, 5.0, 5.0},
                                                candidate.position + vx_vec3d{5.0, 5.0, 5.0}};
        // Variant 1 takes only contacts that reach below a height of -1, the others only those
        // that reach above 1. A reflector at height 3 spans -2 to 8 and passes both. The test
        // comes before the ray count, so rejected candidates use none of the budget.
        if (variant == 1 ? !(box.min.y < -1.0) : !(box.max.y > 1.0))
            continue;
        if (rays >= ray_limit)
        {
            ++skipped_rays;
            sensor_log().write("logic_sensor_rays",
                               "logic block: a radar skipped candidates past its ray limit");
            break;
        }
        ++rays;
        if (!radar_sees(candidate, origin))
            continue;
        const vx_vec3d offset = candidate.position - origin;
        const vx_vec3d n = sensor_unit(offset);
        const float r = sensor_finite(offset.length());
        // A quarter turn minus the angle to the axis is the angle out of the plane across it.
        // Straight ahead reads 0; a dot product of 0.5 with up is 60 degrees from it, so 0.25 -
        // 0.167 = 0.083 turns.
        const float elevation = 0.25f - sensor_turns(std::acos(std::clamp(n.dot(up), -1.0, 1.0)));
        const float bearing = 0.25f - sensor_turns(std::acos(std::clamp(n.dot(side), -1.0, 1.0)));
        if (variant == 3)
        {
            output_composite.value.set_bool(reported, true);
            // Four channels per contact: distance, signal, elevation, bearing. Contact 2 fills
            // channels 8 to 11, and the limit of 8 contacts ends at channel 31. The bool with the
            // contact's number tells that its group is in use.
            output_composite.value.channels[4 * reported] = r;
            output_composite.value.channels[4 * reported + 1] = sensor_finite(candidate.signal);
            output_composite.value.channels[4 * reported + 2] = elevation;
            output_composite.value.channels[4 * reported + 3] = bearing;
        }
        else
        {
            output_bool.value = true;
            output_float_1.value = r;
            output_float_2.value = sensor_finite(candidate.signal);
            output_float_3.value = elevation;
            // Bearing is written for variant 2 only; for the other single contact variants output
            // 4 keeps the 0 from sense_radar.
            if (variant == 2)
                output_float_4.value = bearing;
        }
        const std::uint32_t seen =
            candidate.object != nullptr && sensor_owner_kind(*candidate.object) == sensor_owner_vehicle_body
                ? sensor_owner_vehicle_id(*candidate.object)
                : 0u;
        // Only the authority announces the detection, so it is not sent again by each peer. An id
        // of 0 stands for a contact that is not a vehicle body and is not announced.
        if (seen != 0 && m_context->peers != nullptr && m_context->peers->is_authority())
            m_context->peers->push_radar_detection(seen);
        ++reported;
        // The list runs from the strongest signal down, so the single contact variants stop at the
        // strongest one they can see, while variant 3 goes on to eight.
        if (variant != 3 || reported >= 8)
            break;
    }
}

bool c_scene_vehicle_component_logic_gate::radar_sees(const sensor_contact& candidate, const vx_vec3d& origin)
{
    if (m_context == nullptr || m_context->physics_scene == nullptr)
        return true;
    // The nearest hit not passed over decides: the candidate itself (or an object of its owner)
    // shows it, anything else hides it. Hits on the own vehicle are passed over, except on the way
    // to a point reflector, which any hit hides.
    const sensor_radar_ray filter{m_context->vehicle_id, candidate.object == nullptr};
    vx_physics_ray_hit hit;
    // Without a physics scene, or when the ray meets nothing that stops it, the candidate counts
    // as visible.
    if (!m_context->physics_scene->ray_cast_first({origin, candidate.position}, sensor_ray_group,
                                                  sensor_ray_mask, &sensor_radar_ray_stops, &filter, hit))
        return true;
    if (candidate.object == nullptr || hit.object == nullptr)
        return false;
    // The owner is compared only when there is one; otherwise two objects without an owner would
    // share the null pointer and pass for the same target.
    const void* target_owner = candidate.object->user_data.load();
    return hit.object == candidate.object ||
           (target_owner != nullptr && hit.object->user_data.load() == target_owner);
}

// ---- radio receiver and transmitter ----------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_radio_receiver()
{
    input_bool_1_val = input_bool_1.value;
    // Active means that the switch differs from is_inverted: an inverted receiver listens while
    // its input is false.
    const bool active = input_bool_1_val != is_inverted;
    // The receiver's record holds what is heard and comes from the call named after transmitters;
    // the transmitter rule uses the opposite call. The record types show which way the data goes,
    // so do not swap them by name.
    if (!radio_receiver_record && m_context != nullptr && m_context->world_layers != nullptr)
        radio_receiver_record = m_context->world_layers->add_logic_radio_transmitter();
    logic_audio_heard_record* record = radio_receiver_record.get();
    // With damage no power is drawn and the audio output keeps its last samples.
    if (damage == 0)
    {
        const bool powered = draw(sensor_small_draw) > sensor_powered;
        c_vehicle_logic_data_audio& audio = output_audio.value;
        if (powered)
        {
            const float one = 1.0f;
            // word carries raw bits, so the float 1.0 is copied in bytewise; a plain assignment
            // could convert it to the number 1. It is not reset here when power is lost.
            std::memcpy(&audio.word, &one, sizeof(one));
        }
        if (powered && active && record != nullptr)
        {
            const vx_vec3d point = sensor_body_of(*this, m_context).point;
            record->position = point;
            // The sample count is cut to the limit before anything is copied; the surplus is added
            // to dropped_samples and logged.
            const std::uint32_t count = std::min(record->samples.size(), logic_audio_sample_limit);
            if (count < record->samples.size())
            {
                dropped_samples += record->samples.size() - count;
                sensor_log().write("logic_sensor_samples",
                                   "logic block: radio samples past the limit dropped");
            }
            if (audio.sample_count() != count)
                audio.resize(count);
            for (std::uint32_t i = 0; i < count; ++i)
                audio.samples()[i] = record->samples.at(i);
            static_assert(sizeof(audio.wide) >= sizeof(point));
            // The block's position travels as raw bytes in wide, next to the samples. The
            // assertion above stops the build if the vector ever outgrows that space.
            std::memcpy(audio.wide.data(), &point, sizeof(point));
        }
        else if (audio.sample_count() != 0)
        {
            audio.resize(0);
        }
    }
    // Updated even when the sensor is damaged or without power, as it mirrors only the switch.
    if (record != nullptr)
        record->active = active;
    output_bool.value = output_audio.value.sample_count() > 0;
}

void c_scene_vehicle_component_logic_gate::sense_radio_transmitter()
{
    if (!radio_transmitter_record && m_context != nullptr && m_context->world_layers != nullptr)
        radio_transmitter_record = m_context->world_layers->add_logic_radio_receiver();
    logic_audio_sent_record* record = radio_transmitter_record.get();
    if (record == nullptr)
    {
        output_bool.value = false;
        return;
    }
    // Samples from the step before are removed first, so a transmitter that is damaged or without
    // power offers an empty list instead of repeating old sound.
    record->samples.clear_keeping_storage();
    // 20 is the range when there is no definition or its range is not finite.
    record->range =
        definition != nullptr && std::isfinite(definition->radar_range) ? definition->radar_range : 20.0f;
    if (damage == 0 && draw(sensor_small_draw) > sensor_powered)
    {
        const c_vehicle_logic_data_audio& audio = input_audio.value;
        const std::uint32_t count = std::min(audio.sample_count(), logic_audio_sample_limit);
        if (count < audio.sample_count())
        {
            dropped_samples += audio.sample_count() - count;
            sensor_log().write("logic_sensor_samples", "logic block: radio samples past the limit dropped");
        }
        for (std::uint32_t i = 0; i < count; ++i)
            record->samples.push_back(audio.samples()[i]);
        // The position is refreshed only while transmitting, so it stays at the last place of
        // sending.
        record->position = vx_vec3_from_vec3d(sensor_body_of(*this, m_context).point);
    }
    // The output shows the record's status, which this rule reads but does not set. The word of
    // the input is passed on whether or not there is power.
    output_bool.value = record->status != 0;
    record->value = input_audio.value.word;
}

// ---- transponder, locator, track switch ------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_transponder()
{
    input_bool_1_val = input_bool_1.value;
    const vx_vec3d point = sensor_body_of(*this, m_context).point;
    if (input_bool_1_val && draw(sensor_small_draw) > sensor_powered)
    {
        // The record is looked up by vehicle, body and voxel the first time the transponder is
        // powered, then kept, so later steps only move its point.
        if (!transponder_record && m_context != nullptr && m_context->world_layers != nullptr)
            transponder_record = m_context->world_layers->find_or_add_transponder(m_context->vehicle_id,
                                                                                  body_id, voxel_position);
        if (transponder_record)
            transponder_record->set(point, true);
        return;
    }
    // Switched off or without power, the record is marked inactive before the handle is dropped,
    // because after the reset this block can no longer reach it. The next powered step looks it up
    // again.
    if (transponder_record)
    {
        transponder_record->set(point, false);
        transponder_record.reset();
    }
}

void c_scene_vehicle_component_logic_gate::sense_locator()
{
    input_bool_1_val = input_bool_1.value;
    // The accumulator is kept while the locator is off, so its progress towards the next pulse is
    // not lost.
    if (!input_bool_1_val || !(draw(sensor_small_draw) > sensor_powered))
    {
        output_bool.value = false;
        return;
    }
    // With no context or no peers the block runs alone and acts as the authority.
    const bool authority =
        m_context == nullptr || m_context->peers == nullptr || m_context->peers->is_authority();
    if (!authority)
    {
        // Away from the authority the strength is not measured. The pulse left in output_bool_val
        // is shown for one step and then cleared.
        output_bool.value = output_bool_val;
        output_bool_val = false;
        return;
    }
    float strength = 0.0f;
    if (m_context != nullptr && m_context->world_layers != nullptr)
        strength = sensor_finite(
            m_context->world_layers->transponder_strength_at(sensor_body_of(*this, m_context).point));
    const std::uint32_t clock = m_context != nullptr ? m_context->game_tick : 0u;
    const float noise = gradient_noise_2d_seed0({128, 128}, static_cast<float>(clock), 1.0f);
    // Noise scales the strength slightly: a noise value of 64 gives a factor of 1.05. The result
    // is clamped to at most 1, so no single step adds more than that.
    const float a = std::clamp(sensor_finite((noise * 0.0078125f * 0.1f + 1.0f) * strength), 0.0f, 1.0f);
    // Pulses come faster the stronger the signal is: about locator_pulse_level / a steps lie
    // between two of them. The old value is clamped before the sum so that a broken one cannot
    // cause a burst.
    locator_accumulator = std::clamp(sensor_finite(locator_accumulator), 0.0f, locator_pulse_level) + a;
    if (!(locator_accumulator >= locator_pulse_level))
    {
        output_bool.value = false;
        return;
    }
    // Subtracting the level instead of setting 0 carries the remainder over, which keeps the
    // average pulse rate true to the strength.
    locator_accumulator -= locator_pulse_level;
    output_bool.value = true;
    if (m_context != nullptr && m_context->peers != nullptr)
        m_context->peers->push_transponder_locator(voxel_position, m_context->vehicle_id, body_id);
}

void c_scene_vehicle_component_logic_gate::sense_track_switch()
{
    vehicle_world_layers* layers = m_context != nullptr ? m_context->world_layers : nullptr;
    // expression_evaluated serves here as the mark that the junction has been looked up. The
    // search runs once; if it finds nothing, track_junction stays -1 and the switch only changes
    // its own output.
    if (!expression_evaluated)
    {
        track_junction = -1;
        if (layers != nullptr)
        {
            track_junction =
                layers->find_nearest_junction(sensor_body_of(*this, m_context).point, sensor_junction_radius);
            // Brings the junction in line with the state the block already holds, before any input
            // is handled.
            if (track_junction >= 0)
                layers->set_junction_state(track_junction, rail_node_state);
        }
        expression_evaluated = true;
    }
    // Written before the input is examined, so a flip made below shows on the output one step
    // later.
    output_bool.value = rail_node_state;
    const bool b1 = input_bool_1.value;
    if (b1 == input_bool_1_val)
        return;
    // Both edges are remembered but only the rising one flips the switch: false to true toggles,
    // holding true or releasing it does nothing.
    input_bool_1_val = b1;
    if (!b1)
        return;
    rail_node_state = !rail_node_state;
    if (track_junction >= 0 && layers != nullptr)
        layers->set_junction_state(track_junction, rail_node_state);
}

// ---- physics sensor --------------------------------------------------------------------------

void c_scene_vehicle_component_logic_gate::sense_physics()
{
    const vehicle_game_settings settings =
        m_context != nullptr ? m_context->settings : vehicle_game_settings{};
    if (sub_type() == 60)
    {
        input_bool_1_val = input_bool_1.value;
        // Decided on each step and read later by emit_point, so this rule has to run before it. A
        // supply factor of 0 is enough; a negative one is overcome only by infinite batteries.
        emitter_active =
            damage == 0 && input_bool_1_val &&
            (input_electric.supply_factor(settings, false) >= 0.0f || settings.infinite_batteries);
        if (emitter_active)
            draw(sensor_laser_draw);
    }
    const sensor_body body = sensor_body_of(*this, m_context);
    const vx_mat4d w = sensor_block_transform(*this, body.transform, sensor_local_point(*this, m_context));
    // This draw is made for both sub-types and comes on top of the emitter's.
    const bool powered = draw(sensor_small_draw) > sensor_powered;
    const vx_vec3d x = sensor_axis(*this, body.transform, 0);
    const vx_vec3d y = sensor_axis(*this, body.transform, 1);
    const vx_vec3d z = sensor_axis(*this, body.transform, 2);
    const vx_vec3& u = body.velocity;
    const vx_vec3& a = body.angular;
    std::array<double, 17> c{};
    // Power gates only the world position. The angles, velocities and rates that follow are filled
    // in either way.
    if (powered)
    {
        c[0] = w.m[12];
        c[1] = w.m[13];
        c[2] = w.m[14];
    }
    // Rotations about x, y and z in radians, read from the rotation part of the block's matrix.
    // The sine is clamped because rounding could push it past 1 and give NaN.
    c[3] = static_cast<float>(std::atan2(w.m[6], w.m[10]));
    c[4] = static_cast<float>(std::asin(std::clamp(-w.m[2], -1.0, 1.0)));
    c[5] = static_cast<float>(std::atan2(w.m[1], w.m[0]));
    // When the x angle is exactly a quarter circle either way, y and z are moved by half a circle
    // towards the other sign: 0 becomes 3.14 and 1.0 becomes -2.14.
    if (std::fabs(static_cast<float>(c[3])) == sensor_half_pi)
    {
        for (std::size_t i : {std::size_t{4}, std::size_t{5}})
            c[i] += c[i] > 0.0 ? -std::numbers::pi : std::numbers::pi;
    }
    // Velocity along the block's own mirrored axes, while the angular rates in channels 9 to 11
    // are about the world axes and in turns.
    c[6] = sensor_dot(x, u);
    c[7] = sensor_dot(y, u);
    c[8] = sensor_dot(z, u);
    c[9] = a.x / sensor_two_pi;
    c[10] = a.y / sensor_two_pi;
    c[11] = a.z / sensor_two_pi;
    c[12] = u.length();
    c[13] = a.length() / sensor_two_pi;
    // Tilt of the block's z and x axes against the horizontal, in turns from -0.25 to 0.25.
    c[14] = sensor_turns(std::asin(std::clamp(z.y, -1.0, 1.0)));
    c[15] = sensor_turns(std::asin(std::clamp(x.y, -1.0, 1.0)));
    c[16] = sensor_heading(z);
    // All 17 values pass the finite test in this one place, so the formulas above need no checks
    // of their own. Channels past 16 are not touched.
    for (std::size_t i = 0; i < c.size(); ++i)
        output_composite.value.channels[i] = sensor_finite(c[i]);
}

void c_scene_vehicle_component_logic_gate::emit_point(c_vehicle_tick_context& context)
{
    // Only sub-type 60 has the emitter, and emitter_active is as current as the last
    // sense_physics.
    if (sub_type() != 60 || !emitter_active || context.noise_sources == nullptr)
        return;
    context.noise_sources->add_noise(tick_context_world_position(context, voxel_position),
                                     sensor_emitter_loudness);
}

void c_scene_vehicle_component_logic_gate::bind_compartment(const vehicle_compartment_voxel_map& map,
                                                            const vehicle_compartment_list& list,
                                                            std::uint32_t owner_body_id)
{
    // These are the player, temperature and radiation sensors, the rules that read the compartment
    // fields. Other sub-types keep those fields unchanged.
    const std::int32_t kind = sub_type();
    if (kind != 47 && kind != 53 && kind != 59)
        return;
    std::uint32_t index = 0;
    // The lookup uses the definition's sample position. With no match the temperature rule falls
    // back to the outside air and the player rule stops updating its compartment values.
    compartment = definition != nullptr
                      ? find_compartment_entry(map, list, definition->compartment_sample_pos, index)
                      : nullptr;
    // Index and ids are set to 0 together with a null compartment, so nothing from an earlier
    // binding remains.
    compartment_index = compartment != nullptr ? index : 0;
    compartment_value_a = compartment != nullptr ? owner_body_id : 0;
    compartment_value_b = compartment != nullptr ? body_id : 0;
}
