/*
 * Gives blocks their shared machinery: pin registration, the base record and the editor label.
 * Registering a pin ties it to its block and fixes its index, so a block's pins have to be
 * registered in their final order. A label is built by asking the block for its display lines,
 * joining them into one marked-up text and storing that beside the title with the fixed settings
 * for each.
 */
#include "vehicle/microcontroller/graph/c_microprocessor_component_base.h"

#include "engine/core/text_util.h"

vx_string format_label_detail(const vx_ring_array<microprocessor_property_line>& lines)
{
    vx_string text;
    bool first = true;
    for (const microprocessor_property_line& line : lines)
    {
        if (!first)
        {
            text.append(vx_string("\n"));
        }
        first = false;
        text.append(vx_string("<0>"));
        text.append(to_lower(line.name));
        text.append(vx_string(": <1>"));
        text.append(to_lower(line.value));
    }
    return text;
}

void c_microprocessor_component_base::serialise(const vx_serialise_context& context, vx_archive& archive,
                                                vx_xml_node* node)
{
    // Passes without the configuration flag neither read nor write anything here, so id and
    // position keep their values.
    if (!context.test_flag(serialise_flag_configuration))
    {
        return;
    }
    archive.serialise_u32(node, "id", id, 0);
    archive.serialise_vec2(node, "pos", pos, {});
}

void c_microprocessor_component_base::add_display_number(vx_ring_array<microprocessor_property_line>& lines,
                                                         const vx_string& name, float value)
{
    lines.push_back({name, vx_string::construct_float(value, "%.2f")});
}

void c_microprocessor_component_base::build_label(const vx_string& title)
{
    vx_ring_array<microprocessor_property_line> lines;
    collect_display_properties(lines);
    // A label that already exists is refilled in place, so this can be called again whenever the
    // properties change.
    if (!label)
    {
        label = vx_make_owned<microprocessor_component_label>();
    }
    label->title = title;
    label->title_settings = microprocessor_label_title_settings;
    label->detail = format_label_detail(lines);
    label->detail_settings = microprocessor_label_detail_settings;
}

void c_microprocessor_component_base::release_label(vx_resource_manager* resources)
{
    // The label holds no geometry on the server; the editor's meshes go back through the manager.
    (void)resources;
    label.destroy();
}

void c_microprocessor_component_base::register_input(c_microprocessor_logic_node_input& pin)
{
    pin.owner = this;
    // The index is taken before the append, so the first pin gets 0 and the index matches its
    // place in the list.
    pin.index = static_cast<std::int32_t>(inputs.size());
    inputs.push_back(&pin);
}

void c_microprocessor_component_base::register_output(c_microprocessor_logic_node_output& pin)
{
    pin.owner = this;
    pin.index = static_cast<std::int32_t>(outputs.size());
    outputs.push_back(&pin);
}
