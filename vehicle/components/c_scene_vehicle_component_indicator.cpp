/*
 * Runs the many kinds of vehicle indicator through one class, with the definition's sub-type
 * choosing the branch. Each tick copies the inputs into stored values, works out the on state,
 * draws power, and then places a laser point or steps a sound where the sub-type has one. The
 * tooltip text and the Lua table read those stored values rather than the ports, so they show what
 * the last tick kept. Port binding also prepares the flicker phase and the random seed, and a free
 * function builds the property rows that edit the configuration fields.
 */
#include "vehicle/components/c_scene_vehicle_component_indicator.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_flicker.h"
#include "vehicle/components/component_slot_forms.h"
#include "vehicle/components/vehicle_world_layers.h"
#include "vehicle/microcontroller/expression/logic_number_conversions.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// Sub-types with property rows whatever the definition flags.
constexpr std::int32_t indicator_panel_sub_types[] = {0, 3, 5, 6, 10, 11};

float indicator_record_number(float value, float fallback, float low, float high)
{
    // The finite test comes first because std::clamp hands a NaN back unchanged. An infinity takes
    // the fallback too, not the nearer bound. A volume of 1.7 becomes 1, a pitch of 0.2 becomes
    // 0.5, and a NaN pitch becomes 1.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

float indicator_record_finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

logic_gate_panel_row indicator_row(logic_gate_panel_row::e_kind kind, const char* label, const char* field)
{
    logic_gate_panel_row row;
    row.kind = kind;
    row.label = label;
    row.field = field;
    return row;
}

logic_gate_panel_row indicator_percent_slider(const char* label, float low, float high, const char* field)
{
    logic_gate_panel_row row = indicator_row(logic_gate_panel_row::e_kind::slider, label, field);
    row.format = "%.0f%%";
    row.range_min = low;
    row.range_max = high;
    row.step = 0.01f;
    // The slider works in percent while the field holds a fraction: 150 on the pitch slider stands
    // for 1.5, within the 0.5 to 2 that serialise keeps.
    row.display_factor = 0.01f;
    return row;
}

} // namespace

c_scene_vehicle_component_indicator::c_scene_vehicle_component_indicator()
{
    keeps_record_keys = false;
    min_value.construct_from_text(vx_string(std::string_view("-1.0")));
    max_value.construct_from_text(vx_string(std::string_view("1.0")));
}

c_scene_vehicle_component_indicator::~c_scene_vehicle_component_indicator() = default;

e_vehicle_component_type c_scene_vehicle_component_indicator::get_type() const
{
    return e_vehicle_component_type::indicator;
}

std::int32_t c_scene_vehicle_component_indicator::sub_type() const
{
    // Falling back to 0 makes an indicator without a definition act as a dial:
    // query_definition_flag is then true, and format_value prints its first number.
    return definition != nullptr ? definition->indicator_type : 0;
}

bool c_scene_vehicle_component_indicator::has_definition_flag(std::uint32_t flag) const
{
    return definition != nullptr && (definition->flags & flag) != 0;
}

bool c_scene_vehicle_component_indicator::query_definition_flag() const
{
    if (has_definition_flag(indicator_flag_panel))
        return true;
    return std::ranges::find(indicator_panel_sub_types, sub_type()) != std::end(indicator_panel_sub_types);
}

void c_scene_vehicle_component_indicator::bind_ports()
{
    const auto find = [this](std::uint32_t n, e_logic_node_type type)
    {
        return definition != nullptr ? definition->find_logic_node_by_index(n, e_logic_node_mode::input, type)
                                     : nullptr;
    };
    // The index restarts for each node type, which is why the on/off and electric ports are both
    // looked up as 0 while the second number port is 1.
    input_1_axis.node = find(0, e_logic_node_type::number);
    input_2_axis.node = find(1, e_logic_node_type::number);
    input_on_off.node = find(0, e_logic_node_type::on_off);
    electric.node = find(0, e_logic_node_type::electric);

    // A range of 5 to -5 becomes -5 to 5. Equal bounds stay as they are, and so does a pair with a
    // non-finite bound.
    if (std::isfinite(min_value.value) && std::isfinite(max_value.value) && min_value.value > max_value.value)
        numeric_property::swap(min_value, max_value);
    // The seed below depends on the voxel position alone, so binding again restarts the same
    // sequence. Its coordinates are made unsigned before the multiplication, so negative or large
    // positions wrap instead of overflowing a signed integer.
    tick_phase = component_flicker_phase(voxel_position);
    // A per-component seed keeps the speaker's variant draws repeatable and apart.
    variant_seed = 0x9E3779B9u ^ (static_cast<std::uint32_t>(voxel_position.x) * 73856093u) ^
                   (static_cast<std::uint32_t>(voxel_position.y) * 19349663u) ^
                   (static_cast<std::uint32_t>(voxel_position.z) * 83492791u);
}

void c_scene_vehicle_component_indicator::register_ports()
{
    slot_lists.clear();
    slot_lists.logic.push_back(&input_1_axis);
    slot_lists.logic.push_back(&input_2_axis);
    slot_lists.logic.push_back(&input_on_off);
    electric.owner = this;
    electric.emp = 0;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_indicator::on_connection_changed(const vx_vec3i& node_position,
                                                                std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off, &input_1_axis, &input_2_axis}, node_position, node_type,
                               flags);
}

bool c_scene_vehicle_component_indicator::has_error() const
{
    // Tests the same four ports as error_lines; a port added to one belongs in the other too, or
    // the error state and the tooltip would disagree.
    return component_port_unwired(electric) || component_port_unwired(input_on_off) ||
           component_port_unwired(input_1_axis) || component_port_unwired(input_2_axis);
}

vx_string c_scene_vehicle_component_indicator::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .add(component_port_unwired(input_1_axis), "Input not connected")
        .add(component_port_unwired(input_2_axis), "Input not connected")
        .text();
}

void c_scene_vehicle_component_indicator::reset_runtime()
{
    value_f32 = 0.0f;
    value_f32_2 = 0.0f;
    value_bool = false;
}

void c_scene_vehicle_component_indicator::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

float c_scene_vehicle_component_indicator::supply_factor(const vehicle_game_settings& settings) const
{
    return electric.supply_factor(settings, false);
}

vx_vec3d c_scene_vehicle_component_indicator::world_centre(const c_vehicle_tick_context& context) const
{
    return tick_context_world_position(context, voxel_position);
}

vx_vec3d c_scene_vehicle_component_indicator::laser_position(const c_vehicle_tick_context& context) const
{
    // The point lies 0.25 from the voxel centre along the part's own second axis, on the opposite
    // side when the mirror bit is set: an axis of (0, 1, 0) gives a y of 0.25 or -0.25. The offset
    // is turned with the body as a direction, so it brings in no translation; the position comes
    // from world_centre.
    const bool mirror_y = definition != nullptr && (definition->mirror_flags & 2u) != 0;
    const vx_vec3i up = orientation.column(1);
    const double reach = mirror_y ? -0.25 : 0.25;
    vx_vec3d offset{up.x * reach, up.y * reach, up.z * reach};
    if (context.body_object != nullptr)
        offset = context.body_object->get_transform().transform_direction(offset);
    return world_centre(context) + offset;
}

void c_scene_vehicle_component_indicator::simulate_tick(c_vehicle_tick_context& context)
{
    if (damage == 0)
    {
        value_f32 = input_1_axis.value;
        value_f32_2 = input_2_axis.value;
    }

    bool forced_off = false;
    if (damage == 1)
    {
        // With a phase of 7 the part can be on for counts 1 to 12 and is forced off from 13 to 28,
        // where the counter returns to 0, a cycle of 28 ticks. A phase of 0 gives 5 ticks on and 6
        // off, so parts with different phases do not blink together.
        ++damage_counter;
        forced_off = damage_counter > tick_phase + 5u;
        if (damage_counter > tick_phase + 5u * (tick_phase % 5u) + 10u)
            damage_counter = 0;
    }
    value_bool = !forced_off && input_on_off.value;

    const std::int32_t kind = sub_type();
    // Only the laser test below reads this. The starting 1 covers the cases that draw nothing:
    // switched off, the passive horn, or a sub-type outside 0 to 11.
    float served = 1.0f;
    if (value_bool && kind >= 0 && kind <= 11 &&
        kind != static_cast<std::int32_t>(e_indicator_type::horn_passive))
        served = electric.draw_power(context.settings, power_draw);

    // The point is added again on each tick that meets these conditions. The channel comes from
    // the live input, which equals value_f32 here because damage is 0.
    if (kind == static_cast<std::int32_t>(e_indicator_type::laser_pointer) && value_bool && served > 0.0f &&
        damage == 0 && context.world_layers != nullptr)
        context.world_layers->add_laser_point(laser_position(context),
                                              channel_from_number(input_1_axis.value), is_infrared);

    // Called even when the on state is false or no power was served, so the sound step also gets
    // the ticks after a switch-off; testing value_bool here would take those ticks away from it.
    if (kind == static_cast<std::int32_t>(e_indicator_type::warning_sound) ||
        kind == static_cast<std::int32_t>(e_indicator_type::horn) ||
        kind == static_cast<std::int32_t>(e_indicator_type::horn_passive) ||
        kind == static_cast<std::int32_t>(e_indicator_type::siren))
        step_sound(context, world_centre(context), supply_factor(context.settings));
}

vx_string c_scene_vehicle_component_indicator::format_value(float /*argument*/, std::int32_t detail,
                                                            const vehicle_game_settings& settings) const
{
    vx_string text = get_display_name_copy();
    if (detail > 1)
    {
        text.append(get_info_lines(settings));
        return text;
    }
    if (detail != 1)
        return text;
    // The separator is added for every sub-type at detail 1, also those that print no number. A
    // bar gauge holding 0.5 and 0.25 goes on with 0.50 and 0.25.
    if (!text.view().empty())
        text.append(vx_string(std::string_view("\n<1>")));
    switch (static_cast<e_indicator_type>(sub_type()))
    {
    case e_indicator_type::dial:
    case e_indicator_type::digit_display:
        text.append(vx_string::construct_float(value_f32, "%.2f"));
        break;
    case e_indicator_type::bar_gauge:
        text.append(vx_string::construct_float(value_f32, "%.2f"));
        text.append(vx_string(std::string_view(", <3>")));
        text.append(vx_string::construct_float(value_f32_2, "%.2f"));
        break;
    default:
        break;
    }
    return text;
}

int c_scene_vehicle_component_indicator::push_lua_data(lua_State* state, int table_index)
{
    // The number already sits on the stack when lua_setfield runs, so the index returned by the
    // base has to be absolute; a negative one would then point one slot off. lua_setfield pops the
    // number, which leaves the stack as the base left it.
    const int table = c_scene_vehicle_component_extended_base::push_lua_data(state, table_index);
    lua_pushnumber(state, static_cast<lua_Number>(value_f32));
    lua_setfield(state, table, "value");
    lua_pushnumber(state, static_cast<lua_Number>(value_f32_2));
    lua_setfield(state, table, "value2");
    return table;
}

void c_scene_vehicle_component_indicator::serialise(std::uint32_t flags, vx_archive& archive,
                                                    vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    const bool reading = !archive.is_writing();
    if ((flags & 1u) != 0)
    {
        archive.serialise_u32(element, "decimal_point_pos", decimal_point_pos, 0);
        serialise_child_property_value(archive, element, "min_value", min_value);
        serialise_child_property_value(archive, element, "max_value", max_value);
        archive.serialise_string(element, "audio_data", audio_data, "warning1");
        archive.serialise_float(element, "volume", volume, 1.0f);
        archive.serialise_float(element, "pitch", pitch, 1.0f);
        archive.serialise_bool(element, "is_infrared", is_infrared, false);
        if (reading)
        {
            // Limits are applied on reading only, so writing a record does not alter these fields.
            volume = indicator_record_number(volume, 1.0f, 0.0f, 1.0f);
            pitch = indicator_record_number(pitch, 1.0f, 0.5f, 2.0f);
        }
    }
    if ((flags & 4u) == 0)
        return;

    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_1_axis", input_1_axis);
    serialise_child_logic_slot(archive, context, element, "input_2_axis", input_2_axis);
    serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
    serialise_child_electric_slot(archive, element, "electric", electric);
    archive.serialise_float(element, "siren_intensity", siren_intensity, 0.0f);
    archive.serialise_float(element, "value_f32", value_f32, 0.0f);
    archive.serialise_float(element, "value_f32_2", value_f32_2, 0.0f);
    archive.serialise_bool(element, "value_bool", value_bool, false);
    archive.serialise_u32(element, "damage_counter", damage_counter, 0);
    if (reading)
    {
        siren_intensity = indicator_record_number(siren_intensity, 0.0f, 0.0f, 1.0f);
        value_f32 = indicator_record_finite(value_f32, 0.0f);
        value_f32_2 = indicator_record_finite(value_f32_2, 0.0f);
    }
}

std::vector<logic_gate_panel_row> indicator_panel_rows(c_scene_vehicle_component_indicator& indicator)
{
    using kind = logic_gate_panel_row::e_kind;
    std::vector<logic_gate_panel_row> rows;
    const auto pitch_row = [] { return indicator_percent_slider("Pitch", 50.0f, 200.0f, "pitch"); };
    const auto preview_row = [] { return indicator_row(kind::play_once, "Preview", "preview_sound_path"); };
    // The enum has a fixed 32-bit base, so a sub-type outside its names is legal in this cast and
    // ends in the default with no rows. The panel flag adds none either: a lamp with the flag set
    // still gets an empty list.
    switch (static_cast<e_indicator_type>(indicator.sub_type()))
    {
    case e_indicator_type::digit_display:
    {
        logic_gate_panel_row row =
            indicator_row(kind::selector, "Decimal Point Position", "decimal_point_pos");
        // The second entry of each pair is the option's own value, not its place in the list: the
        // last option is fifth but carries 6.
        row.options = {{"0.0000", 1}, {"00.000", 2}, {"000.00", 3}, {"0000.0", 4}, {"Decimals Disabled", 6}};
        rows.push_back(std::move(row));
        break;
    }
    case e_indicator_type::dial:
    case e_indicator_type::bar_gauge:
        rows.push_back(indicator_row(kind::text, "Min Value", "min_value"));
        rows.push_back(indicator_row(kind::text, "Max Value", "max_value"));
        break;
    case e_indicator_type::laser_pointer:
        rows.push_back(indicator_row(kind::checkbox, "Infrared", "is_infrared"));
        break;
    case e_indicator_type::warning_sound:
    {
        logic_gate_panel_row row = indicator_row(kind::selector, "Sound Type", "audio_data");
        std::int32_t index = 0;
        for (const indicator_sound_name& sound : indicator_sound_names())
            row.options.push_back({sound.label, index++});
        rows.push_back(std::move(row));
        rows.push_back(indicator_percent_slider("Volume", 0.0f, 100.0f, "volume"));
        rows.push_back(pitch_row());
        rows.push_back(preview_row());
        break;
    }
    case e_indicator_type::siren:
        rows.push_back(pitch_row());
        // Set along with the preview row because that row names this field, which otherwise starts
        // on the default warning path.
        indicator.preview_sound_path =
            vx_string(std::string_view(c_scene_vehicle_component_indicator::siren_preview_path));
        rows.push_back(preview_row());
        break;
    default:
        break;
    }
    return rows;
}
