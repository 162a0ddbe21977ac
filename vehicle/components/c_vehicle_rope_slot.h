#pragma once
// Rope and sail ports: members of a link network; the rope hook, winch and rope classes add their
// own fields.

#include "engine/serialise/vx_archive.h"
#include "vehicle/components/logic_ports/c_vehicle_slot_base.h"

class c_scene_vehicle_component_base;
class c_definition_logic_node;
class c_vehicle_link_network;

class c_vehicle_rope_slot final : public c_vehicle_slot_base
{
public:
    [[nodiscard]] c_vehicle_rope_slot* as_rope() override { return this; }
    // "editor_connected".
    void serialise(vx_archive& archive, vx_xml_node* element);

    c_scene_vehicle_component_base* owner = nullptr;
    c_definition_logic_node* node = nullptr;
    c_vehicle_link_network* network = nullptr;
};

class c_vehicle_sail_slot : public c_vehicle_slot_base
{
public:
    [[nodiscard]] c_vehicle_sail_slot* as_sail() override { return this; }

    c_scene_vehicle_component_base* owner = nullptr;
    c_definition_logic_node* node = nullptr;
    c_vehicle_link_network* network = nullptr;
};

// The rope port of a component as its child element "rope_slot": a port whose `editor_connected`
// is 0 writes no element; reading leaves the port unchanged when the element is absent; in binary
// the u32 alone, read only when at least 4 bytes are left.
void serialise_child_rope_slot(vx_archive& archive, vx_xml_node* component_element,
                               c_vehicle_rope_slot& port);
