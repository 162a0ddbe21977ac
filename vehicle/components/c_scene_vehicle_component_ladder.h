#pragma once
// c_scene_vehicle_component_ladder: the ladder component (type 19). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"

struct ladder_segment;

class c_scene_vehicle_component_ladder : public c_scene_vehicle_component_dynamic_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::ladder};

    // The character on the ladder; null when none.
    const void* climbing_reference = nullptr;
    // The climbable segment of the run this ladder belongs to (owned by its body); null for a
    // ladder on its own.
    ladder_segment* segment = nullptr;
};

static_assert(component_types_nest<c_scene_vehicle_component_ladder, c_scene_vehicle_component_dynamic_base>);

inline c_scene_vehicle_component_ladder* c_scene_vehicle_component_base::as_ladder()
{
    return component_cast<c_scene_vehicle_component_ladder>(this);
}
