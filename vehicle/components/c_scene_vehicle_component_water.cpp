/*
 * Runs fluid devices, from tanks and valves to pumps and radiators, in one class whose behaviour
 * is picked at each call by sub_type(), read from the definition. Contents are kept as one volume
 * per fluid type plus vol_total, and code that changes one must change the other. The first fill
 * happens once: fill_spawner acts while spawner_pending is set and then clears it, and
 * reset_runtime sets it again. The error checks rely on bind_ports, because they pass over ports
 * without a node. Stored volumes are multiplied by ten to give litres in hover text and Lua.
 */
#include "vehicle/components/c_scene_vehicle_component_water.h"

#include "definitions/c_component_definition.h"
#include "engine/core/math/finite_or.h"
#include "vehicle/components/c_named_part_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace
{

using water_kind = e_water_component_type;

// The kind stays an integer, so a value outside the enum is compared like any other and matches no
// entry.
bool water_kind_is(std::int32_t kind, std::initializer_list<water_kind> kinds)
{
    return std::any_of(kinds.begin(), kinds.end(),
                       [kind](water_kind k) { return static_cast<std::int32_t>(k) == kind; });
}

// One volume as hover text: litres with one decimal.
vx_string water_litres(float volume)
{
    return vx_string::construct_float(volume * 10.0f, "%.1fL");
}

} // namespace

// The table is indexed by fluid type, so its order must follow the indices used for volumes and
// mask bits.
vx_string fluid_type_name(std::uint32_t type)
{
    // Texts 1677, 1021, 1022, 2224, 2225, 2226, 1678, 2227, 2375, 2376; 1976 for any other value.
    static constexpr std::array<const char*, fluid_type_count> names = {
        "Fresh Water", "Diesel",    "Jet Fuel", "Air",    "Exhaust",
        "Oil",         "Sea Water", "Steam",    "Slurry", "Saturated Slurry"};
    return vx_string(type < fluid_type_count ? names[type] : "Coal");
}

// 64 voxels hold 100 units, shown as 1000 litres; a gas tank of the same size holds 10000 units.
// The division is done in float, so a tank smaller than 64 voxels still gets its share.
float water_tank_capacity(std::uint32_t voxel_count, bool gas_tank)
{
    const float capacity = static_cast<float>(voxel_count) / 64.0f * 100.0f;
    return gas_tank ? capacity * 100.0f : capacity;
}

c_scene_vehicle_component_water::c_scene_vehicle_component_water()
{
    keeps_record_keys = false;
    torque_value.factor = 1.0f;
    torque_value.ratio = 1.0f;
    ambient_temperature_blend.overshoot = 1.7f;
    interactive_blend.overshoot = 1.7f;
    whistle_sound_name = vx_string("audio/fx4/whistle.ogg");
}

c_scene_vehicle_component_water::~c_scene_vehicle_component_water() = default;

e_vehicle_component_type c_scene_vehicle_component_water::get_type() const
{
    return e_vehicle_component_type::water;
}

// Without a definition this is -1, which the kind checks treat as a device with no special
// behaviour.
std::int32_t c_scene_vehicle_component_water::sub_type() const
{
    return definition != nullptr ? definition->water_component_type : -1;
}

float c_scene_vehicle_component_water::capacity() const
{
    if (definition == nullptr)
        return 0.0f;
    return water_tank_capacity(definition->voxels.size(),
                               sub_type() == static_cast<std::int32_t>(water_kind::gas_tank));
}

bool c_scene_vehicle_component_water::query_definition_flag() const
{
    using enum e_water_component_type;
    return water_kind_is(sub_type(), {compartment_filler, tank, filter, gas_tank, valve_manual, pump_hand,
                                      whistle, phase_filter});
}

bool c_scene_vehicle_component_water::has_animated_parts() const
{
    using enum e_water_component_type;
    return water_kind_is(sub_type(), {water_cannon, radiator, water_jet, valve_manual, pump_hand});
}

// These are the two kinds that press handles; a new interactive kind needs a case there as well.
bool c_scene_vehicle_component_water::can_interact() const
{
    return water_kind_is(sub_type(), {water_kind::valve_manual, water_kind::pump_hand});
}

bool c_scene_vehicle_component_water::accepts_press() const
{
    return can_interact();
}

void c_scene_vehicle_component_water::press(bool pressed, const vx_vec3& /*hit_point*/)
{
    switch (static_cast<water_kind>(sub_type()))
    {
    case water_kind::valve_manual:
        // The valve changes only on the press and ignores the release, so it stays where it was
        // put: press, release, press gives open, open, closed.
        if (pressed)
        {
            input_interactive = !input_interactive;
            toggle_sound_pending = true;
        }
        return;
    case water_kind::pump_hand:
        // The pump follows the button instead, running only while it is held. With damage other
        // than 0 its input stays as it is.
        if (damage == 0)
            input_interactive = pressed;
        return;
    default:
        return;
    }
}

void c_scene_vehicle_component_water::release_press()
{
    input_interactive = false;
}

bool c_scene_vehicle_component_water::get_press_state() const
{
    return input_interactive;
}

void c_scene_vehicle_component_water::apply_loaded_state()
{
    // Overwrites the current switch state, so it has to come after reset_runtime, which sets
    // false, and before a run-time read whose input_interactive should last.
    input_interactive = interactive_default_state;
}

// The index counts within one mode and type, so 0 is used for several ports. A node that the
// definition lacks stays null, which marks the port as absent for has_error.
void c_scene_vehicle_component_water::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_mode mode, e_logic_node_type type)
    { return definition != nullptr ? definition->find_logic_node_by_index(n, mode, type) : nullptr; };
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    fluid_1.node = find(0, mode::input, type::fluid);
    fluid_2.node = find(1, mode::input, type::fluid);
    fluid_3.node = find(2, mode::input, type::fluid);
    fluid_4.node = find(3, mode::input, type::fluid);
    output_measure.node = find(0, mode::output, type::number);
    output_measure_2.node = find(1, mode::output, type::number);
    input_on_off.node = find(0, mode::input, type::on_off);
    input_pivot.node = find(0, mode::input, type::number);
    input_pitch.node = find(1, mode::input, type::number);
    input_pitch_2.node = find(2, mode::input, type::number);
    input_electric.node = find(0, mode::input, type::electric);
    torque_value.node = find(0, mode::input, type::power);

    const std::uint8_t mirror = definition != nullptr ? definition->mirror_flags : 0;
    const bool x = (mirror & 1u) != 0;
    const bool y = (mirror & 2u) != 0;
    const bool z = (mirror & 4u) != 0;
    // Two mirrored axes cancel out, so each sign is set when exactly one of its pair is mirrored.
    // Flags of 5 mirror x and z: yaw_sign is false, while pitch_sign is true because z is mirrored
    // and y is not.
    yaw_sign = x != z;
    pitch_sign = y != z;
}

void c_scene_vehicle_component_water::register_ports()
{
    // Cleared first so that registering again does not list a port twice. The lists hold addresses
    // of members, so they are valid only while this component stays in place.
    slot_lists.clear();
    for (c_vehicle_fluid_slot* port : {&fluid_1, &fluid_2, &fluid_3, &fluid_4})
        slot_lists.add_fluid_slot(port, this);
    for (c_vehicle_logic_slot* port : std::initializer_list<c_vehicle_logic_slot*>{
             &output_measure, &output_measure_2, &input_on_off, &input_pivot, &input_pitch, &input_pitch_2})
        slot_lists.logic.push_back(port);
    input_electric.owner = this;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
    slot_lists.add_torque_slot(&torque_value, this);
}

// Keeps the link counts of the same three ports that has_error tests. A further port checked there
// must be counted here too, or it would go on reading as unwired.
void c_scene_vehicle_component_water::on_connection_changed(const vx_vec3i& node_position,
                                                            std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off, &input_pivot}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_water::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Input not connected")
        .add(component_port_unwired(input_pivot), "Input not connected")
        .text();
}

bool c_scene_vehicle_component_water::has_error() const
{
    using enum e_water_component_type;
    // An unwired electric port counts as an error only for the two powered valves. The on/off and
    // pivot inputs count for any kind whose definition has the node.
    const bool powered_valve = water_kind_is(sub_type(), {valve_electric, valve_variable});
    return (powered_valve && input_electric.node != nullptr && input_electric.editor_connected == 0) ||
           (input_on_off.node != nullptr && input_on_off.editor_connected == 0) ||
           (input_pivot.node != nullptr && input_pivot.editor_connected == 0);
}

void c_scene_vehicle_component_water::serialise(std::uint32_t flags, vx_archive& archive,
                                                vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_bool(element, "interactive_default_state", interactive_default_state, false);
        archive.serialise_u32(element, "fluid_type", fluid_type, 1);
        // Always written (an impossible default), so that a cleared filter round-trips and a file
        // without the key passes every fluid.
        std::uint32_t filter = reading ? fluid_type_mask_all : fluid_filter;
        archive.serialise_u32(element, "fluid_filter", filter, std::numeric_limits<std::uint32_t>::max());
        archive.serialise_float(element, "fluid_fill", fluid_fill, 1.0f);
        archive.serialise_float(element, "audio_base_pitch", audio_base_pitch, 1.0f);
        if (reading)
        {
            // The type indexes the volume array, so an out-of-range value from a file must not get
            // through; it becomes 1, diesel in the name table.
            if (fluid_type >= fluid_type_count)
                fluid_type = 1;
            // Bits above the known fluid types are dropped, so the kept filter differs from the
            // all-ones default and is written out next time.
            fluid_filter = filter & fluid_type_mask_all;
            audio_base_pitch = finite_or(audio_base_pitch, 1.0f);
        }
        // finite_or has to come first, because clamp passes NaN through. NaN becomes 1, a full
        // tank, while 1.7 becomes 1 and -0.2 becomes 0. This runs on writing too, after the value
        // has gone out.
        fluid_fill = std::clamp(finite_or(fluid_fill, 1.0f), 0.0f, 1.0f);
    }
    if ((flags & 4u) == 0)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "output_measure", output_measure);
    serialise_child_logic_slot(archive, context, element, "output_measure_2", output_measure_2);
    serialise_child_fluid_slot(archive, element, "fluid_1", fluid_1);
    serialise_child_fluid_slot(archive, element, "fluid_2", fluid_2);
    serialise_child_logic_slot(archive, context, element, "input_pivot", input_pivot);
    serialise_child_logic_slot(archive, context, element, "input_pitch", input_pitch);
    serialise_child_logic_slot(archive, context, element, "input_pitch_2", input_pitch_2);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    serialise_child_torque_slot(archive, element, "torque_value", torque_value);
    archive.serialise_bool(element, "input_interactive", input_interactive, false);
    archive.serialise_vec2(element, "input_rotation", input_rotation, vx_vec2{});
    archive.serialise_bool(element, "input_activate", input_activate, false);
    // Defaults to true, so a record without the key still gets its first fill. Once fill_spawner
    // has run, false is stored and a reload does not fill the tank again.
    archive.serialise_bool(element, "spawner_pending", spawner_pending, true);
    serialise_child_fluid_contents(archive, context, element, "contained_volume", contained_volume);
    serialise_child_fluid_contents(archive, context, element, "contained_volume_secondary",
                                   contained_volume_secondary);
    if (reading)
    {
        // Run-time values come from outside, so a non-finite angle is replaced here before it can
        // spread into later rotation sums.
        input_rotation.x = finite_or(input_rotation.x, 0.0f);
        input_rotation.y = finite_or(input_rotation.y, 0.0f);
    }
}

void c_scene_vehicle_component_water::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_water::reset_runtime()
{
    input_rotation = {};
    input_activate = false;
    input_interactive = false;
    // The contents are emptied before the fill is armed again, because fill_spawner adds to
    // vol_total and would otherwise count the old fluid as well.
    contained_volume.clear_volumes();
    contained_volume_secondary.clear_volumes();
    spawner_pending = true;
    jet_speed = 0.0f;
    end_jets();
}

void c_scene_vehicle_component_water::bind_named_parts(c_named_part_context& context)
{
    // The context is borrowed and must outlive the binding; unbind_named_parts clears the pointer.
    // Without a definition both sounds are bound with null data.
    named_parts = &context;
    sound_water.bind(context.audio_device,
                     definition != nullptr ? definition->find_sfx_data(vx_string("water")) : nullptr);
    sound_steam.bind(context.audio_device,
                     definition != nullptr ? definition->find_sfx_data(vx_string("steam")) : nullptr);
}

void c_scene_vehicle_component_water::unbind_named_parts()
{
    named_parts = nullptr;
    sound_water.unbind();
    sound_steam.unbind();
    end_jets();
}

// Replaces the whole contents with one fluid, measured in stored units and not litres: 250 into a
// 64-voxel tank leaves 100, and a negative amount empties it. Another kind, an unknown fluid or a
// non-finite amount returns false and changes nothing. spawner_pending is left alone, so a fill
// still waiting would add to this level.
bool c_scene_vehicle_component_water::set_tank_level(float amount, std::uint32_t fluid_index)
{
    const std::int32_t kind = sub_type();
    if ((kind != static_cast<std::int32_t>(water_kind::tank) &&
         kind != static_cast<std::int32_t>(water_kind::gas_tank)) ||
        fluid_index >= fluid_type_count || !std::isfinite(amount))
        return false;
    const float level = std::clamp(amount, 0.0f, capacity());
    contained_volume.clear_volumes();
    contained_volume.volumes[fluid_index] = level;
    contained_volume.vol_total = level;
    return true;
}

void c_scene_vehicle_component_water::fill_spawner()
{
    // Without a definition the fill stays pending, so a later call can still do it.
    if (!spawner_pending || definition == nullptr)
        return;
    const std::int32_t kind = sub_type();
    if (kind == static_cast<std::int32_t>(water_kind::tank) ||
        kind == static_cast<std::int32_t>(water_kind::gas_tank))
    {
        // Types 1 and 2, diesel and jet fuel in the name table, start empty, yet the pending flag
        // is cleared for them as well. Other types get their share of the capacity: 128 voxels at
        // fill 0.5 add 100 of 200 units.
        if (fluid_type < fluid_type_count && fluid_type != 1 && fluid_type != 2)
        {
            // A fill that is not finite (never so after a read) fills nothing.
            const float amount = capacity() * std::clamp(finite_or(fluid_fill, 0.0f), 0.0f, 1.0f);
            contained_volume.volumes[fluid_type] += amount;
            contained_volume.vol_total += amount;
        }
        spawner_pending = false;
    }
    else if (kind == static_cast<std::int32_t>(water_kind::radiator))
    {
        // A radiator starts with one unit of fresh water per voxel, so 12 voxels read as 120.0L on
        // hover.
        const auto count = static_cast<float>(definition->voxels.size());
        contained_volume.vol(e_fluid_type::fresh_water) = count;
        contained_volume.vol_total += count;
        spawner_pending = false;
    }
}

vx_string c_scene_vehicle_component_water::format_value(float /*argument*/, std::int32_t detail,
                                                        const vehicle_game_settings& settings) const
{
    vx_string text = get_display_name_copy();
    const std::int32_t kind = sub_type();
    const auto line_break = [&text] { text.append(vx_string("\n")); };
    if (kind == static_cast<std::int32_t>(water_kind::radiator))
    {
        line_break();
        text.append(water_litres(contained_volume.vol_total));
    }
    else if (kind == static_cast<std::int32_t>(water_kind::valve_manual))
    {
        line_break();
        text.append(vx_string(input_interactive ? "Open" : "Closed"));
    }
    else if (kind == static_cast<std::int32_t>(water_kind::distillation_tap))
    {
        line_break();
        text.append(vx_string("Currently Collecting: "));
        for (const e_fluid_type fluid :
             {e_fluid_type::crude_oil, e_fluid_type::diesel, e_fluid_type::jet_fuel})
        {
            const auto index = static_cast<std::uint32_t>(fluid);
            // The mask has one bit per fluid type, at the type's own index, so several fluids can
            // be named at once.
            if ((tap_mask & (1u << index)) != 0)
                text.append(fluid_type_name(index));
        }
    }
    if (detail > 1)
    {
        const auto volume_lines = [&text](const c_fluid_contents& contents)
        {
            for (std::uint32_t t = 0; t < fluid_type_count; ++t)
            {
                // Only fluids that are present get a line, so an empty tank adds none.
                if (contents.volumes[t] > 0.0f)
                {
                    const vx_string value = water_litres(contents.volumes[t]);
                    text.append(format_tooltip_line(fluid_type_name(t).view(), value.view(), 0));
                }
            }
        };
        // A tank lists its own contents, while a level sensor lists those of the compartment it
        // sits in, taken from a snapshot. With no snapshot the sensor adds no lines.
        if (kind == static_cast<std::int32_t>(water_kind::tank))
            volume_lines(contained_volume);
        else if (const compartment_level_snapshot* held = snapshot_compartment();
                 held != nullptr && kind == static_cast<std::int32_t>(water_kind::level_sensor))
            volume_lines(held->contents);
        text.append(get_info_lines(settings));
    }
    return text;
}

int c_scene_vehicle_component_water::push_lua_data(lua_State* state, int table_index)
{
    // The base returns the table's stack index. It is used below after further pushes, so it has
    // to be an absolute index; one counted from the top would then point at the wrong value.
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    // Widened to double before the multiplication, so Lua gets litres without a second float
    // rounding.
    lua_pushnumber(state, static_cast<lua_Number>(contained_volume.vol_total) * 10.0);
    lua_setfield(state, table, "value");
    lua_createtable(state, 0, static_cast<int>(fluid_type_count));
    for (std::uint32_t t = 0; t < fluid_type_count; ++t)
    {
        lua_pushnumber(state, static_cast<lua_Number>(contained_volume.volumes[t]) * 10.0);
        // Keys are the fluid types themselves and start at 0, so a script using ipairs would miss
        // the first one. The inner table is at -2 because the number lies above it; the call pops
        // that number, which keeps the stack level through the loop.
        lua_rawseti(state, -2, static_cast<lua_Integer>(t));
    }
    lua_setfield(state, table, "values");
    lua_pushnumber(state, static_cast<lua_Number>(capacity()) * 10.0);
    lua_setfield(state, table, "capacity");
    lua_pushinteger(state, static_cast<lua_Integer>(fluid_type));
    lua_setfield(state, table, "fluid_type");
    return table;
}
