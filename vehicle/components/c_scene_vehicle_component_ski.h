#pragma once
// c_scene_vehicle_component_ski: the ski component (type 40). Its type and separate mass so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_ski : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    // Simulated apart from its body: true.
    [[nodiscard]] bool has_sub_body() const override;
    // The separate mass, first reset to 10.0.
    [[nodiscard]] float* get_sub_body_mass() override;
    // The mass ratio the balancing leaves.
    [[nodiscard]] float* get_sub_body_gravity() override;

    float separate_mass = 0.0f;
    float separate_mass_ratio = 10.0f;
};
