#pragma once
// c_scene_vehicle_component_connector: the connector component (type 17). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_handle.h"

class c_scene_vehicle_component_connector : public c_scene_vehicle_component_handle
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_connector* as_connector() override;

    // A slider-track piece (connector type 6): the head piece of its track (not owned), set when
    // the vehicle enters the scene. The head alone keeps the track's extent: start and end in
    // body metres about the centre of mass, the offsets of its ends from the head, its length.
    c_scene_vehicle_component_connector* track_head = nullptr;
    // The connector of another vehicle this one is coupled to (not owned); null when none.
    c_scene_vehicle_component_connector* partner = nullptr;
    vx_vec3 track_start;
    vx_vec3 track_end;
    float track_lower_offset = 0.0f;
    float track_upper_offset = 0.0f;
    float track_length = 0.0f;
    // Ticks a held grab keeps the coupling trying (120 from the grab).
    std::int32_t hold_timer = 0;
};
