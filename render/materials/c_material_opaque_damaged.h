/*
 * Declares a material whose per-frame state, including the noise texture, goes through bind and
 * whose per-object state goes through draw. init must run before both, as it fills the binding
 * arrays they index.
 */
#pragma once
// c_material_opaque_damaged: damaged meshes, charred by a noise texture on unit 0. "opaque_damaged"
// with "CLIP_PLANE" "0"; ended with end_textured.

#include "engine/platform/gpu/vx_resource_texture.h"
#include "render/materials/opaque_family.h"

class c_material_opaque_damaged : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    // Position is the contract with the .cpp: name i fills uniforms[i]. Inserting a name before
    // "texture_noise", for example, would move the sampler from 10 to 11 and send the light factor
    // to the wrong uniform.
    static constexpr std::array<const char*, 12> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev",       "mat_view_proj_next", "mat_world",
        "mat_world_prev", "mat_world_next",           "override_color",     "is_preview",
        "is_force_color", "is_disable_color_replace", "texture_noise",      "light_factor"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);
    // A null noise texture binds texture 0 on unit 0.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
              const vx_resource_texture* noise) const;
    // Does nothing unless the material has begun.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
              float light_factor, std::uint32_t colour, bool preview, bool force_colour,
              bool disable_colour_replace) const;

    std::array<vx_program_binding*, 3> attributes{};
    // Null until init; the length must equal that of uniform_names.
    std::array<vx_program_binding*, 12> uniforms{};
    bool velocity_enabled = false;
};
