#pragma once
// c_scene_vehicle_component_ladder: the ladder component (type 19). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

struct ladder_segment;

class c_scene_vehicle_component_ladder : public c_scene_vehicle_component_dynamic_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_ladder* as_ladder() override;

    // The character on the ladder; null when none.
    const void* climbing_reference = nullptr;
    // The climbable segment of the run this ladder belongs to (owned by its body); null for a
    // ladder on its own.
    ladder_segment* segment = nullptr;
};
