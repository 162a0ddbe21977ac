#pragma once
// Shared by the train tests: a train component on a body's voxel (0, 0, 2), listed by its vehicle.

#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_voxel.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <utility>

// The body's new train component, or null when its voxel could not be placed.
inline c_scene_vehicle_component_train* add_train_component(c_scene_vehicle& vehicle,
                                                            c_scene_vehicle_body& body)
{
    auto owned = vx_make_owned<c_scene_vehicle_component_train>();
    c_scene_vehicle_component_train* train = owned.get();
    train->body = &body;
    train->voxel_position = vx_vec3i(0, 0, 2);
    auto voxel = vx_make_owned<c_vehicle_voxel>();
    voxel->component = train;
    voxel->z = 2;
    if (!body.insert_voxel(std::move(voxel)))
        return nullptr;
    body.components.push_back(std::move(owned));
    vehicle.train_components.push_back(train);
    return train;
}
