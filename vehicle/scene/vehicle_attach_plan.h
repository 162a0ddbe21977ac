#pragma once
// vehicle_attach_plan: what entering the scene needs of a vehicle that the scene does not hold,
// worked out once off the tick thread: the component registries, the gunner and designator seats'
// parts found by name, and the two logic ports of each wire. Attach only copies it in. The counts
// say what vehicle it was made for; a vehicle changed since makes it again.

#include "engine/core/vx_ring_array.h"
#include "vehicle/file/c_vehicle_record.h"

#include <cstdint>
#include <vector>

class c_scene_vehicle_component_base;
class c_scene_vehicle_component_seat;
class c_vehicle_logic_slot;

struct vehicle_attach_plan
{
    // The registries as build_component_registries fills them, in body and list order.
    vx_ring_array<c_vehicle_registry_entry> seats;
    vx_ring_array<c_vehicle_registry_entry> buttons;
    vx_ring_array<c_vehicle_registry_entry> signs;
    vx_ring_array<c_vehicle_registry_entry> indicators;
    vx_ring_array<c_vehicle_registry_entry> water_components;
    vx_ring_array<c_vehicle_registry_entry> electric_components;
    vx_ring_array<c_vehicle_registry_entry> steam_components;
    vx_ring_array<c_vehicle_registry_entry> nuclear_components;
    vx_ring_array<c_vehicle_registry_entry> weapons;
    vx_ring_array<c_vehicle_registry_entry> rope_hooks;

    // A named gunner or designator seat and the last part of its name of the kind it links
    // (null: none, the seat keeps what it had).
    struct seat_link
    {
        c_scene_vehicle_component_seat* seat = nullptr;
        c_scene_vehicle_component_base* weapon = nullptr;
        c_scene_vehicle_component_base* camera = nullptr;
    };
    std::vector<seat_link> seat_links;

    // One per wire, in order. An unresolved wire (ends on bodies of different groups, or not a
    // signal) is left as it is; a resolved one takes both ports, null where none was found.
    struct wire_ports
    {
        bool resolved = false;
        c_vehicle_logic_slot* output = nullptr;
        c_vehicle_logic_slot* input = nullptr;
    };
    std::vector<wire_ports> wires;

    std::uint32_t body_count = 0;
    std::uint64_t component_count = 0;
};
