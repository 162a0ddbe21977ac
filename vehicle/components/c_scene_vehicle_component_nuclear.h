#pragma once
// c_scene_vehicle_component_nuclear: the nuclear reactor component (type 54): reaction, control
// rod and temperature state with its ports, built with their start values.

#include "effects_audio/effects/sound_source.h"
#include "engine/core/math/easing.h"
#include "engine/core/vx_string.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"
#include "vehicle/components/coupling_pull.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <array>
#include <cstdint>

class c_vehicle_compartment;
class vx_physics_constraint;
class vx_physics_scene;
class vx_physics_scene_object;

class c_scene_vehicle_component_nuclear : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_nuclear* as_nuclear() override;

    c_scene_vehicle_component_nuclear();
    ~c_scene_vehicle_component_nuclear() override;

    // The paired component of another vehicle (not owned) and the fixed constraint joining the
    // pair (owned by the physics scene); null when unpaired.
    c_scene_vehicle_component_nuclear* partner = nullptr;
    vx_physics_constraint* pair_constraint = nullptr;
    // Links the pair; no constraint yet.
    void attach(vx_physics_scene* scene, vx_physics_scene_object* body_object, const vx_vec3& body_offset,
                c_scene_vehicle_component_nuclear& other, vx_physics_scene_object* other_body_object,
                const vx_vec3& other_offset);
    // The engage flag of a fuel-rod join; true until the reactor's own tick decides.
    bool accepts_rod = true;
    // Written by the coupling search each tick.
    vx_vec3d world_anchor;
    // Filled by the coupling search each tick; emptied once read.
    vx_ring_array<coupling_pull> attract_points;
    vx_ring_array<coupling_pull> align_points;

    c_vehicle_logic_slot_output_f32 output_measure;
    c_vehicle_logic_slot_output_f32 output_measure_2;
    c_vehicle_logic_slot_input_bool on_off_input;
    c_vehicle_logic_slot_input_f32 number_input;
    float temp = 20.0f;
    float react = 0.0f;
    float react_next = 0.0f;
    float insert = 0.0f;
    float fuel_factor = 0.0f;
    // -1: none.
    std::int32_t runtime_index = -1;
    bool runtime_flag = true;
    const void* shared_handle = nullptr;
    const void* second_reference = nullptr;
    sound_source reactor_sound;
    sound_source alarm_sound;
    vx_string status_text;
    c_math_blend_value<float> smoothed_temperature{20.0f, 16.0f, e_blend_mode_linear, e_blend_kind_power};
    vx_ring_array<std::uint32_t> runtime_list;
    // Written by the compartment rebuild: -1 and null when the reactor lies in no compartment.
    std::int32_t compartment_index = -1;
    c_vehicle_compartment* compartment = nullptr;
};
