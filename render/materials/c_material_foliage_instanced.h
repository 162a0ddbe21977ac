#pragma once
// c_material_foliage_instanced: trees and plants drawn many times from an instance buffer, swayed by
// the wind unless the variant is still (flag 1). "foliage_instanced" with the vertex define
// "WIND_ANIMATION".

#include "engine/platform/gpu/vx_resource_buffer.h"
#include "render/materials/opaque_family.h"

class c_material_foliage_instanced : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_color_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 14> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev", "mat_view_proj_next", "instance_offset_world",
        "override_color", "is_preview",         "is_force_color",     "is_disable_color_replace",
        "light_factor",   "time_phase",         "wind_intensity",     "wind_normal_a",
        "wind_normal_b",  "wind_blend_factor"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings,
              bool still_variant);
    // The still variant sets the view-projections only.
    void bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next, float time_phase,
              float wind_intensity, const vx_vec2& wind_normal_a, const vx_vec2& wind_normal_b,
              float wind_blend_factor) const;
    // Instances from the byte offset of the first one, at most 1000 per draw call; never more than the
    // buffer holds. A count of 0 binds and unbinds only.
    void draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
              const vx_resource_buffer_instance& instances, std::uint64_t first_instance_byte,
              std::uint32_t instance_count, const vx_vec3& offset, float light_factor, std::uint32_t colour,
              bool preview, bool force_colour, bool disable_colour_replace) const;

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 14> uniforms{};
    bool velocity_enabled = false;
    bool still = false;
};
