#pragma once
// c_scene_vehicle_component_seat: the seat component (type 1). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <array>

class c_scene_vehicle_component_seat : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_seat* as_seat() override;

    // 4: a gunner, linked to the weapon of its custom name; 5: a designator, linked to the
    // camera of its custom name.
    std::int32_t ai_type = 0;
    // Set when the vehicle enters the scene; the links are not owned.
    std::uint32_t vehicle_id = 0;
    c_scene_vehicle_component_base* linked_weapon = nullptr;
    c_scene_vehicle_component_base* linked_camera = nullptr;
    // The character seated and the one it carries; null when none.
    std::array<const void*, 2> seated{};
};
