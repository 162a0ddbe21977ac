/*
 * One class plays every electrical part here: motor, generator, battery, circuit breaker, relay,
 * solar panel or diode, chosen by the definition's electric_type. The definition has to be set
 * before bind_ports, which ties ports to its nodes and sets starting charges, and register_ports,
 * which lists the ports and marks the sources. simulate_tick then runs the step of the one kind.
 * Generators and panels add to the charge store of electric_a's network, a diode moves charge from
 * electric_a's store to electric_b's, and breakers and relays link the two ports. Presses and
 * damage only set flags, which simulate_tick and post_tick use up later.
 */
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "engine/core/math/finite_or.h"
#include "engine/core/math/vx_vec.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_link_network.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_noise_sink.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

// What one storage port exchanges with its pool per tick at most.
constexpr float electric_pool_share_limit = 10.0f;

// The port's pool store during the tick, or null.
c_vehicle_charge_store* electric_store_of(const c_vehicle_electric_slot& port)
{
    return port.network != nullptr ? port.network->store : nullptr;
}

// v turned by `angle` radians about the unit axis.
vx_vec3 electric_turn(const vx_vec3& v, const vx_vec3& axis, float angle)
{
    // Splits v into the part along the axis, which stays, and the part across it, which turns.
    // This holds only for an axis of length 1; any other length would also scale the result.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const vx_vec3 across = vx_vec3_cross(axis, v);
    const float along = axis.dot(v);
    return {v.x * c + across.x * s + axis.x * along * (1.0f - c),
            v.y * c + across.y * s + axis.y * along * (1.0f - c),
            v.z * c + across.z * s + axis.z * along * (1.0f - c)};
}

} // namespace

// Fill level from 0 to 1: the port's own charge plus its share of the charge held in the pool
// during the tick. With capacity 40, p_charge 0.5 and charge_fraction 0.4, the share is 10 * 0.4 /
// 40 = 0.1, so the level is 0.6.
float electric_battery_level(const c_vehicle_electric_slot& port)
{
    const float capacity = port.p_capacity;
    // Written as a negated comparison so that a NaN capacity also returns 0, as do zero and
    // negative ones. The division below needs a capacity above 0.
    if (!(capacity > 0.0f) || !std::isfinite(capacity))
        return 0.0f;
    float level = port.p_charge;
    if (port.is_source && electric_store_of(port) != nullptr)
        level += std::min(capacity, electric_pool_share_limit) * port.charge_fraction / capacity;
    return std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
}

// Brightness from 0 to 1, a triangle around the middle of the day: 1 at half the day length, 0 at
// a quarter and three quarters and outside them. At t = 0.375 it gives 1 - 0.125 * 4 = 0.5. A day
// length of zero or less counts as dark.
float electric_daylight(std::int32_t day_tick, std::int32_t day_length)
{
    if (day_length <= 0)
        return 0.0f;
    const float t = static_cast<float>(day_tick) / static_cast<float>(day_length);
    return std::clamp(1.0f - std::abs(0.5f - t) * 4.0f, 0.0f, 1.0f);
}

vx_vec3 electric_sunlight_direction(float time_of_day)
{
    // Folds the time into -0.25 to 0.25 of a day, so theta runs from -90 to 90 degrees. At time
    // 0.5 the remainder is 0.25 and theta is 0, which leaves the base direction unturned.
    const float theta = (std::fmod(time_of_day + 0.25f, 0.5f) - 0.25f) * 2.0f * std::numbers::pi_v<float>;
    // The third column of a turn by 2 radians about x, then turned by theta about (0, -0.5, 1).
    const vx_vec3 base{0.0f, -std::sin(2.0f), std::cos(2.0f)};
    // electric_turn needs a unit axis, and (0, -0.5, 1) is longer than 1 until normalised.
    vx_vec3 axis{0.0f, -0.5f, 1.0f};
    axis.normalise();
    return electric_turn(base, axis, theta);
}

c_scene_vehicle_component_electric::c_scene_vehicle_component_electric()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_electric::~c_scene_vehicle_component_electric()
{
    sound.destroy();
    output_value.disconnect_all();
}

e_vehicle_component_type c_scene_vehicle_component_electric::get_type() const
{
    return e_vehicle_component_type::electric;
}

std::int32_t c_scene_vehicle_component_electric::electric_type() const
{
    // Without a definition the kind is -1. The cases in bind_ports and simulate_battery that read
    // definition with no null test rely on -1 matching no kind.
    return definition != nullptr ? definition->electric_type : -1;
}

bool c_scene_vehicle_component_electric::is_kind(e_electric_kind kind) const
{
    return electric_type() == static_cast<std::int32_t>(kind);
}

float c_scene_vehicle_component_electric::max_force() const
{
    return definition != nullptr ? finite_or(definition->force_emitter_max_force, 0.0f) : 0.0f;
}

float c_scene_vehicle_component_electric::magnitude() const
{
    return definition != nullptr ? finite_or(definition->electric_magnitude, 0.0f) : 0.0f;
}

// Each port takes the node with the given index among those of the same mode and type, so
// electric_a is the first electric input and electric_b the second. A port whose node is not found
// gets null, which has_error takes as a port this part does not have.
void c_scene_vehicle_component_electric::bind_ports()
{
    // The ranges the component reads its number inputs in.
    input_throttle.set_range(-1.0f, 1.0f);
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_throttle.node = find(0, mode::input, type::number);
    input_on_off.node = find(0, mode::input, type::on_off);
    output_value.node = find(0, mode::output, type::number);
    torque.node = find(0, mode::input, type::power);
    electric_a.node = find(0, mode::input, type::electric);
    electric_b.node = find(1, mode::input, type::electric);

    switch (static_cast<e_electric_kind>(electric_type()))
    {
    case e_electric_kind::battery:
        // p_charge is a fraction of capacity, not an amount. The configuration must be read before
        // this call for spawn_charge to count.
        electric_a.p_charge = spawn_charge;
        electric_a.p_capacity = std::max(0.0f, finite_or(definition->electric_charge_capacity, 0.0f));
        break;
    case e_electric_kind::generator:
        electric_a.p_charge = 0.0f;
        // Capacity grows with the size of the part: 27 voxels give 2.7.
        electric_a.p_capacity = static_cast<float>(definition->voxels.size()) * 0.1f;
        break;
    case e_electric_kind::solar_panel:
        electric_a.p_charge = 0.0f;
        electric_a.p_capacity = 0.01f;
        break;
    case e_electric_kind::diode:
        electric_a.p_charge = 0.0f;
        electric_a.p_capacity = 0.01f;
        electric_b.p_charge = 0.0f;
        electric_b.p_capacity = 0.01f;
        break;
    default:
        break;
    }
}

void c_scene_vehicle_component_electric::register_ports()
{
    // Emptied first so that a second call does not list the same ports twice.
    slot_lists.clear();
    for (c_vehicle_logic_slot* port :
         std::initializer_list<c_vehicle_logic_slot*>{&input_throttle, &input_on_off, &output_value})
        slot_lists.logic.push_back(port);
    slot_lists.add_torque_slot(&torque, this);
    const std::int32_t kind = electric_type();
    // Kinds that hold or pass on charge register both electric ports as sources; motors, breakers
    // and relays do not. electric_battery_level adds the pool share only for a source.
    const bool storage = kind == static_cast<std::int32_t>(e_electric_kind::generator) ||
                         kind == static_cast<std::int32_t>(e_electric_kind::battery) ||
                         kind == static_cast<std::int32_t>(e_electric_kind::solar_panel) ||
                         kind == static_cast<std::int32_t>(e_electric_kind::diode);
    for (c_vehicle_electric_slot* port : {&electric_a, &electric_b})
    {
        port->owner = this;
        port->is_source = storage;
        slot_lists.electric.push_back(port);
    }
}

std::uint32_t c_scene_vehicle_component_electric::set_damage(std::uint32_t value)
{
    // Only the step from undamaged to damaged raises the event: 0 to 5 sets it, 5 to 8 does not.
    // The test comes before the base call so that it sees the damage from before this change.
    if (damage == 0 && value != 0 && is_kind(e_electric_kind::battery))
        battery_event_pending = true;
    // A repair before the next post_tick cancels an event that has not yet been sent.
    if (value == 0)
        battery_event_pending = false;
    return c_scene_vehicle_component_extended_base::set_damage(value);
}

bool c_scene_vehicle_component_electric::query_definition_flag() const
{
    // Decided by kind alone; the definition's flags are not consulted.
    return is_kind(e_electric_kind::battery) || is_kind(e_electric_kind::circuit_breaker);
}

void c_scene_vehicle_component_electric::on_connection_changed(const vx_vec3i& node_position,
                                                               std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric_a, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_throttle}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_electric::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric_a), "Electric not connected")
        .add(component_port_unwired(input_throttle), "Input not connected")
        .text();
}

bool c_scene_vehicle_component_electric::has_error() const
{
    // A port without a node cannot lack a wire, so a part with neither an electric input nor a
    // number input never reports an error here.
    return (electric_a.node != nullptr && electric_a.editor_connected == 0) ||
           (input_throttle.node != nullptr && input_throttle.editor_connected == 0);
}

void c_scene_vehicle_component_electric::serialise(std::uint32_t flags, vx_archive& archive,
                                                   vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    // Bit 1 selects the configured values and bit 4 the running state; a record can carry either
    // without the other. Values are put back in range only when reading, so writing never alters
    // the component.
    if ((flags & 1u) != 0)
    {
        archive.serialise_bool(element, "default_state", default_state, false);
        archive.serialise_float(element, "spawn_charge", spawn_charge, 1.0f);
        if (reading)
            spawn_charge = std::clamp(finite_or(spawn_charge, 1.0f), 0.0f, 1.0f);
    }
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "1_axis", input_throttle);
    serialise_child_logic_slot(archive, context, element, "bool_axis", input_on_off);
    serialise_child_torque_slot(archive, element, "torque_value", torque);
    serialise_child_electric_slot(archive, element, "electric_a", electric_a);
    serialise_child_electric_slot(archive, element, "electric_b", electric_b);
    archive.serialise_float(element, "throttle", throttle, 0.0f);
    archive.serialise_float(element, "rotations_per_second", rotations_per_second, 0.0f);
    // Both button flags are kept. If input_button came back true without input_state,
    // simulate_breaker would take a button still held as a new press and toggle again.
    archive.serialise_bool(element, "input_button", input_button, false);
    archive.serialise_bool(element, "input_state", input_state, false);
    if (reading)
    {
        throttle = std::clamp(finite_or(throttle, 0.0f), -1.0f, 1.0f);
        rotations_per_second = finite_or(rotations_per_second, 0.0f);
    }
}

void c_scene_vehicle_component_electric::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_pre_tick_simulate_post_tick(this);
}

void c_scene_vehicle_component_electric::reset_runtime()
{
    // The breaker's on/off value is not reset here; apply_loaded_state sets it from default_state.
    throttle = 0.0f;
    rotations_per_second = 0.0f;
    input_button = false;
    input_state = false;
}

void c_scene_vehicle_component_electric::apply_loaded_state()
{
    // Overwrites whatever the breaker's on/off value held before the call.
    if (is_kind(e_electric_kind::circuit_breaker))
        input_on_off.value = default_state;
}

void c_scene_vehicle_component_electric::add_port_counters(std::int32_t amount)
{
    c_scene_vehicle_component_extended_base::add_port_counters(amount);
    // Any non-zero amount switches a breaker off. The ports themselves stay linked until the next
    // simulate_tick of an undamaged breaker calls bridge.
    if (amount != 0 && is_kind(e_electric_kind::circuit_breaker))
        input_on_off.value = false;
}

bool c_scene_vehicle_component_electric::can_interact() const
{
    return is_kind(e_electric_kind::circuit_breaker);
}

bool c_scene_vehicle_component_electric::accepts_press() const
{
    return is_kind(e_electric_kind::circuit_breaker);
}

void c_scene_vehicle_component_electric::press(bool pressed, const vx_vec3& /*hit_point*/)
{
    // Only records the button; the toggle happens in simulate_breaker, so the button has to be
    // down when that step runs.
    input_button = pressed;
}

bool c_scene_vehicle_component_electric::get_press_state() const
{
    return input_on_off.value;
}

vx_string c_scene_vehicle_component_electric::format_value(float /*argument*/, std::int32_t detail,
                                                           const vehicle_game_settings& settings) const
{
    // Puts the text together without the base version, so that the state line stands between the
    // name and the info lines. Detail 1 adds the short state only, higher levels the tooltip line
    // and the port information.
    vx_string text = get_display_name();
    if (is_kind(e_electric_kind::circuit_breaker) || is_kind(e_electric_kind::relay))
    {
        if (detail > 1)
            text.append(format_tooltip_line("On/Off", input_on_off.value ? "True" : "False", 0));
        else if (detail == 1)
            text.append(vx_string(input_on_off.value ? "\n<2>On" : "\n<3>Off"));
    }
    if (detail > 1)
        text.append(get_info_lines(settings));
    return text;
}

void c_scene_vehicle_component_electric::bind_named_parts(c_named_part_context& context)
{
    // Only motors and breakers have a sound entry. Other kinds, or a part without a definition,
    // still call bind, but with null data.
    audio_context = &context;
    const char* entry = nullptr;
    if (is_kind(e_electric_kind::motor))
        entry = "motor";
    else if (is_kind(e_electric_kind::circuit_breaker))
        entry = "breaker";
    sound.bind(context.audio_device, entry != nullptr && definition != nullptr
                                         ? definition->find_sfx_data(vx_string(entry))
                                         : nullptr);
}

void c_scene_vehicle_component_electric::unbind_named_parts()
{
    audio_context = nullptr;
    sound.unbind();
}

bool c_scene_vehicle_component_electric::has_animated_parts() const
{
    return is_kind(e_electric_kind::circuit_breaker);
}

int c_scene_vehicle_component_electric::push_lua_data(lua_State* state, int table_index)
{
    // The base returns an absolute index, which stays right after the push below; a relative one
    // would be off by one. lua_setfield pops the number, so the stack ends as it began. The key is
    // set for every kind, with 0 for those that are not batteries.
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    const float charge = is_kind(e_electric_kind::battery) ? battery_level() : 0.0f;
    lua_pushnumber(state, static_cast<lua_Number>(charge));
    lua_setfield(state, table, "charge");
    return table;
}

float c_scene_vehicle_component_electric::battery_level() const
{
    return electric_battery_level(electric_a);
}

// Returns false and changes nothing for other kinds or a level that is not finite. Only the port's
// own charge is set, so battery_level can read higher straight afterwards by the pool share.
bool c_scene_vehicle_component_electric::set_battery_level(float level)
{
    if (!is_kind(e_electric_kind::battery) || !std::isfinite(level))
        return false;
    electric_a.p_charge = std::clamp(level, 0.0f, 1.0f);
    return true;
}

void c_scene_vehicle_component_electric::emit_point(c_vehicle_tick_context& context)
{
    if (!is_kind(e_electric_kind::motor) && !is_kind(e_electric_kind::generator))
        return;
    if (context.noise_sources == nullptr)
        return;
    // Loudness follows force times speed in either direction: force 2 at speed 5 gives 1.
    const float strength = std::abs(max_force() * rotations_per_second / 10.0f);
    if (std::isfinite(strength))
        context.noise_sources->add_noise(tick_context_world_position(context, voxel_position), strength);
}

void c_scene_vehicle_component_electric::simulate_tick(c_vehicle_tick_context& context)
{
    switch (static_cast<e_electric_kind>(electric_type()))
    {
    case e_electric_kind::motor:
        simulate_motor(context);
        break;
    case e_electric_kind::generator:
        simulate_generator(context);
        break;
    case e_electric_kind::battery:
        simulate_battery(context);
        break;
    case e_electric_kind::circuit_breaker:
        simulate_breaker(context);
        break;
    case e_electric_kind::relay:
        // A damaged relay is skipped, not opened: its ports keep the link they had when it broke.
        if (damage == 0)
            bridge(input_on_off.value);
        break;
    case e_electric_kind::solar_panel:
        simulate_solar_panel(context);
        break;
    case e_electric_kind::diode:
        simulate_diode(context);
        break;
    default:
        break;
    }
}

void c_scene_vehicle_component_electric::post_tick(c_vehicle_tick_context& context)
{
    if (!battery_event_pending)
        return;
    // Cleared before the event is added, so one breakage gives one event.
    battery_event_pending = false;
    component_event_list_add(context, this);
}

void c_scene_vehicle_component_electric::simulate_motor(c_vehicle_tick_context& context)
{
    rotations_per_second = finite_or(rotations_per_second, 0.0f);
    throttle = std::clamp(finite_or(input_throttle.value, 0.0f), -1.0f, 1.0f);
    // The sign of the throttle picks the direction and its size the strength. At throttle 0.5 and
    // 3 below the target, the push is 3 * 0.5 = 1.5, cut to the limit of 2 * 0.5 = 1. Zero
    // throttle gives no push and draws no power.
    const float target = damage != 0 ? 0.0f : (throttle >= 0.0f ? motor_target_speed : -motor_target_speed);
    const float reach = std::abs(throttle);
    float push = std::clamp((target - rotations_per_second) * reach, -2.0f * reach, 2.0f * reach);
    // Only toward the target: never a brake.
    if ((throttle >= 0.0f && push < 0.0f) || (throttle < 0.0f && push > 0.0f))
        push = 0.0f;
    // Power is asked for in proportion to the push, and the speed gained is the push times what
    // draw_power returns. A zero or non-finite need skips the draw.
    const float need = std::abs(push) * magnitude() * max_force() * 0.1f;
    if (need > 0.0f && std::isfinite(need))
        rotations_per_second += push * electric_a.draw_power(context.settings, need);
    // Drag takes 0.5 percent each tick, even when unpowered: speed 100 drops to 99.5.
    rotations_per_second *= 0.995f;
    if (torque.network != nullptr)
    {
        // speed starts as the current value, so the motor keeps its own speed if exchange leaves
        // it untouched.
        float speed = rotations_per_second;
        torque.exchange(max_force(), rotations_per_second, speed);
        rotations_per_second = finite_or(speed, 0.0f);
    }

    const float speed = std::abs(rotations_per_second);
    const bool playing = speed > 2.0f;
    const float voxel_count = definition != nullptr ? static_cast<float>(definition->voxels.size()) : 0.0f;
    // Small parts sound higher: 25 voxels at speed 5 give 0.8 + 0.25 + 0.5 = 1.55. From 125 voxels
    // up the size adds nothing.
    float pitch =
        std::clamp(std::clamp(1.0f - voxel_count / 125.0f, 0.0f, 1.0f) + 0.25f + 0.1f * speed, 0.0f, 2.0f);
    float volume = std::clamp(0.75f + 0.1f * speed, 0.0f, 1.0f);
    if (!playing)
    {
        pitch = 0.01f;
        volume = 0.0f;
    }
    const vx_vec3d world = tick_context_world_position(context, voxel_position);
    sound.set_playing(playing, world);
    sound.position = world;
    sound.set_levels(volume, pitch, 0.0f);
    if (playing)
        add_sound_source_point(context, sound, false);
}

void c_scene_vehicle_component_electric::simulate_generator(c_vehicle_tick_context& /*context*/)
{
    rotations_per_second = finite_or(rotations_per_second, 0.0f);
    // The exchange comes first, so power and braking below work from the speed agreed with the
    // torque network.
    if (torque.network != nullptr)
    {
        float speed = rotations_per_second;
        torque.exchange(max_force(), rotations_per_second, speed);
        rotations_per_second = finite_or(speed, 0.0f);
    }
    const float speed = std::abs(rotations_per_second);
    // g is the share of speed taken this tick, growing with speed up to a quarter at 140. At speed
    // 56 it is 0.1: power is magnitude * force * 0.1 * 56 * 0.1 and the speed falls to 50.4. Below
    // 140 power therefore grows with the square of the speed. Damage stops the power but not the
    // braking.
    const float g = std::min(speed / 560.0f, 0.25f);
    const float power = damage != 0 ? 0.0f : magnitude() * max_force() * 0.1f * speed * g;
    rotations_per_second *= 1.0f - g;
    // The output shows 60 times the amount for one tick, while the store gets the plain amount. It
    // is reported even when no store takes the charge.
    output_value.value = std::isfinite(power) ? power * 60.0f : 0.0f;
    c_vehicle_charge_store* store = electric_store_of(electric_a);
    if (power > 0.0f && std::isfinite(power) && store != nullptr)
        store->charge += power;
}

void c_scene_vehicle_component_electric::simulate_battery(const c_vehicle_tick_context& context)
{
    // A static vehicle keeps its batteries full. The damage test follows, so a broken battery ends
    // at 0 even there.
    if (context.vehicle_is_static)
        electric_a.p_charge = 1.0f;
    if (damage != 0)
    {
        electric_a.p_charge = 0.0f;
        electric_a.p_capacity = 0.0f;
        output_value.value = 0.0f;
        return;
    }
    // Damage set the capacity to 0, so it is restored each tick once the battery is whole. The
    // charge is not: a repaired battery starts empty unless the vehicle is static.
    electric_a.p_capacity = std::max(0.0f, finite_or(definition->electric_charge_capacity, 0.0f));
    output_value.value = battery_level();
}

void c_scene_vehicle_component_electric::simulate_breaker(const c_vehicle_tick_context& context)
{
    if (damage != 0)
        return;
    // input_state marks a press as already handled. A button held for three ticks toggles on the
    // first and is passed over on the next two; releasing it allows the next toggle.
    if (!input_button)
        input_state = false;
    else if (!input_state)
    {
        input_on_off.value = !input_on_off.value;
        // Stops a click that may still be playing before the new one starts.
        sound.set_playing(false, sound.position);
        if (sound.is_bound())
            sound.play_at(tick_context_world_position(context, voxel_position), 1.0f, 1.0f, false);
        input_state = true;
    }
    bridge(input_on_off.value);
}

void c_scene_vehicle_component_electric::bridge(bool on)
{
    // Links are set and cleared in pairs so that both ports agree. They point into this object, so
    // it must stay at its address while linked.
    electric_a.linked_port = on ? &electric_b : nullptr;
    electric_b.linked_port = on ? &electric_a : nullptr;
}

void c_scene_vehicle_component_electric::simulate_solar_panel(c_vehicle_tick_context& context)
{
    if (damage != 0 || context.day_length <= 0)
        return;
    const float daylight = electric_daylight(context.day_tick, context.day_length);
    if (!(daylight > 0.0f))
        return;
    const float time_of_day = static_cast<float>(context.day_tick) / static_cast<float>(context.day_length);
    // A mirrored part has its panel on the opposite side, so the local up axis is negated before
    // the body's rotation is applied.
    const bool mirrored = definition != nullptr && (definition->mirror_flags & 2u) != 0;
    const vx_vec3i up = orientation.column(1);
    const float s = mirrored ? -1.0f : 1.0f;
    vx_vec3d normal{up.x * s, up.y * s, up.z * s};
    if (context.body_object != nullptr)
        normal = context.body_object->get_transform().transform_direction(normal);
    const vx_vec3 sunlight = electric_sunlight_direction(time_of_day);
    // Sunlight points away from the sun, so light striking the panel head-on gives a dot product
    // of -1 and a facing of 1. Light from the side or from behind gives 0.
    const float facing =
        std::clamp(-static_cast<float>(vx_vec3d_from_vec3(sunlight).dot(normal)), 0.0f, 1.0f);
    vehicle_rain_and_fog weather;
    if (context.world_layers != nullptr)
        weather = context.world_layers->rain_and_fog_at(tick_context_world_position(context, voxel_position));
    const float rain = std::clamp(finite_or(weather.rain, 0.0f), 0.0f, 1.0f);
    const float fog = std::clamp(finite_or(weather.fog, 0.0f), 0.0f, 1.0f);
    // The factors multiply, so full rain or full fog alone stops the output. Rain 0.5 and fog 0.2
    // leave 0.4; facing the sun in full daylight that is 0.00004 per tick.
    const float power = (1.0f - rain) * (1.0f - fog) * facing * 0.0001f * daylight;
    c_vehicle_charge_store* store = electric_store_of(electric_a);
    if (power > 0.0f && store != nullptr)
        store->charge += power;
}

void c_scene_vehicle_component_electric::simulate_diode(const c_vehicle_tick_context& context)
{
    c_vehicle_charge_store* store_a = electric_store_of(electric_a);
    c_vehicle_charge_store* store_b = electric_store_of(electric_b);
    if (damage != 0 || store_a == nullptr || store_b == nullptr)
        return;
    // Charge moves only from electric_a to electric_b, limited by how full a is and how much room
    // b has: a at 0.3 and b at 0.9 allow at most 0.1.
    const float amount =
        std::min(diode_amount, std::min(1.0f - electric_b.charge_fraction, electric_a.charge_fraction));
    // Nothing to move (and no division by the amount).
    if (!(amount > 0.0f) || !std::isfinite(amount))
        return;
    float served = 1.0f;
    // With infinite batteries b receives the full amount and a loses nothing. Otherwise b gains
    // exactly what a gave.
    if (!context.settings.infinite_batteries)
    {
        const float emp = std::max(0.0f, (static_cast<float>(c_vehicle_electric_slot::emp_cutoff) -
                                          static_cast<float>(electric_a.emp)) /
                                             static_cast<float>(c_vehicle_electric_slot::emp_cutoff));
        // The take shrinks with a's fill and its emp value, reaching 0 at the cutoff, and never
        // exceeds what the store holds. For an amount of 0.1 at fill 0.3 without emp it is 0.03,
        // so served becomes 0.3.
        const float take =
            std::max(0.0f, std::min(store_a->charge, emp * electric_a.charge_fraction * amount));
        store_a->charge -= take;
        served = take / amount;
    }
    if (served * amount > 0.0f)
        store_b->charge += served * amount;
}
