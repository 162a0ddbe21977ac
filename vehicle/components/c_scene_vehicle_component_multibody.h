#pragma once
// c_scene_vehicle_component_multibody: the multibody component (type 7). Only its type and cast so far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

struct c_vehicle_opening_rect;
class vx_physics_constraint;

class c_scene_vehicle_component_multibody : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_multibody* as_multibody() override;

    // The part in the second body (not owned); null until the vehicle creates it.
    [[nodiscard]] c_scene_vehicle_component_base* get_secondary_component() const
    {
        return secondary_component;
    }

    c_scene_vehicle_component_base* secondary_component = nullptr;

    // A turret ring: the opening the body build made for it; valid until the next build.
    c_vehicle_opening_rect* opening = nullptr;
    // Held by a second part: its first part (not owned); null until paired.
    c_scene_vehicle_component_base* primary_component = nullptr;
    // The slider joint of a piston, made with the joint when the vehicle enters the scene (owned
    // by the physics scene); null otherwise.
    vx_physics_constraint* slider_joint = nullptr;
};
