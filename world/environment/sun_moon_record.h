#pragma once
// sun_moon_record: textures, geometry and colours of the sun and the moon.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <array>

struct sun_moon_record
{
    // The two body colours, in linear light.
    void build(const vx_vec3& sun, const vx_vec3& moon);

    std::array<vx_mat4d, 3> frames{};
    std::array<c_resource_handle, 5> textures;
    std::array<c_resource_handle, 5> geometries;
    vx_color sun_tint{0xff, 0xff, 0xc8, 0xff};
    vx_color moon_tint{0xdc, 0xdc, 0xdc, 0xff};
    vx_vec3 sun_colour{};
    vx_vec3 moon_colour{};
};

inline void sun_moon_record::build(const vx_vec3& sun, const vx_vec3& moon)
{
    sun_colour = sun;
    moon_colour = moon;
}
