#pragma once
// c_scene_vehicle_component_train: the train component (type 36). Its type, cast and train island links so
// far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_vehicle_train_island;
class vx_physics_constraint;
class vx_physics_scene_object;

class c_scene_vehicle_component_train : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    [[nodiscard]] c_scene_vehicle_component_train* as_train() override;

    // Set by the body's train island build: the island (owned by the body), the body's train
    // component of greatest z, and the end flag of the two outermost ones.
    c_vehicle_train_island* train_island = nullptr;
    c_scene_vehicle_component_train* leader = nullptr;
    std::uint8_t end_flag = 0;

    // The bogie: its box (null on an inactive component), its hinge to the body and, while on a
    // track, its slider along the segment (made and dropped by the vehicle's bogie step).
    vx_physics_scene_object* bogie = nullptr;
    vx_physics_constraint* hinge = nullptr;
    vx_physics_constraint* slider = nullptr;
    // The current segment's nodes in the track graph, running from the first toward the
    // second; -1 when none.
    std::int32_t track_from = -1;
    std::int32_t track_to = -1;
    // Point and direction of the last attach.
    vx_vec3d track_point;
    vx_vec3 track_direction;
    // Ticks before a derailed bogie may re-rail.
    std::uint32_t rail_cooldown = 0;
    // Clients: the last state the authority sent (1 on track).
    std::uint8_t connector_state = 0;
};
