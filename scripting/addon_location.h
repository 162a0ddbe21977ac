#pragma once
// addon_spawned_record: what placing one component of an add-on location left in the world. The
// locations and components themselves are c_mission_location_descriptor and
// addon_component_record.

#include "scripting/missions/addon_component_record.h"
#include "scripting/missions/c_mission_location_descriptor.h"

#include <cstdint>

class c_object_record;
struct vehicle_registry_record;

// What spawning one component made.
struct addon_spawned_record
{
    std::uint32_t component_id = 0;
    std::int32_t type = addon_component_zone;
    // The vehicle the component is attached to; 0 and null for none.
    std::uint32_t parent_vehicle_id = 0;
    vehicle_registry_record* parent_vehicle = nullptr;
    // A spawned vehicle: its id and registry record.
    std::uint32_t vehicle_id = 0;
    vehicle_registry_record* vehicle = nullptr;
    c_object_record* object = nullptr;
    // A zone: its index in the world's add-on zone list; -1 for none.
    std::int32_t zone_index = -1;
};
