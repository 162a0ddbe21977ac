#pragma once
// c_material_map_environment: the map screen's environment layer (weather, oil, seasons) shaded by the
// selected render mode from one texture. The map screen makes it, begins it and sets the view-projection,
// the sampler and the starting values; the draw sends the per-mesh values. "map_environment".

#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

// The values of one environment draw.
struct map_environment_values
{
    std::int32_t render_mode = 0;
    float time_factor = 0.0f;
    float season_factor = 0.0f;
    float daytime_factor = 0.0f;
    vx_vec2 sample_position{0.0f, 0.0f};
};

class c_material_map_environment : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertexPosition_in", "vertexCoord0_in",
                                                                "vertexColor_in"};
    static constexpr std::array<const char*, 8> uniform_names{
        "mat_view_proj", "mat_world",     "textureDiffuse", "render_mode",
        "time_factor",   "season_factor", "daytime_factor", "sample_pos"};

    void init(vx_resource_manager& manager);
    // The whole mesh (24-byte vertices) with the texture on unit 0. Non-finite factors go as 0;
    // without a texture or with a mesh not made yet: no GL call.
    void draw(const vx_resource_geometry& geometry, const vx_resource_texture* texture, const vx_mat4& world,
              const map_environment_values& values) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 8> uniforms{};
};
