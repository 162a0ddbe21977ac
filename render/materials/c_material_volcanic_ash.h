#pragma once
// c_material_volcanic_ash: a volcano's ash cloud written into the g-buffer: a noise-broken dome over the
// height map, bounded by the volcano's height and the eruption's radius. "volcanic_ash"; 28-byte
// vertices.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/ui/vx_material.h"

#include <array>
#include <cstdint>

class vx_resource_manager;

// One cloud's values.
struct volcanic_ash_cloud
{
    float animation = 0.0f;
    vx_vec3 heightmap_min{0.0f, 0.0f, 0.0f};
    vx_vec3 heightmap_max{0.0f, 0.0f, 0.0f};
    float volcano_height = 0.0f;
    float eruption_radius = 0.0f;
};

class c_material_volcanic_ash : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 9> uniform_names{
        "texture_heightmap", "texture_noise", "mat_view_proj",  "mat_world",      "anim",
        "heightmap_min",     "heightmap_max", "volcano_height", "eruption_radius"};

    void init(vx_resource_manager& manager);
    void bind(const vx_camera& camera) const;
    // Height map on unit 0 and noise on unit 1 for the draw; afterwards both units are empty and unit 0
    // is active. Without either texture, an empty range or a geometry not made yet: no GL call.
    void draw(const vx_resource_texture* noise, const vx_resource_texture* heightmap,
              const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const volcanic_ash_cloud& cloud) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 9> uniforms{};
};
