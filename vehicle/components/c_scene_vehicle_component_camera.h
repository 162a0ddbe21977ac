#pragma once
// c_scene_vehicle_component_camera: the camera component (type 42). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_vehicle_component_camera : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_camera* as_camera() override;

    // Where the camera is, set when the vehicle enters the scene.
    std::uint32_t vehicle_id = 0;
    std::uint32_t attached_body_id = 0;
    vx_vec3i attached_voxel;
    bool attached = false;
};
