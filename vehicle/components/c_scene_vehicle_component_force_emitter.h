#pragma once
// c_scene_vehicle_component_force_emitter: the force emitter component (type 2). Its type, cast and separate
// mass so far.

#include "engine/core/math/vx_vec.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <cstdint>

class vx_physics_scene_object;

class c_scene_vehicle_component_force_emitter : public c_scene_vehicle_component_extended_base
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
    // Blades: the count, the intact mask (bit b: blade b present), repairs since a blade last came
    // back, and the flag set when one comes back.
    std::uint32_t blade_count = 0;
    std::uint32_t blade_mask = 0;
    std::uint32_t blade_repair_counter = 0;
    bool blades_rebuild = false;
    // The rotor's own physics object (null without one) and its centre offset for blade angles.
    vx_physics_scene_object* rotor_object = nullptr;
    vx_vec3 rotor_centre_offset;
    // Until the rotor physics lands: counts the requests to rebuild it for the remaining blades.
    std::uint32_t rotor_rebuilds = 0;
    void rebuild_rotor_physics() { ++rotor_rebuilds; }
    [[nodiscard]] c_scene_vehicle_component_force_emitter* as_force_emitter() override;
};
