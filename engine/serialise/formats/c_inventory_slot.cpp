#include "engine/serialise/formats/c_inventory_slot.h"

namespace
{
constexpr vx_color white{255, 255, 255, 255};
}

void c_inventory_slot::serialise(vx_archive& archive, vx_xml_node* node)
{
    if (archive.is_binary())
    {
        serialise_binary(*archive.get_stream());
        return;
    }
    archive.serialise_s32(node, "item", item, 0);
    archive.serialise_float(node, "oxygen", oxygen, 0.0f);
    archive.serialise_s32(node, "uses", uses, 0);
    archive.serialise_bool(node, "is_active", is_active, false);
    archive.serialise_color(node, "color", color, white);
    archive.serialise_u32(node, "vehicle_inventory_id", vehicle_inventory_id, 0);
    archive.serialise_bool(node, "is_surpressed", is_surpressed, false);
}

void c_inventory_slot::serialise_binary(vx_binary_stream& stream)
{
    // A cut-off slot ends at the first field that does not fit: the fields behind it keep their
    // contents rather than take bytes that belong to an earlier field.
    const bool was_overrun = stream.overrun();
    const auto cut_off = [&] { return !was_overrun && stream.overrun(); };

    const bool item_cut_off = !stream.is_writing() && stream.bytes_left() < sizeof(item);
    stream.serialise_value(item);
    if (item_cut_off)
    {
        item = 0;
    }
    if (cut_off())
    {
        return;
    }
    stream.serialise_value(oxygen);
    if (cut_off())
    {
        return;
    }
    stream.serialise_value(uses);
    if (cut_off())
    {
        return;
    }
    stream.serialise_bool(is_active);
    if (cut_off())
    {
        return;
    }
    stream.serialise_value(color);
    if (cut_off())
    {
        return;
    }
    stream.serialise_value(vehicle_inventory_id);
    if (cut_off())
    {
        return;
    }
    stream.serialise_bool(is_surpressed);
}

void serialise_child_character_item(vx_archive& archive, const vx_serialise_context& /*context*/,
                                    vx_xml_node* parent, const char* name, c_inventory_slot& slot)
{
    archive.serialise_child(parent, name, slot);
}

void serialise_child_item_data(vx_archive& archive, vx_xml_node* parent, c_inventory_slot& slot)
{
    archive.serialise_child(parent, "item_data", slot);
}
