#pragma once
// c_material_white_noise: a screen of moving white noise over a slow fractal pattern. Made at setup
// with its two textures; no pass draws with it yet. "white_noise".

#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

class c_material_white_noise : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertexPosition_in", "vertexCoord0_in"};
    static constexpr std::array<const char*, 8> uniform_names{
        "mat_view_proj", "texture_noise", "texture_noise_perlin", "rand_xy_0", "rand_xy_1",
        "time_offset",   "time",          "noise_amount"};

    // The names, then "graphics/noise/white_noise.txtr" and "graphics/noise/fractal_noise_0.txtr".
    void init(vx_resource_manager& manager);

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 8> uniforms{};
    vx_resource_texture* noise_texture = nullptr;
    vx_resource_texture* fractal_texture = nullptr;
    // The renderer record's value for the noise's offsets; starts at 0.
    std::uint32_t seed = 0;
};
