#pragma once
// c_scene_vehicle_component_door_dock: the docking door (type 29): the door with its dock ports,
// the partner it is docked with and the joint that holds them.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_door.h"
#include "vehicle/components/coupling_pull.h"
#include "vehicle/components/logic_ports/c_vehicle_logic_slot.h"

#include <cstdint>

class vx_physics_scene;
class vx_physics_scene_object;

class c_scene_vehicle_component_door_dock : public c_scene_vehicle_component_door
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_door_dock* as_door_dock() override;

    const void* hinge_constraint = nullptr;
    c_scene_vehicle_component_door_dock* partner = nullptr;
    const void* dock_joint = nullptr;
    c_vehicle_logic_slot_input_bool input_attract;
    c_vehicle_logic_slot_output_bool output_connect;
    c_vehicle_logic_slot_input_bool input_data_bool;
    c_vehicle_logic_slot_output_bool output_data_bool;
    c_vehicle_logic_slot_input_f32 input_data_float;
    c_vehicle_logic_slot_output_f32 output_data_float;
    c_vehicle_logic_slot_input_composite composite_input;
    c_vehicle_logic_slot_output_composite composite_output;
    // Links the pair; no joint yet.
    void attach(vx_physics_scene* scene, vx_physics_scene_object* body_object, const vx_vec3& body_offset,
                c_scene_vehicle_component_door_dock& other, vx_physics_scene_object* other_body_object,
                const vx_vec3& other_offset);
    // Unlinks both sides.
    void detach();

    // The engage flag; stays false until the door's own tick sets it.
    bool is_attract = false;
    // Written by the coupling search each tick.
    vx_vec3d world_anchor;
    // Filled by the coupling search each tick; emptied once read.
    vx_ring_array<coupling_pull> attract_points;
    vx_ring_array<coupling_pull> align_points;
    vx_ring_array<c_scene_vehicle_component_door_dock*> points_in_reach;
    vx_ring_array<c_scene_vehicle_component_door_dock*> runtime_points;
};
