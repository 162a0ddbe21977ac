/*
 * Keeps a sign's face and glow colours, saves and loads them, and runs its on/off and power state.
 * The ports are looked up in the definition by bind_ports and listed by register_ports; serialise
 * later stores the same two slots as run-time state. On a tick, step derives value_bool from the
 * input and the damage, then draws power. The glow geometry is separate: build_sign_overlay
 * depends on nothing but the colours passed in, and overlay_emission gives the brightness to draw
 * it with.
 */
#include "vehicle/components/c_scene_vehicle_component_sign.h"

#include "definitions/c_component_definition.h"
#include "engine/serialise/vx_serialise_context.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/component_slot_forms.h"

#include <cstdio>
#include <string>

namespace
{

constexpr vx_color sign_white{255, 255, 255, 255};

// 31 stays 31, 32 becomes 0 and 255 becomes 223. Without the test, a channel below 32 would wrap
// round to a value near 255.
std::uint8_t sign_glow_channel(std::uint8_t value)
{
    return value >= 32 ? static_cast<std::uint8_t>(value - 32) : value;
}

// Reads "<prefix>0".."<prefix>80" colour elements, absent ones white; then a non-empty list.
void sign_read_colours_xml(vx_archive& archive, vx_xml_node* element, const char* prefix,
                           const char* list_key, sign_colours& colours)
{
    // Room for the two-letter prefixes used here, two digits and the terminator; snprintf would
    // cut a longer prefix rather than overrun.
    char name[16] = {};
    for (std::size_t c = 0; c < colours.size(); ++c)
    {
        std::snprintf(name, sizeof(name), "%s%zu", prefix, c);
        archive.serialise_color(element, name, colours[c], sign_white);
    }
    // The list is read after the single elements, so whatever it sets replaces their colours; an
    // empty list leaves them as read.
    vx_string text;
    archive.serialise_string(element, list_key, text, "");
    if (!text.view().empty())
        sign_colour_list_read(text.view(), colours);
}

void sign_write_colours_xml(vx_archive& archive, vx_xml_node* element, const char* list_key,
                            const sign_colours& colours)
{
    vx_string text(std::string_view(sign_colour_list_write(colours)));
    archive.serialise_string(element, list_key, text, "");
}

} // namespace

sign_overlay build_sign_overlay(const sign_colours& glow_colours)
{
    sign_overlay overlay;
    overlay.indices.reserve(sign_cell_count * 6);
    overlay.vertices.reserve(sign_cell_count * 4);
    // The highest index is 4 * 80 + 3 = 323, well inside 16 bits. Cell 1 has a = 4 and gives 5, 4,
    // 7, 7, 6, 5.
    for (std::uint16_t q = 0; q < sign_cell_count; ++q)
    {
        const auto a = static_cast<std::uint16_t>(4 * q);
        for (const int k : {1, 0, 3, 3, 2, 1})
            overlay.indices.push_back(static_cast<std::uint16_t>(a + k));
    }
    for (std::size_t c = 0; c < sign_cell_count; ++c)
    {
        // Cell 10 lands at x = 1, z = 1. The corners below go round the cell in the order the
        // index pattern above expects, so the two must change together.
        const float x = static_cast<float>(c % 9);
        const float z = static_cast<float>(c / 9);
        const vx_color& glow = glow_colours[c];
        const float corners[4][2] = {{x, z}, {x, z + 1.0f}, {x + 1.0f, z + 1.0f}, {x + 1.0f, z}};
        for (const auto& corner : corners)
        {
            sign_overlay_vertex vertex{};
            // Nine cells of 1/36 span 0.25, so the grid runs from -0.125 to 0.125 and is centred
            // on the origin.
            vertex.position[0] = corner[0] / 36.0f - 0.125f;
            vertex.position[1] = 0.125f;
            vertex.position[2] = corner[1] / 36.0f - 0.125f;
            vertex.colour[0] = sign_glow_channel(glow.r);
            vertex.colour[1] = sign_glow_channel(glow.g);
            vertex.colour[2] = sign_glow_channel(glow.b);
            vertex.colour[3] = glow.a;
            vertex.normal[1] = 1.0f;
            overlay.vertices.push_back(vertex);
        }
    }
    return overlay;
}

c_scene_vehicle_component_sign::c_scene_vehicle_component_sign()
{
    keeps_record_keys = false;
    // A row has nine cells, an odd number, so the parity of c equals that of x + z and the result
    // is a checkerboard: cells 0 and 10 are white, 1 and 9 dark.
    for (std::size_t c = 0; c < face_colours.size(); ++c)
        face_colours[c] = c % 2 == 0 ? sign_white : vx_color{20, 20, 20, 255};
}

c_scene_vehicle_component_sign::~c_scene_vehicle_component_sign() = default;

e_vehicle_component_type c_scene_vehicle_component_sign::get_type() const
{
    return e_vehicle_component_type::sign;
}

// Without a definition every flag reads as unset, so serialise then treats the sign as one with
// glow colours.
bool c_scene_vehicle_component_sign::has_definition_flag(std::uint32_t flag) const
{
    return definition != nullptr && (definition->flags & flag) != 0;
}

void c_scene_vehicle_component_sign::bind_ports()
{
    const auto find = [this](e_logic_node_type type)
    {
        return definition != nullptr ? definition->find_logic_node_by_index(0, e_logic_node_mode::input, type)
                                     : nullptr;
    };
    input_on_off.node = find(e_logic_node_type::on_off);
    input_electric.node = find(e_logic_node_type::electric);
}

void c_scene_vehicle_component_sign::register_ports()
{
    // Clearing first keeps a repeated call from listing a port twice. The lists hold the addresses
    // of this object's members.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_on_off);
    input_electric.owner = this;
    input_electric.emp = 0;
    input_electric.is_source = false;
    slot_lists.electric.push_back(&input_electric);
}

void c_scene_vehicle_component_sign::on_connection_changed(const vx_vec3i& node_position,
                                                           std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, input_electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

// Uses the same two port tests as error_lines; a new error has to be added to both.
bool c_scene_vehicle_component_sign::has_error() const
{
    return component_port_unwired(input_electric) || component_port_unwired(input_on_off);
}

vx_string c_scene_vehicle_component_sign::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(input_electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .text();
}

void c_scene_vehicle_component_sign::reset_runtime()
{
    value_bool = false;
}

void c_scene_vehicle_component_sign::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_sign::simulate_tick(c_vehicle_tick_context& context)
{
    step(context.settings);
}

void c_scene_vehicle_component_sign::step(const vehicle_game_settings& settings)
{
    // Damage overrides the input, and a damaged sign draws no power. The result of draw_power is
    // dropped, so value_bool stays true even when the supply falls short; the shortage shows in
    // overlay_emission instead.
    value_bool = input_on_off.value;
    if (damage != 0)
        value_bool = false;
    else if (value_bool)
        static_cast<void>(input_electric.draw_power(settings, power_draw));
}

float c_scene_vehicle_component_sign::overlay_emission(bool preview,
                                                       const vehicle_game_settings& settings) const
{
    // A supply of 0.5 gives 1.5, a preview 3. Neither value_bool nor damage enters here, so the
    // result alone does not tell whether the sign is on.
    return 3.0f * (preview ? 1.0f : input_electric.supply_factor(settings, false));
}

vx_string c_scene_vehicle_component_sign::format_value(float /*argument*/, std::int32_t detail,
                                                       const vehicle_game_settings& settings) const
{
    if (has_custom_name())
        return get_display_name_copy();
    // A sign without a custom name gives nothing at detail 1 and its name with the info lines at
    // detail 2.
    if (detail < 2)
        return {};
    vx_string text = get_display_name_copy();
    text.append(get_info_lines(settings));
    return text;
}

void c_scene_vehicle_component_sign::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Decides the record's layout as well as its content, so the definition must be the same, and
    // already set, on writing and on reading.
    const bool glow = !has_definition_flag(sign_flag_no_glow);
    if ((flags & 1u) != 0)
    {
        if (archive.is_binary())
        {
            // Face and glow alternate per cell, so 81 cells take 648 bytes with glow and 324
            // without. The loop stops on an overrun, and cells not reached keep their earlier
            // colours.
            for (std::size_t c = 0; c < sign_cell_count && !archive.overrun(); ++c)
            {
                archive.serialise_color(element, "cc", face_colours[c], sign_white);
                if (glow)
                    archive.serialise_color(element, "ca", glow_colours[c], sign_white);
            }
        }
        else if (archive.is_writing())
        {
            sign_write_colours_xml(archive, element, "gc", face_colours);
            if (glow)
                sign_write_colours_xml(archive, element, "gca", glow_colours);
        }
        else
        {
            sign_read_colours_xml(archive, element, "cc", "gc", face_colours);
            if (glow)
                sign_read_colours_xml(archive, element, "ca", "gca", glow_colours);
        }
    }
    if ((flags & 4u) == 0 || !glow)
        return;
    const vx_serialise_context context(nullptr, nullptr, flags);
    serialise_child_logic_slot(archive, context, element, "input_on_off", input_on_off);
    serialise_child_electric_slot(archive, element, "input_electric", input_electric);
    archive.serialise_bool(element, "value_bool", value_bool, false);
}
