#pragma once
// c_scene_vehicle_component_handle: the handle component (type 22). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_handle : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_handle* as_handle() override;

    const void* held_object = nullptr;
    std::int32_t handle_value_0 = 0;
    std::int32_t handle_value_1 = 0;
};
