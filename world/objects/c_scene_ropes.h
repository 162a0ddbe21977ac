#pragma once
// c_scene_ropes: the world's active ropes and the ropes kept for vehicles that are not loaded.

#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"

class c_vehicle_local_container;

struct rope_record
{
};

class c_scene_ropes
{
public:
    vx_ring_array<vx_owned_ptr<rope_record>> active;
    vx_ring_array<vx_owned_ptr<rope_record>> inactive;
    // The vehicles whose hooks the ropes hang on; set by the world's build step.
    c_vehicle_local_container* vehicles = nullptr;
};
