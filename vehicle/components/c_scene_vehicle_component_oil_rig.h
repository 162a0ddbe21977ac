#pragma once
// c_scene_vehicle_component_oil_rig: the oil rig component (type 59). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_oil_rig : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_oil_rig* as_oil_rig() override;

    // A new rig whose drill rods are still to be stored ("spawn_rod").
    bool spawn_rod = false;
    // The state byte of the drill-rod record it was last joined to, and how often it was joined.
    std::uint8_t drill_rod_state = 0;
    std::uint32_t drill_rod_joins = 0;
};
