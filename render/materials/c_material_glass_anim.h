#pragma once
// c_material_glass_anim: skinned glass, blended over the lit image with the sky's colours reflected
// and fog over distance. "glass_anim" with "CLIP_PLANE" "0"; writes the screen, not the g-buffer.

#include "engine/platform/gpu/vx_resource_target.h"
#include "render/materials/opaque_family.h"

class c_material_glass_anim : public vx_material
{
public:
    static constexpr std::array<const char*, 4> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in", "vertex_bone_weights_in"};
    static constexpr std::array<const char*, 17> uniform_names{
        "mat_world",       "mat_view_proj",       "camera_position", "override_color",
        "sky_color_up",    "sky_color_down",      "fog_density",     "rand_offset",
        "screen_size",     "texture_water_depth", "is_underwater",   "mat_view_proj_inverse",
        "bone_matrices",   "bone_matrices_prev",  "blend_factor",    "bone_clip_index",
        "bone_clip_weight"};

    void init(vx_resource_manager& manager);
    // The screen size is the platform's window width and height. A null water-depth target makes the
    // bind report failure before any GL call, and the draws then draw nothing.
    bool bind(float screen_width, float screen_height, const vx_camera& camera, const vx_vec3& sky_up,
              const vx_vec3& sky_down, float fog_density, bool underwater,
              const vx_resource_target* water_depth) const;
    // As the skinned opaque draw: at most 64 bones; a null palette with bones draws nothing.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, std::uint32_t colour, const vx_mat4* bones, const vx_mat4* bones_previous,
              std::uint32_t bone_count, float blend_factor, std::int32_t bone_clip_index,
              float bone_clip_weight) const;

    std::array<vx_program_binding*, 4> attributes{};
    std::array<vx_program_binding*, 17> uniforms{};
};
