#pragma once
// c_scene_vehicle_component_rope_hook: the rope hook component (type 48). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_rope_hook : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_rope_hook* as_rope_hook() override;

    // The hook of another vehicle this one is joined to (not owned); null when none.
    c_scene_vehicle_component_rope_hook* partner = nullptr;
};
