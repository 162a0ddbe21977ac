/*
 * Places a short working segment in front of the tool every tick and publishes it through a shared
 * record, with a flag telling whether the tool wants to act. The tick settles power and damage
 * first, makes the record on its first run, refreshes the segment and only then decides on
 * activity, so the segment stays current while the tool is off. Binding takes the port nodes from
 * the definition, and registration puts the same slots on the lists. Nothing here performs the
 * repair or the interaction itself.
 */
#include "vehicle/components/c_scene_vehicle_component_tool.h"

#include "definitions/c_component_definition.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/c_vehicle_tick_lists.h"
#include "vehicle/components/component_error_icon.h"
#include "vehicle/components/vehicle_world_layers.h"

#include <cmath>

c_scene_vehicle_component_tool::c_scene_vehicle_component_tool()
{
    keeps_record_keys = false;
}

c_scene_vehicle_component_tool::~c_scene_vehicle_component_tool()
{
    record.reset();
}

e_vehicle_component_type c_scene_vehicle_component_tool::get_type() const
{
    return e_vehicle_component_type::tool;
}

std::int32_t c_scene_vehicle_component_tool::tool_kind() const
{
    // Without a definition this gives 0, the same value as the repair kind.
    return definition != nullptr ? definition->tool_type : 0;
}

void c_scene_vehicle_component_tool::bind_ports()
{
    // Leaves the nodes as they were when there is no definition to look them up in.
    if (definition == nullptr)
        return;
    using mode = e_logic_node_mode;
    using type = e_logic_node_type;
    input_on_off.node = definition->find_logic_node_by_index(0, mode::input, type::on_off);
    output_f32.node = definition->find_logic_node_by_index(0, mode::output, type::number);
    electric.node = definition->find_logic_node_by_index(0, mode::input, type::electric);
}

void c_scene_vehicle_component_tool::register_ports()
{
    // Cleared first, so registering again does not list a slot twice.
    slot_lists.clear();
    slot_lists.logic.push_back(&input_on_off);
    slot_lists.logic.push_back(&output_f32);
    electric.owner = this;
    electric.is_source = false;
    slot_lists.electric.push_back(&electric);
}

void c_scene_vehicle_component_tool::register_in_vehicle(c_vehicle_tick_lists& lists)
{
    lists.add_simulate(this);
}

void c_scene_vehicle_component_tool::on_connection_changed(const vx_vec3i& node_position,
                                                           std::int32_t node_type, std::int32_t flags)
{
    component_count_electric_link(*this, electric, node_position, node_type, flags);
    component_mark_logic_links(*this, {&input_on_off}, node_position, node_type, flags);
}

vx_string c_scene_vehicle_component_tool::error_lines() const
{
    return component_error_lines()
        .add(component_port_unwired(electric), "Electric not connected")
        .add(component_port_unwired(input_on_off), "Missing On/Off")
        .text();
}

bool c_scene_vehicle_component_tool::has_error() const
{
    // Built from the tooltip text itself, so the error state and the lines shown cannot disagree.
    return !error_lines().is_empty();
}

void c_scene_vehicle_component_tool::serialise(std::uint32_t flags, vx_archive& archive, vx_xml_node* element)
{
    c_scene_vehicle_component_extended_base::serialise(flags, archive, element);
    // Bit 4 selects the run-time state; without it only the base's part is handled.
    if ((flags & 4u) == 0)
        return;
    archive.serialise_child(element, "input_on_off",
                            [&](vx_xml_node* child) { input_on_off.serialise(flags, archive, child); });
    // The key says input although the slot is the output. Renaming it would lose the value in
    // records already written.
    archive.serialise_child(element, "input_float",
                            [&](vx_xml_node* child) { output_f32.serialise(flags, archive, child); });
    archive.serialise_child(
        element, "input_electric", [&](vx_xml_node* child) { electric.serialise(archive, child); }, false);
}

vx_string c_scene_vehicle_component_tool::format_value(float, std::int32_t detail,
                                                       const vehicle_game_settings& settings) const
{
    // A custom name is shown at any detail and without info lines. Unnamed tools show nothing
    // below detail 2.
    if (!custom_name.is_empty())
        return get_display_name_copy();
    if (detail < 2)
        return vx_string();
    vx_string text = get_display_name_copy();
    text.append(get_info_lines(settings));
    return text;
}

vx_vec3d c_scene_vehicle_component_tool::working_direction(const c_vehicle_tick_context& context) const
{
    // Only the y entry of the mirror scale matters, since column 1 is where the local y axis ends
    // up. With axis (0, 1, 0) and a y scale of -1 the tool points along (0, -1, 0).
    const vx_vec3i scale = definition != nullptr ? definition->get_mirror_scale() : vx_vec3i{1, 1, 1};
    const vx_vec3i axis = orientation.column(1);
    vx_vec3d d(axis.x * scale.y, axis.y * scale.y, axis.z * scale.y);
    // Without a body object the direction stays in vehicle space.
    if (context.body_object != nullptr)
        d = context.body_object->get_transform().transform_direction(d);
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negated comparison so that NaN is caught too. The fixed x axis keeps the result
    // a unit vector instead of dividing by zero.
    if (!(length > 0.0) || !std::isfinite(length))
        return {1.0, 0.0, 0.0};
    return {d.x / length, d.y / length, d.z / length};
}

void c_scene_vehicle_component_tool::simulate_tick(c_vehicle_tick_context& context)
{
    // 1. Switched on, undamaged and powered.
    bool on = input_on_off.value && damage == 0;
    // With infinite batteries the supply is not asked for, so an unpowered tool still works.
    if (!context.settings.infinite_batteries && electric.supply_factor(context.settings, false) == 0.0f)
        on = false;
    // 2. The record, once.
    if (!record)
    {
        // The record is shared with the world's list and is added only in this block. Action, ids
        // and voxel are filled in once here; later ticks change just the segment and `wanted`.
        record = vx_make_shared<c_vehicle_tool_record>();
        record->action = tool_kind();
        record->own_vehicle_id = context.vehicle_id;
        record->own_body_id = context.owner_id;
        record->own_voxel = voxel_position;
        if (context.world_layers != nullptr)
            context.world_layers->add_tool_record(record);
    }
    // 3-4. The segment in front of the local y axis.
    const vx_vec3d d = working_direction(context);
    const vx_vec3d origin = tick_context_world_position(context, voxel_position);
    // The segment covers 0.25 to 1.0 from the voxel's position: the end adds 0.75 to a start that
    // is already 0.25 out.
    segment_start = {origin.x + d.x * 0.25, origin.y + d.y * 0.25, origin.z + d.z * 0.25};
    segment_end = {segment_start.x + d.x * 0.75, segment_start.y + d.y * 0.75, segment_start.z + d.z * 0.75};
    record->start = segment_start;
    record->end = segment_end;
    // 5-7. Activity.
    if (!on)
    {
        // Returning here leaves the cooldown as it is, so switching a resting repair tool off
        // pauses its rest rather than ending it.
        record->wanted = false;
        return;
    }
    // Drawn on resting ticks as well, since this comes before the cooldown test.
    static_cast<void>(electric.draw_power(context.settings, working_draw));
    if (tool_cooldown > 0)
    {
        --tool_cooldown;
        record->wanted = false;
        return;
    }
    record->wanted = true;
    // After an active tick the repair tool counts 60 down to 0 over the next 60 ticks and is
    // active again on the 61st. Other kinds get 0 and so never enter the branch above.
    tool_cooldown = tool_kind() == static_cast<std::int32_t>(e_tool_type::repair) ? repair_cooldown : 0;
}
