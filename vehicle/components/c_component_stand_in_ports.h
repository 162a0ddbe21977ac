#pragma once
// c_component_stand_in_ports: ports made from a definition's logic nodes, in definition order,
// for a class that does not declare its own port members yet: a signal node gives the typed logic
// port of its mode, a power node a torque port, fluid, electric and rope nodes their resource
// ports. Node k of the definition binds port k.

#include "vehicle/components/c_component_slot_lists.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/components/c_vehicle_fluid_slot.h"
#include "vehicle/components/c_vehicle_rope_slot.h"
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <deque>
#include <variant>

class c_component_definition;
class c_scene_vehicle_component_base;

class c_component_stand_in_ports
{
public:
    // Makes the ports of the definition's nodes once; nothing when already made or without one.
    void build(c_component_definition* definition);
    // Points each port at its node.
    void bind(c_component_definition* definition);
    // Appends every port to its list (resource ports owned by `owner`).
    void register_into(c_component_slot_lists& lists, c_scene_vehicle_component_base* owner);

    [[nodiscard]] bool is_built() const { return m_built; }
    [[nodiscard]] std::size_t size() const { return m_ports.size(); }

private:
    using port = std::variant<c_vehicle_logic_slot_input_bool, c_vehicle_logic_slot_output_bool,
                              c_vehicle_logic_slot_input_f32, c_vehicle_logic_slot_output_f32,
                              c_vehicle_logic_slot_input_composite, c_vehicle_logic_slot_output_composite,
                              c_vehicle_logic_slot_input_video, c_vehicle_logic_slot_output_video,
                              c_vehicle_logic_slot_input_audio, c_vehicle_logic_slot_output_audio,
                              c_vehicle_torque_slot, c_vehicle_fluid_slot, c_vehicle_electric_slot,
                              c_vehicle_rope_slot>;
    // A deque keeps the ports where they are as more are added.
    std::deque<port> m_ports;
    bool m_built = false;
};
