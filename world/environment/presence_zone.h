#pragma once
// presence_zone: a zone of the world layers that counts characters.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

// A zone that counts the characters in it each tick (a sphere, or the half of it on the normal's
// side). Vehicle id 0: a world zone, which counts only characters in no vehicle component; a
// component's zone counts only characters linked to that same component.
struct presence_zone
{
    enum e_shape : std::int32_t
    {
        shape_sphere = 0,
        shape_half_sphere = 1,
    };
    e_shape shape = shape_sphere;
    vx_vec3d centre;
    float radius = 0.0f;
    vx_vec3 normal{0.0f, 1.0f, 0.0f};
    // Bit k counts characters of kind k.
    std::uint32_t kind_mask = 0;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_id = 0;
    std::uint32_t component_index = 0;
    // Reset to 0 by the logic tick before the characters are stepped.
    std::uint32_t count = 0;
};
