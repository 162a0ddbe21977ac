/*
 * Stores the wires of a vehicle and turns each into a connection between two logic ports.
 * `wire_logic_node_link` asks the lookup for the component at each end, `find_logic_port_at` picks
 * the port there by node number or by position, and the first port is then connected to the
 * second. The ports are found anew on each wiring and are not part of the stored record.
 */
#include "vehicle/components/c_vehicle_logic_node_link.h"

#include "definitions/c_component_definition.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

void c_vehicle_logic_node_link::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_vec3i(element, "voxel_pos_0", voxel_pos_0, {});
    archive.serialise_vec3i(element, "voxel_pos_1", voxel_pos_1, {});
    // The positions are read before this test. If the type's four bytes are missing the link
    // becomes on/off, and `node_0` and `node_1` keep the values they had.
    if (archive.is_binary() && !archive.is_writing())
    {
        vx_binary_stream* stream = archive.get_stream();
        if (stream == nullptr || stream->bytes_left() < 4)
        {
            type = e_logic_node_type::on_off;
            return;
        }
    }
    if (archive.is_xml())
    {
        archive.serialise_enum(element, "type", type, e_logic_node_type::on_off);
        archive.serialise_u32(element, "node_0", node_0, 0);
        archive.serialise_u32(element, "node_1", node_1, 0);
        return;
    }
    // The binary record keeps its fixed 28 bytes: node numbers up to 255 ride in the type's upper
    // bytes (bits 16-23 end 0, 24-31 end 1), so a link without them is written as it always was.
    std::uint32_t packed = 0;
    if (archive.is_writing())
    {
        // A number above 255 does not fit its byte and is written as 0, which makes the reader
        // find that end by position. Cutting it to eight bits would name a different node: 300
        // would become 44.
        const auto byte_of = [](std::uint32_t number) { return number <= 0xffu ? number : 0u; };
        // With type value 1, `node_0` 2 and `node_1` 3 the result is 0x03020001.
        packed =
            (static_cast<std::uint32_t>(type) & 0xffffu) | (byte_of(node_0) << 16) | (byte_of(node_1) << 24);
    }
    archive.get_stream()->serialise_value(packed);
    if (!archive.is_writing())
    {
        type = static_cast<e_logic_node_type>(packed & 0xffffu);
        node_0 = (packed >> 16) & 0xffu;
        node_1 = (packed >> 24) & 0xffu;
    }
}

// A type not listed, such as rope, is refused, and `wire_logic_node_link` then leaves both ports
// null.
bool is_signal_link_type(e_logic_node_type type)
{
    switch (type)
    {
    case e_logic_node_type::on_off:
    case e_logic_node_type::number:
    case e_logic_node_type::composite:
    case e_logic_node_type::video:
    case e_logic_node_type::audio:
        return true;
    default:
        return false;
    }
}

namespace
{

// The port bound to the definition's node of that number (from 1) and type, or null.
c_vehicle_logic_slot* find_logic_port_numbered(c_scene_vehicle_component_dynamic_base& dynamic,
                                               const c_component_definition* definition,
                                               e_logic_node_type type, std::uint32_t node_number)
{
    // `node_number` must be at least 1, because 1 is subtracted below; `find_logic_port_at`
    // handles 0 itself.
    if (definition == nullptr || node_number > definition->logic_nodes.size())
    {
        return nullptr;
    }
    const c_definition_logic_node* node = &definition->logic_nodes.at(node_number - 1);
    if (node->type != type)
    {
        return nullptr;
    }
    const std::uint32_t count = dynamic.get_logic_slot_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_vehicle_logic_slot* port = dynamic.get_logic_slot(i);
        // Compares addresses, so the port has to be bound to the node object in this definition's
        // list, not to an equal copy.
        if (port != nullptr && port->node == node)
        {
            return port;
        }
    }
    return nullptr;
}

} // namespace

c_vehicle_logic_slot* find_logic_port_at(c_scene_vehicle_component_base& component, const vx_vec3i& voxel,
                                         e_logic_node_type type, e_logic_node_mode mode,
                                         std::uint32_t node_number)
{
    c_scene_vehicle_component_dynamic_base* dynamic = component.as_dynamic_base();
    if (dynamic == nullptr)
    {
        return nullptr;
    }
    if (node_number != 0)
    {
        return find_logic_port_numbered(*dynamic, component.definition, type, node_number);
    }
    const vx_vec3i d = voxel - component.voxel_position;
    // The dot product with a column of the orientation gives the offset along that component axis,
    // which undoes the rotation. If column 0 is (0, 0, 1), an offset of (0, 0, 1) in the vehicle
    // becomes (1, 0, 0) in the component.
    const auto along = [&](int axis)
    {
        const vx_vec3i c = component.orientation.column(axis);
        return c.x * d.x + c.y * d.y + c.z * d.z;
    };
    const vx_vec3i local{along(0), along(1), along(2)};
    const bool want_input = mode == e_logic_node_mode::input;
    c_vehicle_logic_slot* other_mode = nullptr;
    const std::uint32_t count = dynamic->get_logic_slot_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_vehicle_logic_slot* port = dynamic->get_logic_slot(i);
        if (port == nullptr || port->node == nullptr || port->node->type != type ||
            !(port->node->position == local))
        {
            continue;
        }
        if (port->node->is_input() == want_input)
        {
            return port;
        }
        // Remembers only the first port of the other mode and keeps searching, since a later port
        // may still match the wanted mode.
        if (other_mode == nullptr)
        {
            other_mode = port;
        }
    }
    return other_mode;
}

bool wire_logic_node_link(c_vehicle_logic_node_link& link, vehicle_logic_link_lookup& lookup)
{
    // Cleared before any early return, so a link that can no longer be wired does not keep ports
    // from an earlier wiring.
    link.port_0 = nullptr;
    link.port_1 = nullptr;
    if (!lookup.may_join(link.voxel_pos_0, link.voxel_pos_1) || !is_signal_link_type(link.type))
    {
        return false;
    }
    if (c_scene_vehicle_component_base* component = lookup.component_at(link.voxel_pos_0))
    {
        link.port_0 = find_logic_port_at(*component, link.voxel_pos_0, link.type, e_logic_node_mode::output,
                                         link.node_0);
    }
    if (c_scene_vehicle_component_base* component = lookup.component_at(link.voxel_pos_1))
    {
        link.port_1 = find_logic_port_at(*component, link.voxel_pos_1, link.type, e_logic_node_mode::input,
                                         link.node_1);
    }
    // A port found at just one end stays in the link, though nothing is connected.
    if (link.port_0 == nullptr || link.port_1 == nullptr)
    {
        return false;
    }
    link.port_0->connect(link.port_1);
    return true;
}

float c_vehicle_logic_node_link::line_width(e_logic_node_type link_type, bool highlighted)
{
    if (link_type == e_logic_node_type::rope)
        return highlighted ? 4.0f : 3.0f;
    return highlighted ? 1.0f : 0.4f;
}
