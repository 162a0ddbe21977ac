/*
 * Makes one port per logic node of a definition and hands the ports to a component's lists. build
 * creates them, bind points them at their nodes and register_into files them by kind, so build has
 * to come first: the other two do nothing on an empty deque. The shared rule is that port k
 * belongs to node k.
 */
#include "vehicle/components/c_component_stand_in_ports.h"

#include "definitions/c_component_definition.h"

namespace
{
// A template because the variant type is private to the class and can only be deduced here. Every
// path adds exactly one port, which keeps port and node indices equal.
template <typename T>
void emplace(std::deque<T>& ports, e_logic_node_type type, bool input)
{
    switch (type)
    {
    case e_logic_node_type::on_off:
        input ? (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_input_bool>)
              : (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_output_bool>);
        return;
    case e_logic_node_type::number:
        input ? (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_input_f32>)
              : (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_output_f32>);
        return;
    case e_logic_node_type::composite:
        input ? (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_input_composite>)
              : (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_output_composite>);
        return;
    case e_logic_node_type::video:
        input ? (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_input_video>)
              : (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_output_video>);
        return;
    case e_logic_node_type::audio:
        input ? (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_input_audio>)
              : (void)ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_output_audio>);
        return;
    // From here on the direction is ignored: a resource port has one type for both input and
    // output.
    case e_logic_node_type::power:
        ports.emplace_back(std::in_place_type<c_vehicle_torque_slot>);
        return;
    case e_logic_node_type::fluid:
        ports.emplace_back(std::in_place_type<c_vehicle_fluid_slot>);
        return;
    case e_logic_node_type::electric:
        ports.emplace_back(std::in_place_type<c_vehicle_electric_slot>);
        return;
    case e_logic_node_type::rope:
        ports.emplace_back(std::in_place_type<c_vehicle_rope_slot>);
        return;
    }
    // A type no port exists for: an unconnectable bool input keeps the numbering.
    ports.emplace_back(std::in_place_type<c_vehicle_logic_slot_input_bool>);
}
} // namespace

void c_component_stand_in_ports::build(c_component_definition* definition)
{
    // A null definition leaves the flag unset, so a later call can still build. After a real one,
    // even one without nodes, further calls change nothing, whatever definition they bring.
    if (m_built || definition == nullptr)
    {
        return;
    }
    m_built = true;
    for (const c_definition_logic_node& node : definition->logic_nodes)
    {
        emplace(m_ports, node.type, node.is_input());
    }
}

void c_component_stand_in_ports::bind(c_component_definition* definition)
{
    if (definition == nullptr)
    {
        return;
    }
    const std::uint32_t count = definition->logic_nodes.size();
    // Bounded by both counts, as the definition may differ from the one built from: with 5 ports
    // and 3 nodes, ports 0 to 2 are bound and 3 and 4 keep their old node.
    for (std::uint32_t k = 0; k < m_ports.size() && k < count; ++k)
    {
        // Points into the definition's own list, so the definition must outlive the ports and its
        // nodes must not move.
        c_definition_logic_node* node = &definition->logic_nodes.at(k);
        std::visit([node](auto& p) { p.node = node; }, m_ports[k]);
    }
}

// Only appends, so a second call without clearing the lists would enter every port twice. The
// lists then point into this object's deque.
void c_component_stand_in_ports::register_into(c_component_slot_lists& lists,
                                               c_scene_vehicle_component_base* owner)
{
    for (port& p : m_ports)
    {
        std::visit(
            [&](auto& q)
            {
                using T = std::decay_t<decltype(q)>;
                if constexpr (std::is_same_v<T, c_vehicle_fluid_slot>)
                {
                    lists.add_fluid_slot(&q, owner);
                }
                else if constexpr (std::is_same_v<T, c_vehicle_torque_slot>)
                {
                    lists.add_torque_slot(&q, owner);
                }
                else if constexpr (std::is_same_v<T, c_vehicle_electric_slot>)
                {
                    q.owner = owner;
                    lists.electric.push_back(&q);
                }
                else if constexpr (std::is_same_v<T, c_vehicle_rope_slot>)
                {
                    q.owner = owner;
                    lists.rope.push_back(&q);
                }
                else
                {
                    // Takes every remaining type, and sets no owner. Indices count per list, not
                    // per node: nodes on_off, power, number land in logic 0, torque 0 and logic 1.
                    lists.logic.push_back(&q);
                }
            },
            p);
    }
}
