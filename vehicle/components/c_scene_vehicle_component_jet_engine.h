#pragma once
// c_scene_vehicle_component_jet_engine: the jet engine component (type 34). Only its type and cast so far.

#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_jet_engine : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_jet_engine* as_jet_engine() override;

    // The parts joined to its connection points through ducts and junctions, set when the vehicle
    // enters the scene (not owned; a part may be listed more than once).
    vx_ring_array<c_scene_vehicle_component_jet_engine*> upstream_parts;
    vx_ring_array<c_scene_vehicle_component_jet_engine*> downstream_parts;
};
