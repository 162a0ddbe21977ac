#pragma once
// c_scene_vehicle_component_train: the train component (type 36). Its type, cast and train island links so
// far.

#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

#include <cstdint>

class c_vehicle_train_island;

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
};
