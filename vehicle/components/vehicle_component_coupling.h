#pragma once
// One entry of a component's coupling list: a definition coupling and, once the body has joined
// it to another component's coupling, the partner entry and component.

#include <cstdint>

class c_definition_coupling;
class c_scene_vehicle_component_base;

struct vehicle_component_coupling
{
    // Not owned.
    c_definition_coupling* definition = nullptr;
    std::uint64_t word = 0;
    // Set by the body when it links the coupling; null until then.
    c_scene_vehicle_component_base* linked_component = nullptr;
    vehicle_component_coupling* partner = nullptr;
};
