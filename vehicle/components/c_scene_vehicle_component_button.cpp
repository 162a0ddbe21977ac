/*
 * Turns hand presses, wire inputs and electric supply into an on/off state and up to two numbers,
 * by a rule chosen per button kind. Presses and keypad numbers are only noted in members when they
 * arrive; simulate_tick then reads the wires, applies damage or loss of supply, runs the step of
 * the kind and writes the press output. button_is_on carries the state from one tick to the next,
 * and the hover text and Lua data report from the same members.
 */
#include "vehicle/components/c_scene_vehicle_component_button.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_slot_forms.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{

// "%.2f" and friends of one number, in a bounded buffer.
vx_string button_number(const char* format, float number)
{
    return vx_string::construct_float(number, format);
}

// The check runs after the archive call, so a NaN or infinity in a record becomes the default
// before the tick arithmetic can use it.
void button_float(vx_archive& archive, vx_xml_node* element, const char* name, float& value,
                  float default_value)
{
    archive.serialise_float(element, name, value, default_value);
    value = finite_or(value, default_value);
}

} // namespace

c_scene_vehicle_component_button::c_scene_vehicle_component_button()
    : key_blend(0.0f, 60.0f, e_blend_mode_out, e_blend_kind_bounce)
{
    keeps_record_keys = false;
    key_blend.overshoot = 1.7f;
    key_blend.degree = 2;
}

c_scene_vehicle_component_button::~c_scene_vehicle_component_button() = default;

e_vehicle_component_type c_scene_vehicle_component_button::get_type() const
{
    return e_vehicle_component_type::button;
}

bool c_scene_vehicle_component_button::query_definition_flag() const
{
    return true;
}

std::int32_t c_scene_vehicle_component_button::button_type() const
{
    return definition != nullptr ? definition->button_type : push_button;
}

bool c_scene_vehicle_component_button::is_keypad() const
{
    const std::int32_t type = button_type();
    return type == keypad || type == keypad_two_values;
}

void c_scene_vehicle_component_button::bind_ports()
{
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    value_input.node = find_port_entry_by_key(0, mode::input, type::on_off);
    press_output.node = find_port_entry_by_key(0, mode::output, type::on_off);
    value_input_2.node = find_port_entry_by_key(1, mode::input, type::on_off);
    float_output.node = find_port_entry_by_key(0, mode::output, type::number);
    float_output_2.node = find_port_entry_by_key(1, mode::output, type::number);
    electric_port.node = find_port_entry_by_key(0, mode::input, type::electric);
    press_output.value = button_is_on;
    // The swap has to precede the clamp. Minimum 5 and maximum 2 become 2 to 5, and a start of 9
    // becomes 5; unswapped, the same clamp would give 2 for every start.
    if (max_lever_value.value < min_lever_value.value)
    {
        std::swap(min_lever_value, max_lever_value);
    }
    const float start =
        std::min(std::max(starting_lever_value.value, min_lever_value.value), max_lever_value.value);
    starting_lever_value.construct_from_value(start);
    output_value = start;
}

void c_scene_vehicle_component_button::register_ports()
{
    // The lists hold pointers to this object's members, so clearing them first keeps a repeated
    // call from listing a port twice.
    slot_lists.clear();
    slot_lists.logic.push_back(&value_input);
    slot_lists.logic.push_back(&press_output);
    slot_lists.logic.push_back(&value_input_2);
    slot_lists.logic.push_back(&float_output);
    slot_lists.logic.push_back(&float_output_2);
    electric_port.owner = this;
    // The link count restarts here, so links must be reported to on_connection_changed after this
    // call.
    electric_port.editor_connected = 0;
    slot_lists.electric.push_back(&electric_port);
}

// Keeps the link count that has_error reads. Changes at another position or of another node type
// are ignored. Non-zero flags add a link, zero removes one, and the count stops at zero so that
// the removal cannot take it negative.
void c_scene_vehicle_component_button::on_connection_changed(const vx_vec3i& node_position,
                                                             std::int32_t node_type, std::int32_t flags)
{
    const c_definition_logic_node* node = electric_port.node;
    if (node == nullptr || static_cast<std::int32_t>(node->type) != node_type ||
        !(node->position == node_position))
    {
        return;
    }
    if (flags != 0)
    {
        ++electric_port.editor_connected;
    }
    else if (electric_port.editor_connected > 0)
    {
        --electric_port.editor_connected;
    }
}

bool c_scene_vehicle_component_button::has_error() const
{
    return electric_port.node != nullptr && electric_port.editor_connected == 0;
}

// The base record comes first. The two flags are tested separately, so one call can handle
// configuration, run-time state, both or neither.
void c_scene_vehicle_component_button::serialise(std::uint32_t flags, vx_archive& archive,
                                                 vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const vx_serialise_context context(nullptr, nullptr, flags);
    if (context.test_flag(serialise_flag_configuration))
    {
        serialise_configuration(archive, element);
    }
    if (context.test_flag(serialise_flag_runtime_state))
    {
        serialise_runtime(context, archive, element);
    }
}

void c_scene_vehicle_component_button::serialise_configuration(vx_archive& archive, vx_xml_node* element)
{
    button_float(archive, element, "hold_duration", hold_duration, 0.0f);
    archive.serialise_bool(element, "default_state", default_state, false);
    button_float(archive, element, "sensitivity", sensitivity, 1.0f);
    // The lever range can load in reverse order; bind_ports sorts it and clamps the start value.
    serialise_child_property_value(archive, element, "min_lever_value", min_lever_value);
    serialise_child_property_value(archive, element, "max_lever_value", max_lever_value);
    serialise_child_property_value(archive, element, "starting_lever_value", starting_lever_value);
    archive.serialise_string(element, "val_1_name", val_1_name, "");
    archive.serialise_string(element, "val_2_name", val_2_name, "");
}

void c_scene_vehicle_component_button::serialise_runtime(const vx_serialise_context& context,
                                                         vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_bool(element, "button_is_on", button_is_on, false);
    serialise_child_logic_slot(archive, context, element, "input_value", value_input);
    serialise_child_logic_slot(archive, context, element, "input_value_2", value_input_2);
    serialise_child_logic_slot(archive, context, element, "output_press", press_output);
    serialise_child_logic_slot(archive, context, element, "output_float", float_output);
    serialise_child_logic_slot(archive, context, element, "output_float_2", float_output_2);
    serialise_child_electric_slot(archive, element, "electric", electric_port);
    // These are the component's own numbers, while the children above hold the port slots. The two
    // can differ, for example after a keypad entry that no tick has passed on yet.
    button_float(archive, element, "output_float", output_value, 0.0f);
    button_float(archive, element, "output_float_2", output_value_2, 0.0f);
    archive.serialise_bool(element, "input_from_world", input_from_world, false);
    archive.serialise_bool(element, "input_from_world_2", input_from_world_2, false);
    archive.serialise_bool(element, "input_from_node", input_from_node, false);
    archive.serialise_bool(element, "input_from_node_2", input_from_node_2, false);
    archive.serialise_bool(element, "input_from_world_processed", input_from_world_processed, false);
    button_float(archive, element, "key_anim_value", key_anim_value, 0.0f);
    // The hold logic treats this as a fraction, so a stored 1.5 loads as 1.
    key_anim_value = std::clamp(key_anim_value, 0.0f, 1.0f);
}

void c_scene_vehicle_component_button::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

// Configuration and port values are left alone. Because the last wire reading is cleared, a wire
// that is already on counts as changed at the next tick.
void c_scene_vehicle_component_button::reset_runtime()
{
    input_from_world = false;
    input_from_world_2 = false;
    input_from_world_processed = false;
    input_from_node = false;
    input_from_node_2 = false;
    button_is_on = false;
    press_guard = false;
    node_guard = false;
    output_value = 0.0f;
    output_value_2 = 0.0f;
    key_anim_value = 0.0f;
}

void c_scene_vehicle_component_button::apply_loaded_state()
{
    button_is_on = default_state;
    // Written without the power test; the next simulate_tick replaces it with the powered result.
    press_output.value = default_state;
}

bool c_scene_vehicle_component_button::can_interact() const
{
    return true;
}

bool c_scene_vehicle_component_button::shows_interaction_hint() const
{
    return true;
}

void c_scene_vehicle_component_button::bind_named_parts(c_named_part_context& /*context*/)
{
    pulse_ticks = 0;
    tick_counter = 0;
    // A hold button that is already on will then fade from full progress once it is switched off.
    if (button_is_on)
    {
        key_anim_value = 1.0f;
    }
}

bool c_scene_vehicle_component_button::accepts_press() const
{
    return true;
}

bool c_scene_vehicle_component_button::has_animated_parts() const
{
    return true;
}

// Only notes the press; the state changes in the next tick. Push and hold kinds follow both press
// and release, and the keypads ignore this call.
void c_scene_vehicle_component_button::press(bool pressed, const vx_vec3& hit_point)
{
    switch (button_type())
    {
    case push_button:
    case hold_button:
        input_from_world = pressed;
        return;
    case toggle_button:
    case lockable_toggle:
        // The release is ignored because the tick step clears the flag itself. Otherwise a press
        // and release between two ticks would be lost.
        if (pressed)
        {
            input_from_world = true;
        }
        return;
    case lever:
        // Both directions are cleared first so that one press moves the lever one way only. A
        // first coordinate of 0.2 raises it; exactly 0.125 lowers it.
        input_from_world = false;
        input_from_world_2 = false;
        if (pressed)
        {
            (hit_point.x > lever_raise_side ? input_from_world : input_from_world_2) = true;
        }
        return;
    default:
        return;
    }
}

void c_scene_vehicle_component_button::release_press()
{
    input_from_world = false;
    input_from_world_2 = false;
}

bool c_scene_vehicle_component_button::get_press_state() const
{
    return button_is_on;
}

bool c_scene_vehicle_component_button::set_keypad_value(std::uint32_t index, float value)
{
    if (index > 1)
    {
        return false;
    }
    (index == 0 ? output_value : output_value_2) = value;
    // The number is stored at once, but the output ports change only when step_keypad sees this
    // flag.
    new_value_pending = true;
    return true;
}

// Order matters: the wire is compared with its last reading before that reading is replaced, lost
// power clears the inputs before the step sees them, and button_is_on keeps the previous state
// until the step has returned.
void c_scene_vehicle_component_button::simulate_tick(c_vehicle_tick_context& context)
{
    ++tick_counter;
    const bool node_value = value_input.value;
    bool node_changed = node_value != input_from_node;
    input_from_node = node_value;
    bool state = button_is_on;

    const bool damaged = damage > 0;
    // Damage cuts the button off even with infinite batteries; a missing supply does so only
    // without them.
    const bool cut_off = damaged || (!context.settings.infinite_batteries &&
                                     electric_port.supply_factor(context.settings, false) == 0.0f);
    const std::int32_t type = button_type();
    // With input_from_node cleared, a wire that stays on counts as changed again next tick, so a
    // toggle button picks it up when supply returns.
    if (cut_off)
    {
        input_from_world = false;
        input_from_world_2 = false;
        input_from_node = false;
        // A push button starts its step from off, and the wire cannot set it during this tick.
        if (type == push_button)
        {
            state = false;
            node_changed = false;
        }
    }

    switch (type)
    {
    case push_button:
        state = step_push(state, node_changed, damaged);
        break;
    case toggle_button:
        state = step_toggle(state, node_changed, damaged);
        break;
    case hold_button:
        state = step_hold(state, node_changed);
        break;
    case lockable_toggle:
        state = step_key_switch(state);
        break;
    case lever:
        state = step_lever(state, cut_off);
        break;
    case keypad:
    case keypad_two_values:
        state = step_keypad(state);
        break;
    default:
        break;
    }

    // The press and hold sounds are the client's; a headless server only keeps the state.
    button_is_on = state;
    // The state is tested first, so a button that is off draws nothing. One that is on without
    // enough power keeps its state but outputs false.
    press_output.value =
        button_is_on && electric_port.draw_power(context.settings, press_draw) > press_draw_needed;
}

// Both edges of a hand press flip the state: pressing turns an off button on, releasing turns it
// off again. The wire acts only when it changes, so a steady signal does not override the hand.
bool c_scene_vehicle_component_button::step_push(bool state, bool node_changed, bool damaged)
{
    if (input_from_world != input_from_world_processed)
    {
        input_from_world_processed = input_from_world;
        state = !button_is_on;
    }
    if (!damaged && node_changed && input_from_node != button_is_on)
    {
        state = input_from_node;
    }
    return state;
}

bool c_scene_vehicle_component_button::step_toggle(bool state, bool node_changed, bool damaged)
{
    // Clearing the flag makes one press flip the state once, however long it is held.
    if (input_from_world)
    {
        input_from_world = false;
        state = !button_is_on;
    }
    // If hand and wire act in the same tick, both ask for the opposite of button_is_on, so the
    // state still flips once.
    if (!damaged && node_changed && input_from_node != button_is_on)
    {
        state = input_from_node;
    }
    return state;
}

// Builds up progress while held and switches on when full; a new press or wire signal switches it
// off. The guards then block that same input until it is released, so it cannot start refilling
// the progress at once.
bool c_scene_vehicle_component_button::step_hold(bool state, bool node_changed)
{
    // Progress per tick: a hold_duration of 2 gives 1/120. The lower bound of 1 avoids dividing by
    // zero, and a duration of 0 completes in one tick.
    const float rate = 1.0f / std::max(1.0f, hold_duration * 60.0f);
    // Progress falls faster the emptier it is: 0.025 per tick at full, 0.0625 at half, 0.1 near
    // zero.
    const float decay = (1.0f - key_anim_value) * 0.075f + 0.025f;
    if (!input_from_world)
    {
        press_guard = false;
    }
    if (!input_from_node)
    {
        node_guard = false;
    }
    if (button_is_on)
    {
        // Only a new press counts; the one that switched the button on is still held and must not
        // switch it off.
        if (input_from_world && input_from_world != input_from_world_processed)
        {
            state = false;
            press_guard = true;
            node_guard = true;
        }
        if (input_from_node && node_changed)
        {
            state = false;
            press_guard = true;
            node_guard = true;
        }
        input_from_world_processed = input_from_world;
        return state;
    }
    const bool holding = (input_from_world && !press_guard) || (input_from_node && !node_guard);
    const float progress = std::clamp(holding ? key_anim_value + rate : key_anim_value - decay, 0.0f, 1.0f);
    key_anim_value = progress;
    // The exact comparison works because the clamp returns 1.0f itself once progress reaches the
    // top.
    if (progress == 1.0f)
    {
        state = true;
    }
    input_from_world_processed = input_from_world;
    return state;
}

// The wire acts as the lock: hand presses flip the state only while it is on. A press made while
// locked is discarded, so it cannot take effect after unlocking, and locking leaves the state as
// it was.
bool c_scene_vehicle_component_button::step_key_switch(bool state)
{
    key_blend.update();
    if (input_from_node)
    {
        key_blend.set_target(1.0f);
        if (input_from_world)
        {
            input_from_world = false;
            state = !button_is_on;
        }
    }
    else
    {
        input_from_world = false;
        key_blend.set_target(0.0f);
    }
    return state;
}

bool c_scene_vehicle_component_button::step_lever(bool state, bool cut_off)
{
    input_from_node_2 = value_input_2.value;
    const bool active = input_from_node || input_from_world || input_from_node_2 || input_from_world_2;
    // The press state follows whether anything is moving the lever, not the lever's position.
    if (active != input_from_world_processed)
    {
        input_from_world_processed = active;
        // The lever is on while any of its inputs is active, by hand or by wire alike.
        state = active;
    }
    if (cut_off)
    {
        input_from_node_2 = false;
    }
    const float low = min_lever_value.value;
    const float high = max_lever_value.value;
    // Range 0 to 10 with sensitivity 1 moves 10/60, about 0.167, per tick. Inputs in both
    // directions cancel out.
    const float step = (high - low) * sensitivity / 60.0f;
    if (input_from_node || input_from_world)
    {
        output_value += step;
    }
    if (input_from_node_2 || input_from_world_2)
    {
        output_value -= step;
    }
    if (output_value < low)
    {
        output_value = low;
    }
    if (output_value > high)
    {
        output_value = high;
    }
    float_output.value = finite_or(output_value, 0.0f);
    return state;
}

// Passes pending numbers to the ports. The two-value kind also pulses its state: on in the tick
// that takes the numbers, still on in the next while pulse_ticks drops from 1 to 0, off in the
// third. A new entry restarts the pulse.
bool c_scene_vehicle_component_button::step_keypad(bool state)
{
    if (button_type() == keypad)
    {
        if (new_value_pending)
        {
            float_output.value = finite_or(output_value, 0.0f);
            new_value_pending = false;
        }
        return state;
    }
    if (new_value_pending)
    {
        float_output.value = finite_or(output_value, 0.0f);
        float_output_2.value = finite_or(output_value_2, 0.0f);
        new_value_pending = false;
        pulse_ticks = 1;
        return true;
    }
    if (pulse_ticks > 0)
    {
        --pulse_ticks;
        return state;
    }
    return false;
}

vx_string c_scene_vehicle_component_button::state_text(float argument) const
{
    vx_string text;
    switch (button_type())
    {
    case hold_button:
        if (button_is_on)
        {
            text = "\n<2>On";
        }
        else if ((input_from_world || input_from_node) && key_anim_value > 0.0f)
        {
            text = "\n";
            text.append(button_number("Starting %.f%%", key_anim_value * 100.0f));
        }
        else
        {
            text = "\n<3>Off";
        }
        return text;
    case lockable_toggle:
        if (input_from_node)
        {
            return vx_string(button_is_on ? "\n<2>On<1>, <2>Unlocked" : "\n<3>Off<1>, <2>Unlocked");
        }
        return vx_string(button_is_on ? "\n<2>On<1>, <3>Locked" : "\n<3>Off<1>, <3>Locked");
    case lever:
        text = "\n";
        text.append(button_number("%.2f", output_value));
        // Uses the same threshold as press, so the sign shows which way a press at this point
        // would move the lever.
        text.append(vx_string(argument > lever_raise_side ? " <2>[+]<0>" : " <3>[-]<0>"));
        return text;
    case keypad:
        text = "\n";
        text.append(button_number("%.2f", output_value));
        return text;
    case keypad_two_values:
        text = "\n";
        text.append(button_number("%.2f", output_value));
        text.append(vx_string(", "));
        text.append(button_number("%.2f", output_value_2));
        return text;
    default:
        return vx_string(button_is_on ? "\n<2>On" : "\n<3>Off");
    }
}

vx_string c_scene_vehicle_component_button::format_value(float argument, std::int32_t detail,
                                                         const vehicle_game_settings& settings) const
{
    vx_string text = get_display_name();
    if (detail == 1)
    {
        text.append(state_text(argument));
    }
    else if (detail >= 2)
    {
        text.append(get_info_lines(settings));
    }
    return text;
}

int c_scene_vehicle_component_button::push_lua_data(lua_State* state, int table_index)
{
    // The returned index must stay valid with a value pushed on top, so it has to be absolute.
    // Each lua_setfield pops its value, leaving the stack as the base call left it.
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    switch (button_type())
    {
    case keypad:
        lua_pushnumber(state, static_cast<lua_Number>(output_value));
        lua_setfield(state, table, "value");
        break;
    case keypad_two_values:
        lua_pushnumber(state, static_cast<lua_Number>(output_value));
        lua_setfield(state, table, "value");
        lua_pushnumber(state, static_cast<lua_Number>(output_value_2));
        lua_setfield(state, table, "value2");
        break;
    default:
        lua_pushboolean(state, button_is_on ? 1 : 0);
        lua_setfield(state, table, "on");
        break;
    }
    return table;
}
