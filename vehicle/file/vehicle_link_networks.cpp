/*
 * Turns electric and rope links into shared network objects by uniting the ports at their two
 * ends, one link after another. link_electric_and_rope_networks finds the bodies through a voxel
 * index, find_port finds the port at each end, and merge decides which network both belong to.
 * What ties the steps together is port->network, which must be null or name a network in the
 * vehicle's present list. Body group numbers have to be set beforehand, since electric links are
 * filtered by them.
 */
#include "vehicle/file/vehicle_link_networks.h"

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/file/c_vehicle_record.h"
#include "vehicle/file/vehicle_voxel_index.h"

namespace
{

// The index of the first body with a component voxel there; 0 when none has one.
std::uint32_t body_index_at(const vehicle_voxel_index& index, const vx_vec3i& voxel)
{
    // Callers can use the result unchecked: even in a vehicle without bodies, component_at tests
    // the 0 against the list's size and returns null.
    const std::uint32_t body = index.body_at(voxel);
    return body == vehicle_voxel_index::none ? 0 : body;
}

std::uint32_t group_of(const c_vehicle_record& vehicle, std::uint32_t body_index)
{
    // Before bodies have been grouped they all count as group 0, and the group test then holds
    // back no electric link.
    return body_index < vehicle.body_group_index.size() ? vehicle.body_group_index.at(body_index) : 0;
}

// The dynamic component at the voxel and the voxel in its own frame.
c_scene_vehicle_component_dynamic_base* component_at(c_vehicle_record& vehicle, std::uint32_t body_index,
                                                     const vx_vec3i& voxel, vx_vec3i& local)
{
    if (body_index >= vehicle.bodies.size())
    {
        return nullptr;
    }
    c_scene_vehicle_component_base* component = vehicle.bodies.at(body_index)->get_component_at_voxel(voxel);
    c_scene_vehicle_component_dynamic_base* dynamic =
        component != nullptr ? component->as_dynamic_base() : nullptr;
    if (dynamic == nullptr)
    {
        return nullptr;
    }
    // The transpose of the orientation takes the offset back into the component's frame. For a
    // component at (10,0,5) with columns (0,0,1), (0,1,0), (-1,0,0), voxel (10,1,7) has offset
    // (0,1,2) and becomes (2,1,0).
    const vx_vec3i d = voxel - dynamic->voxel_position;
    const vx_mat3i& r = dynamic->orientation;
    auto dot = [&](int column)
    {
        const vx_vec3i c = r.column(column);
        return c.x * d.x + c.y * d.y + c.z * d.z;
    };
    local = {dot(0), dot(1), dot(2)};
    return dynamic;
}

template <typename Port, typename Count, typename Item>
Port* find_port(c_vehicle_record& vehicle, std::uint32_t body_index, const vx_vec3i& voxel, Count count,
                Item item)
{
    vx_vec3i local;
    c_scene_vehicle_component_dynamic_base* component = component_at(vehicle, body_index, voxel, local);
    if (component == nullptr)
    {
        return nullptr;
    }
    // count and item are pointers to member functions, so one search serves both kinds of port.
    // Node positions are given in the component's own frame, hence the comparison with local and
    // not with voxel. Null ports and ports without a node are passed over.
    const std::uint32_t n = (component->*count)();
    for (std::uint32_t k = 0; k < n; ++k)
    {
        Port* port = (component->*item)(k);
        if (port != nullptr && port->node != nullptr && port->node->position == local)
        {
            return port;
        }
    }
    return nullptr;
}

// A port belongs to the network its pointer names: membership needs no search of the list.
template <typename Port>
void add_member(c_vehicle_link_network& network, Port* port)
{
    // The port is not taken out of the slots of a network it belonged to before. merge can rely on
    // this because it deletes that network once its members have moved.
    if (port->network != &network)
    {
        network.slots.push_back(port);
        port->network = &network;
    }
}

std::uint32_t index_of(const vx_ring_array<vx_owned_ptr<c_vehicle_link_network>>& list,
                       const c_vehicle_link_network* network)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
    {
        if (list.at(i).get() == network)
        {
            return i;
        }
    }
    return list.size();
}

// The ports' networks are the only ones that can hold them; the one earlier in the list survives
// and takes the other's members, which is deleted and removed keeping the order of the rest.
template <typename Port>
void merge(vx_ring_array<vx_owned_ptr<c_vehicle_link_network>>& list, Port* first, Port* second)
{
    c_vehicle_link_network* a = first->network;
    c_vehicle_link_network* b = second->network;
    if (a == nullptr && b == nullptr)
    {
        // Neither port has a network yet: the new one goes to the end of the list, so earlier
        // networks keep their index.
        list.push_back(vx_make_owned<c_vehicle_link_network>());
        add_member(*list.back(), first);
        add_member(*list.back(), second);
        return;
    }
    // This also covers a further link between two ports of one network, where both add_member
    // calls change nothing.
    if (a == nullptr || b == nullptr || a == b)
    {
        c_vehicle_link_network& chosen = a != nullptr ? *a : *b;
        add_member(chosen, first);
        add_member(chosen, second);
        return;
    }
    const std::uint32_t index_a = index_of(list, a);
    const std::uint32_t index_b = index_of(list, b);
    c_vehicle_link_network* kept = index_a < index_b ? a : b;
    const std::uint32_t gone_index = index_a < index_b ? index_b : index_a;
    c_vehicle_link_network* gone = list.at(gone_index).get();
    // The port the kept network lacks joins first, then the rest of the other's members in order.
    add_member(*kept, kept == a ? second : first);
    for (c_vehicle_slot_base* member : gone->slots)
    {
        // The cast holds because electric and rope networks live in separate lists, so one
        // network's members share a single Port type.
        add_member(*kept, static_cast<Port*>(member));
    }
    // Erased last: by now its members name the kept network, so no port is left pointing at the
    // deleted one.
    list.erase_at(gone_index);
}

} // namespace

c_vehicle_electric_slot* find_electric_slot_at_voxel(c_vehicle_record& vehicle, std::uint32_t body_index,
                                                     const vx_vec3i& voxel)
{
    return find_port<c_vehicle_electric_slot>(
        vehicle, body_index, voxel, &c_scene_vehicle_component_dynamic_base::get_electric_slot_count,
        &c_scene_vehicle_component_dynamic_base::get_electric_slot);
}

c_vehicle_rope_slot* find_rope_slot_at_voxel(c_vehicle_record& vehicle, std::uint32_t body_index,
                                             const vx_vec3i& voxel)
{
    return find_port<c_vehicle_rope_slot>(vehicle, body_index, voxel,
                                          &c_scene_vehicle_component_dynamic_base::get_rope_slot_count,
                                          &c_scene_vehicle_component_dynamic_base::get_rope_slot);
}

void link_electric_and_rope_networks(c_vehicle_record& vehicle)
{
    // Ports are reset while the old networks still exist. A port that kept its pointer past the
    // free below would be taken by merge for a member of a deleted network.
    for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
    {
        for (c_scene_vehicle_component_dynamic_base* component : body->dynamic_components)
        {
            component->clear_port_values();
        }
    }
    vehicle.networks.free();

    const vehicle_voxel_index index(vehicle.bodies);
    for (c_vehicle_logic_node_link& link : vehicle.logic_node_links)
    {
        const bool rope = link.type == e_logic_node_type::rope;
        if (!rope && link.type != e_logic_node_type::electric)
        {
            continue;
        }
        const std::uint32_t body_0 = body_index_at(index, link.voxel_pos_0);
        const std::uint32_t body_1 = body_index_at(index, link.voxel_pos_1);
        if (!rope && group_of(vehicle, body_0) != group_of(vehicle, body_1))
        {
            continue;
        }
        if (rope)
        {
            c_vehicle_rope_slot* first = find_rope_slot_at_voxel(vehicle, body_0, link.voxel_pos_0);
            c_vehicle_rope_slot* second = find_rope_slot_at_voxel(vehicle, body_1, link.voxel_pos_1);
            // Both ends have to resolve before the link's port pointers are written, so a link
            // with one lost end is not left half set.
            if (first == nullptr || second == nullptr)
            {
                continue;
            }
            link.network_port_0 = first;
            link.network_port_1 = second;
            merge(vehicle.networks.rope_networks, first, second);
        }
        else
        {
            c_vehicle_electric_slot* first = find_electric_slot_at_voxel(vehicle, body_0, link.voxel_pos_0);
            c_vehicle_electric_slot* second = find_electric_slot_at_voxel(vehicle, body_1, link.voxel_pos_1);
            if (first == nullptr || second == nullptr)
            {
                continue;
            }
            link.network_port_0 = first;
            link.network_port_1 = second;
            merge(vehicle.networks.electric_networks, first, second);
        }
    }
}
