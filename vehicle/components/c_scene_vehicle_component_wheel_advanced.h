#pragma once
// c_scene_vehicle_component_wheel_advanced: the wheel advanced component (type 41). Only its type and cast so
// far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <cstdint>

class c_scene_vehicle_component_wheel_advanced : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_wheel_advanced* as_wheel_advanced() override;

    // Shared within the body's wheel group: a flipped wheel counts its speed negated.
    float speed = 0.0f;
    bool flipped = false;
    float shared_value = 0.0f;
    std::int32_t synced = 0;
};
