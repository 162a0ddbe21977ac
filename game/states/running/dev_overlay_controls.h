#pragma once
// The developer overlay's controls that the simulation state's UI actions read: its selectors
// and its edit boxes, by role.

#include <cstdint>

enum class e_dev_selector : std::uint32_t
{
    vehicle_folder,
    character_outfit,
    character_equipment,
    character_gender,
    object,
    animal,
    creature,
    dog,
    predator,
    zombie,
    misc,
    mineral,
    weapon,
    equipment,
    outfit,
    component_type,
    buoyancy_stage,
    stencil_index,
    count,
};

enum class e_dev_editbox : std::uint32_t
{
    vehicle_name,
    phillips_height,
    choppiness,
    wind_x,
    wind_z,
    animal_count,
    object_value,
    misc_value,
    misc_count,
    count,
};
