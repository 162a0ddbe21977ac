#pragma once
// sonar_contact: one thing a sonar hears in a tick, an echo or a noise, before and after merging.

#include "engine/core/math/vx_vec.h"

#include <cstdint>

class vx_physics_scene_object;

struct sonar_contact
{
    const vx_physics_scene_object* object = nullptr;
    vx_vec3d position;
    vx_vec3 direction;
    float distance = 0.0f;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    float strength = 0.0f;
    float depth_allowance = 0.5f;
    // Order of arrival, which equal strengths keep.
    std::uint32_t order = 0;
};
