/*
 * Builds the hover text of a component by walking its port lists and turning each port's current
 * value into a tooltip line. A port's value is first made into text, as a number or as the
 * true/false word of the text table, then joined with the label and type of its definition node.
 * The lines are appended to one string with nothing between them, as the "###0" that opens each
 * marks where it starts. Nothing here changes a port or keeps state between calls.
 */
#include "vehicle/components/component_info_text.h"

#include "definitions/c_component_definition.h"
#include "definitions/text_table.h"
#include "vehicle/components/c_component_slot_lists.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdio>
#include <string>

namespace
{

constexpr text_id info_text_true = 72;
constexpr text_id info_text_false = 73;

std::string info_number(const char* format, double value)
{
    char buffer[64];
    // n is the length the whole number needs, which can exceed what was written, hence the two
    // cases below.
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n <= 0)
        return {};
    // A huge value prints more than the buffer holds; it is cut, never overrun.
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                           : sizeof buffer - 1);
}

std::string info_bool_text(bool value)
{
    vx_string text;
    text_table_get(text, value ? info_text_true : info_text_false);
    return std::string(text.view());
}

void append_line(std::string& out, const c_definition_logic_node& node, std::string_view value)
{
    const vx_string line =
        format_tooltip_line(node.label.view(), value, static_cast<std::uint32_t>(node.type));
    out.append(line.view());
}

} // namespace

vx_string format_tooltip_line(std::string_view label, std::string_view value, std::uint32_t type)
{
    std::string text(label);
    const std::size_t hint = text.find("$[");
    // "Up [$[w]]" has its hint at 4: the text before index 3 is kept, what follows the last ']' is
    // added, and the trim leaves "Up". The last ']' is used so that an outer bracket goes too. A
    // label that starts with the hint is left whole, since there is no character before it to cut.
    if (hint != std::string::npos && hint > 0)
    {
        std::string cut = text.substr(0, hint - 1);
        const std::size_t close = text.rfind(']');
        if (close != std::string::npos)
            cut.append(text.substr(close + 1));
        text = std::move(cut);
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // Label "Up", value "on" and type 0 give "###0Up###1on###10".
    std::string line = "###0";
    line.append(text).append("###1").append(value).append("###1").append(std::to_string(type));
    return vx_string(std::string_view(line));
}

vx_string e_logic_node_type_name(std::int32_t type)
{
    // Checked before the cast, so an integer from outside never becomes an enum value without a
    // name.
    if (type < 0 || type > static_cast<std::int32_t>(e_logic_node_type::rope))
        return {};
    return logic_node_type_name(static_cast<e_logic_node_type>(type));
}

std::uint32_t e_logic_node_type_colour(std::int32_t type, const logic_node_palette& palette)
{
    if (type < 0 || type >= static_cast<std::int32_t>(palette.size()))
        return 0xFF000000u;
    return palette[static_cast<std::size_t>(type)];
}

vx_string component_port_info_lines(const c_component_slot_lists& lists,
                                    const vehicle_game_settings& settings)
{
    std::string out;
    for (c_vehicle_logic_slot* port : lists.logic)
    {
        if (port->node == nullptr)
            continue;
        // At most one of the four casts applies to a port; a logic port of another kind gives no
        // line, even with a node.
        if (const auto* in = port->as_input_bool())
            append_line(out, *port->node, info_bool_text(in->value));
        else if (const auto* out_bool = port->as_output_bool())
            append_line(out, *port->node, info_bool_text(out_bool->value));
        else if (const auto* in_f32 = port->as_input_f32())
            append_line(out, *port->node, info_number("%f", in_f32->value));
        else if (const auto* out_f32 = port->as_output_f32())
            append_line(out, *port->node, info_number("%f", out_f32->value));
    }
    for (const c_vehicle_fluid_slot* port : lists.fluid)
    {
        if (port->node == nullptr)
            continue;
        // Without a network there are no contents to read below, so the line shows "-" as its
        // value.
        if (port->network == nullptr)
        {
            append_line(out, *port->node, "-");
            continue;
        }
        // A transfer of 0.05 and a total volume of 2 print as "30.0L/s / 20L".
        std::string value = info_number("%.1fL/s", static_cast<double>(port->transferred) * 60.0 * 10.0);
        value.append(info_number(" / %.0fL", static_cast<double>(port->network->contents.vol_total) * 10.0));
        append_line(out, *port->node, value);
    }
    for (const c_vehicle_torque_slot* port : lists.torque)
    {
        if (port->node != nullptr)
            append_line(out, *port->node, info_number("%f", port->flow));
    }
    for (const c_vehicle_electric_slot* port : lists.electric)
    {
        if (port->node != nullptr)
            append_line(out, *port->node, info_number("%f", port->supply_factor(settings, false)));
    }
    for (const c_vehicle_rope_slot* port : lists.rope)
    {
        if (port->node != nullptr)
            append_line(out, *port->node, info_bool_text(port->editor_connected != 0));
    }
    return vx_string(std::string_view(out));
}
