// Fluid and torque networks of one body, found from geometry: transfer surfaces whose ports face
// each other directly or through transmission lines share a network.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"

#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

namespace
{

constexpr std::int32_t network_transfer_shape = 3;
constexpr std::int32_t torque_pass = 1;
constexpr std::int32_t fluid_pass = 2;

// One transfer surface of a dynamic component together with its port. Only the pointer of the
// pass's kind is filled, the other stays null, and voxel and facing are already turned into the
// body's grid, so entries of different components can be compared directly.
struct pending_entry
{
    c_scene_vehicle_component_dynamic_base* component = nullptr;
    c_vehicle_fluid_slot* fluid_port = nullptr;
    c_vehicle_torque_slot* torque_port = nullptr;
    vx_vec3i voxel;
    vx_vec3i facing;
};

// One step the flood still has to take: leave voxel and look into the neighbouring cell along
// direction.
struct flood_item
{
    vx_vec3i voxel;
    vx_vec3i direction;
};

using entry_key =
    std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

// Position and facing are both in the key because one voxel can hold several ports that look
// different ways. The tuple supplies the ordering that std::map needs.
entry_key network_key_of(const vx_vec3i& voxel, const vx_vec3i& facing)
{
    return {voxel.x, voxel.y, voxel.z, facing.x, facing.y, facing.z};
}

vx_vec3i network_turned_facing(const c_scene_vehicle_component_base& component,
                               const c_definition_surface& surface)
{
    return component.orientation * surface_facing_offset(surface);
}

// The port of the pass's kind for a transfer surface: same position, facing the same way, of the
// pass's node type; the last match wins.
template <typename Port, typename Count, typename Item>
Port* find_surface_port(c_scene_vehicle_component_dynamic_base& component,
                        const c_definition_surface& surface, e_logic_node_type type, Count count, Item item)
{
    // The positions are compared in the component's own frame, but the node stores an orientation
    // and the surface a facing, so both directions are turned by the component before they are
    // compared.
    const vx_vec3i facing = network_turned_facing(component, surface);
    Port* found = nullptr;
    const std::uint32_t n = (component.*count)();
    for (std::uint32_t k = 0; k < n; ++k)
    {
        Port* port = (component.*item)(k);
        if (port == nullptr || port->node == nullptr)
        {
            continue;
        }
        const c_definition_logic_node& node = *port->node;
        if (node.type == type && node.position == surface.position &&
            component.orientation * face_direction(node.orientation) == facing)
        {
            found = port;
        }
    }
    return found;
}

// One pass over the body for networks of type Network.
template <typename Network>
class network_pass
{
public:
    // The kind must agree with the Network type: collect_entries fills a port by kind, while
    // network_of and join pick the port by type and dereference it without a test. The body and
    // the list are held by reference and must outlive the pass.
    network_pass(c_scene_vehicle_body& body_, vx_ring_array<vx_owned_ptr<Network>>& networks_,
                 std::int32_t kind_)
        : body(body_), networks(networks_), kind(kind_)
    {
    }

    // Takes each entry not yet claimed as the start of a network and floods from it. Networks are
    // appended in the order of the body's dynamic components and their surfaces, so that order
    // decides the order of the list.
    void run()
    {
        collect_entries();
        for (std::uint32_t i = 0; i < entries.size(); ++i)
        {
            if (taken[i])
            {
                continue;
            }
            // Claimed before the flood, since a loop of transmission lines can lead back to the
            // start and would otherwise join the same port a second time.
            taken[i] = true;
            // A port that already has a network is extended in place instead of getting a second
            // one. This can happen when two surfaces of a component resolve to the same port.
            Network* network = network_of(entries[i]);
            if (network == nullptr)
            {
                network = networks.push_back(vx_make_owned<Network>()).get();
                join(*network, entries[i]);
            }
            flood(*network, entries[i]);
            // A network with a single slot connects nothing, so it is removed again. The reference
            // to it is dead after dissolve, which is why this is the last step of the loop.
            if (network->slots.size() < 2)
            {
                dissolve(network);
            }
        }
    }

private:
    void collect_entries()
    {
        for (c_scene_vehicle_component_dynamic_base* component : body.dynamic_components)
        {
            if (component->definition == nullptr)
            {
                continue;
            }
            for (const auto& surface : component->definition->surfaces)
            {
                if (surface->shape != network_transfer_shape || surface->trans_type != kind)
                {
                    continue;
                }
                pending_entry entry;
                entry.component = component;
                if (kind == fluid_pass)
                {
                    entry.fluid_port = find_surface_port<c_vehicle_fluid_slot>(
                        *component, *surface, e_logic_node_type::fluid,
                        &c_scene_vehicle_component_dynamic_base::get_fluid_slot_count,
                        &c_scene_vehicle_component_dynamic_base::get_fluid_slot);
                    if (entry.fluid_port == nullptr)
                    {
                        continue;
                    }
                }
                else
                {
                    entry.torque_port = find_surface_port<c_vehicle_torque_slot>(
                        *component, *surface, e_logic_node_type::power,
                        &c_scene_vehicle_component_dynamic_base::get_torque_slot_count,
                        &c_scene_vehicle_component_dynamic_base::get_torque_slot);
                    if (entry.torque_port == nullptr)
                    {
                        continue;
                    }
                }
                entry.voxel = component->orientation * surface->position + component->voxel_position;
                entry.facing = network_turned_facing(*component, *surface);
                // The index stored is the one the entry is about to get, so this has to come
                // before the push. Entries with the same voxel and facing share one key, hence a
                // list of indices.
                by_key[network_key_of(entry.voxel, entry.facing)].push_back(
                    static_cast<std::uint32_t>(entries.size()));
                entries.push_back(entry);
                taken.push_back(false);
            }
        }
    }

    Network* network_of(const pending_entry& entry) const
    {
        if constexpr (std::is_same_v<Network, c_vehicle_fluid_network>)
        {
            return entry.fluid_port->network;
        }
        else
        {
            return entry.torque_port->network;
        }
    }

    void join(Network& network, const pending_entry& entry)
    {
        if constexpr (std::is_same_v<Network, c_vehicle_fluid_network>)
        {
            network.add_slot(entry.fluid_port);
        }
        else
        {
            network.add_slot(entry.torque_port);
        }
    }

    // Walks outward from one port, breadth first. A cell holding a matching port ends its path
    // there, and only transmission lines carry the path on. From voxel (0,0,0) facing (1,0,0) the
    // cell is (1,0,0), and a port found there must face (-1,0,0).
    void flood(Network& network, const pending_entry& start)
    {
        std::deque<flood_item> work;
        std::vector<const c_scene_vehicle_component_base*> visited;
        work.push_back({start.voxel, start.facing});
        while (!work.empty())
        {
            const flood_item item = work.front();
            work.pop_front();
            const vx_vec3i cell = item.voxel + item.direction;
            c_scene_vehicle_component_base* component = body.get_component_at_voxel(cell);
            if (component == nullptr)
            {
                continue;
            }
            const vx_vec3i back = vx_vec3i() - item.direction;
            if (component->get_type() == e_vehicle_component_type::transmission_line)
            {
                bool seen = false;
                for (const c_scene_vehicle_component_base* line : visited)
                {
                    seen = seen || line == component;
                }
                // Each line is passed through once per flood; without this, lines laid in a ring
                // would keep feeding the queue forever.
                if (seen)
                {
                    continue;
                }
                visited.push_back(component);
                if (component->definition == nullptr)
                {
                    continue;
                }
                const auto& surfaces = component->definition->surfaces;
                const c_definition_surface* entered = nullptr;
                for (const auto& surface : surfaces)
                {
                    // The path gets into a line only through a surface that looks back at where it
                    // came from. A line merely lying beside the port, with no end turned to it,
                    // stops the path.
                    if (surface->shape == network_transfer_shape &&
                        network_turned_facing(*component, *surface) == back)
                    {
                        entered = surface.get();
                        break;
                    }
                }
                if (entered == nullptr)
                {
                    continue;
                }
                for (const auto& surface : surfaces)
                {
                    // Every other transfer surface of the line is a way out, so a line with three
                    // of them splits the path in two.
                    if (surface.get() != entered && surface->shape == network_transfer_shape)
                    {
                        work.push_back({cell, network_turned_facing(*component, *surface)});
                    }
                }
                continue;
            }
            const auto found = by_key.find(network_key_of(cell, back));
            if (found == by_key.end())
            {
                continue;
            }
            for (std::uint32_t index : found->second)
            {
                // One arrival claims at most one entry, the first still free under this key.
                // Entries claimed earlier are passed over, so no entry is joined twice.
                if (!taken[index])
                {
                    taken[index] = true;
                    join(network, entries[index]);
                    break;
                }
            }
        }
    }

    // The ports must let go of the network before it is erased, because the list owns it and the
    // slots hold plain pointers back to it.
    void dissolve(Network* network)
    {
        for (auto* port : network->slots)
        {
            port->network = nullptr;
        }
        for (std::uint32_t i = 0; i < networks.size(); ++i)
        {
            if (networks.at(i).get() == network)
            {
                networks.erase_at(i);
                return;
            }
        }
    }

    c_scene_vehicle_body& body;
    vx_ring_array<vx_owned_ptr<Network>>& networks;
    std::int32_t kind;
    std::vector<pending_entry> entries;
    // Runs parallel to entries, one flag per index; both grow together in collect_entries and keep
    // their size afterwards.
    std::vector<bool> taken;
    std::map<entry_key, std::vector<std::uint32_t>> by_key;
};

} // namespace

// Each pass is a temporary with its own entries and flags, so the two kinds share no search state.
// New networks are added to the lists passed in, which are not emptied here.
void c_scene_vehicle_body::link_fluid_and_torque_networks(
    vx_ring_array<vx_owned_ptr<c_vehicle_fluid_network>>& fluid_networks,
    vx_ring_array<vx_owned_ptr<c_vehicle_torque_network>>& torque_networks)
{
    // Passes 0 and 3 find no transfer surfaces; 1 is torque, 2 fluid.
    network_pass<c_vehicle_torque_network>(*this, torque_networks, torque_pass).run();
    network_pass<c_vehicle_fluid_network>(*this, fluid_networks, fluid_pass).run();
}
