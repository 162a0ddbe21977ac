/*
 * Holds lists of port and coupling pointers for a component and runs lookups, resets, counters and
 * serialisation over them. Reading a configuration record registers the ports first, because each
 * logic slot record is read into a port already in the logic list. Setting a definition replaces
 * the couplings, which point back into that definition. Compartment lookup does not use the lists:
 * it turns a definition offset into a voxel cell and looks that cell up in a map supplied by the
 * caller.
 */
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/component_info_text.h"
#include "vehicle/components/component_record.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <algorithm>
#include <cstdint>

c_scene_vehicle_component_extended_base::~c_scene_vehicle_component_extended_base() = default;

std::uint32_t c_scene_vehicle_component_extended_base::get_logic_slot_count() const
{
    return slot_lists.logic.size();
}

c_vehicle_logic_slot* c_scene_vehicle_component_extended_base::get_logic_slot(std::uint32_t index)
{
    return slot_list_entry(slot_lists.logic, index);
}

std::uint32_t c_scene_vehicle_component_extended_base::get_fluid_slot_count() const
{
    return slot_lists.fluid.size();
}

c_vehicle_fluid_slot* c_scene_vehicle_component_extended_base::get_fluid_slot(std::uint32_t index)
{
    return slot_list_entry(slot_lists.fluid, index);
}

std::uint32_t c_scene_vehicle_component_extended_base::get_torque_slot_count() const
{
    return slot_lists.torque.size();
}

c_vehicle_torque_slot* c_scene_vehicle_component_extended_base::get_torque_slot(std::uint32_t index)
{
    return slot_list_entry(slot_lists.torque, index);
}

std::uint32_t c_scene_vehicle_component_extended_base::get_electric_slot_count() const
{
    return slot_lists.electric.size();
}

c_vehicle_electric_slot* c_scene_vehicle_component_extended_base::get_electric_slot(std::uint32_t index)
{
    return slot_list_entry(slot_lists.electric, index);
}

std::uint32_t c_scene_vehicle_component_extended_base::get_rope_slot_count() const
{
    return slot_lists.rope.size();
}

c_vehicle_rope_slot* c_scene_vehicle_component_extended_base::get_rope_slot(std::uint32_t index)
{
    return slot_list_entry(slot_lists.rope, index);
}

std::uint32_t c_scene_vehicle_component_extended_base::get_sail_slot_count() const
{
    return slot_lists.sail.size();
}

c_vehicle_sail_slot* c_scene_vehicle_component_extended_base::get_sail_slot(std::uint32_t index)
{
    return slot_list_entry(slot_lists.sail, index);
}

std::uint32_t c_scene_vehicle_component_extended_base::get_coupling_count() const
{
    return couplings.size();
}

vehicle_component_coupling* c_scene_vehicle_component_extended_base::get_coupling(std::uint32_t index)
{
    return slot_list_entry(couplings, index);
}

c_vehicle_compartment*
c_scene_vehicle_component_extended_base::find_compartment(const vehicle_compartment_voxel_map& map,
                                                          const vehicle_compartment_list& list,
                                                          const vx_vec3i& offset) const
{
    // Receives the map index, which this form of the lookup does not hand on.
    std::uint32_t index = 0;
    return find_compartment_entry(map, list, offset, index);
}

c_vehicle_compartment* c_scene_vehicle_component_extended_base::find_compartment_entry(
    const vehicle_compartment_voxel_map& map, const vehicle_compartment_list& list, const vx_vec3i& offset,
    std::uint32_t& index) const
{
    // The mirror flags refer to the definition's own axes, so the flips must come before the turn.
    // After a quarter turn, flipping x would negate a different definition axis. With flags 5,
    // offset (1, 2, 3) becomes (-1, 2, -3).
    vx_vec3i o = offset;
    const std::uint8_t mirror = definition != nullptr ? definition->mirror_flags : 0;
    if ((mirror & 1u) != 0)
    {
        o.x = -o.x;
    }
    if ((mirror & 2u) != 0)
    {
        o.y = -o.y;
    }
    if ((mirror & 4u) != 0)
    {
        o.z = -o.z;
    }
    // Widened so that a hostile offset cannot overflow; cells outside the tree find nothing.
    std::int64_t target[3];
    for (int row = 0; row < 3; ++row)
    {
        // Row by row product of the orientation and the offset. Rows (0, -1, 0), (1, 0, 0), (0, 0,
        // 1) turn (1, 2, 3) into (-2, 1, 3).
        target[row] = static_cast<std::int64_t>(o.x) * orientation.at(row, 0) +
                      static_cast<std::int64_t>(o.y) * orientation.at(row, 1) +
                      static_cast<std::int64_t>(o.z) * orientation.at(row, 2);
    }
    const std::int64_t x = voxel_position.x + target[0];
    const std::int64_t y = voxel_position.y + target[1];
    const std::int64_t z = voxel_position.z + target[2];
    constexpr std::int64_t extent = vehicle_compartment_voxel_map::half_extent;
    // The range is half open: -extent is accepted and extent is not. The test has to come before
    // the narrowing casts below, which could otherwise wrap a distant cell onto a near one.
    if (x < -extent || x >= extent || y < -extent || y >= extent || z < -extent || z >= extent)
    {
        return nullptr;
    }
    const std::int32_t* found = map.find(
        vx_vec3i{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)});
    // A negative entry counts as no compartment. It is ruled out before the unsigned cast, which
    // would turn -1 into 4294967295.
    if (found == nullptr || *found < 0)
    {
        return nullptr;
    }
    // Written before the list is checked, so a null result can still come with a changed index: a
    // map entry of 7 with a list of 5 gives index 7 and null.
    index = static_cast<std::uint32_t>(*found);
    return index < list.size() ? list.at(index) : nullptr;
}

// The fuller of the two resets: unlike clear_port_values it also resets and disconnects the logic
// ports and drops the torque ports' partner, factor, ratio and network mass. Neither of them
// touches the electric ports' emp counters.
void c_scene_vehicle_component_extended_base::reset_ports()
{
    for (c_vehicle_logic_slot* port : slot_lists.logic)
    {
        port->reset_value();
        port->disconnect_all();
    }
    for (c_vehicle_fluid_slot* port : slot_lists.fluid)
    {
        port->network = nullptr;
        // Demand starts at 1 here, whereas clear_port_values leaves it at 0.
        port->demand = 1.0f;
        port->flow = 0.0f;
    }
    for (c_vehicle_torque_slot* port : slot_lists.torque)
    {
        port->network = nullptr;
        port->mass = 0.0f;
        port->demand = 0.0f;
        port->flow = 0.0f;
        port->network_mass = 0.0f;
        port->partner = nullptr;
        port->factor = 1.0f;
        port->ratio = 1.0f;
    }
    clear_link_networks();
}

// Logic values and connections are kept, and so are the torque ports' partner, factor, ratio and
// network mass. Code that needs those back at their starting values has to call reset_ports
// instead.
void c_scene_vehicle_component_extended_base::clear_port_values()
{
    for (c_vehicle_fluid_slot* port : slot_lists.fluid)
    {
        port->network = nullptr;
        port->demand = 0.0f;
        port->flow = 0.0f;
    }
    for (c_vehicle_torque_slot* port : slot_lists.torque)
    {
        port->network = nullptr;
        port->mass = 0.0f;
        port->demand = 0.0f;
        port->flow = 0.0f;
    }
    clear_link_networks();
}

// Shared last step of reset_ports and clear_port_values, for the port kinds where both drop just
// the network pointer.
void c_scene_vehicle_component_extended_base::clear_link_networks()
{
    for (c_vehicle_electric_slot* port : slot_lists.electric)
    {
        port->network = nullptr;
    }
    for (c_vehicle_rope_slot* port : slot_lists.rope)
    {
        port->network = nullptr;
    }
    for (c_vehicle_sail_slot* port : slot_lists.sail)
    {
        port->network = nullptr;
    }
}

// Counters of 1 and 3 become 0 and 2 and give true; two calls later both are 0 and the result is
// false.
bool c_scene_vehicle_component_extended_base::decrement_port_counters()
{
    bool still_raised = false;
    for (c_vehicle_electric_slot* port : slot_lists.electric)
    {
        // A counter already at 0 is skipped, so it is never taken below 0.
        if (port->emp > 0)
        {
            --port->emp;
            // Once one port stays above 0 the result remains true, whatever the later ports hold.
            still_raised = still_raised || port->emp > 0;
        }
    }
    return still_raised;
}

void c_scene_vehicle_component_extended_base::add_port_counters(std::int32_t amount)
{
    // Just a raise sets the mark, and it does so even when the component has no electric ports.
    // Without a body the counters below still change.
    if (amount > 0 && body != nullptr)
    {
        body->ports_disturbed = true;
    }
    for (c_vehicle_electric_slot* port : slot_lists.electric)
    {
        // A negative amount lowers the counter no further than 0.
        const std::int64_t emp = static_cast<std::int64_t>(port->emp) + amount;
        // The sum is taken in 64 bits so that it can leave the 32-bit range before being clamped.
        // A counter of 3 with amount -5 gives -2, stored as 0; a raise past 4294967295 stops
        // there.
        port->emp = static_cast<std::uint32_t>(std::clamp<std::int64_t>(emp, 0, UINT32_MAX));
    }
}

void c_scene_vehicle_component_extended_base::serialise(std::uint32_t flags, vx_archive& archive,
                                                        vx_xml_node* element)
{
    serialise_base_record(flags, archive, element);
    // Bit 1 selects the configuration part. The base record above and the kept keys below are
    // handled whatever this bit says.
    if ((flags & 1u) != 0)
    {
        archive.serialise_string(element, "custom_name", custom_name, "");
        // The logic slots are read into existing ports, so the lists must be filled before
        // serialise_logic_slots runs. Both calls are made for reading alone; writing uses the
        // ports as they stand.
        if (!archive.is_writing())
        {
            register_ports();
            build_parts();
        }
        serialise_logic_slots(flags, archive, element);
    }
    // A derived class can clear this flag in its constructor, as the flare launcher does, and then
    // no keys are kept for it.
    if (keeps_record_keys)
    {
        serialise_component_kept_keys(archive, element, kept_record, e_component_record_base::extended);
    }
}

void c_scene_vehicle_component_extended_base::serialise_logic_slots(std::uint32_t flags, vx_archive& archive,
                                                                    vx_xml_node* element)
{
    const std::uint32_t own = slot_lists.logic.size();
    // The presence of a stream chooses the binary form. Without one, the archive must have a
    // document, which is dereferenced below without a test.
    if (vx_binary_stream* stream = archive.get_stream())
    {
        std::uint32_t count = own;
        // Writing stores the component's own count; reading replaces it with the stored one. With
        // two ports, a stored 3 fails the stream before any port is read, while a stored 1 fills
        // the first port and leaves the second as it was.
        stream->serialise_value(count);
        if (!archive.is_writing() && count > own)
        {
            // Checked before any port reads: the ports that are there could be read, but what
            // follows them could not be placed.
            stream->mark_overrun();
            return;
        }
        // The overrun test is repeated for each port, so reading stops as soon as one record runs
        // past the end.
        for (std::uint32_t i = 0; i < count && !stream->overrun(); ++i)
        {
            slot_lists.logic.at(i)->serialise(flags, archive, element);
        }
        return;
    }
    vx_xml_document& document = *archive.get_document();
    if (archive.is_writing())
    {
        vx_xml_node* list = document.append_element(element, "logic_slots");
        for (c_vehicle_logic_slot* port : slot_lists.logic)
        {
            port->serialise(flags, archive, document.append_element(list, "slot"));
        }
        return;
    }
    const vx_xml_node* list = vx_xml_document::first_child(element, "logic_slots");
    vx_xml_node* slot = vx_xml_document::first_child(list, "slot");
    // Slots are matched to ports by position alone, so the order in which register_ports adds
    // logic ports is part of the file format. Surplus slots are ignored, and ports without a slot
    // are left as they were.
    for (std::uint32_t i = 0; i < own && slot != nullptr;
         ++i, slot = vx_xml_document::next_sibling(slot, "slot"))
    {
        slot_lists.logic.at(i)->serialise(flags, archive, slot);
    }
}

void c_scene_vehicle_component_extended_base::set_definition(c_component_definition* new_definition)
{
    // The base call comes first because rebuild_couplings works from the definition member.
    c_scene_vehicle_component_dynamic_base::set_definition(new_definition);
    rebuild_couplings();
}

void c_scene_vehicle_component_extended_base::rebuild_couplings()
{
    // The pointers go before the entries they refer to, so the list never points at destroyed
    // entries.
    couplings.destroy();
    coupling_entries.clear();
    if (definition == nullptr)
    {
        return;
    }
    for (c_definition_coupling& coupling : definition->couplings)
    {
        vehicle_component_coupling& entry = coupling_entries.emplace_back();
        // Borrowed address: the entry is valid only while the definition keeps this coupling in
        // place.
        entry.definition = &coupling;
        couplings.push_back(&entry);
    }
}

void c_scene_vehicle_component_extended_base::bind_ports()
{
    stand_in_ports.build(definition);
    stand_in_ports.bind(definition);
}

void c_scene_vehicle_component_extended_base::register_ports()
{
    // Emptied first so that a repeated call, such as a second read of the record, does not list
    // the same ports twice.
    slot_lists.clear();
    stand_in_ports.build(definition);
    stand_in_ports.register_into(slot_lists, this);
}

vx_string c_scene_vehicle_component_extended_base::get_info_lines(const vehicle_game_settings& settings) const
{
    return component_port_info_lines(slot_lists, settings);
}
