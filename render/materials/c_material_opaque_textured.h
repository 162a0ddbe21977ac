#pragma once
// c_material_opaque_textured: textured meshes into the g-buffer. Initialised with the renderer; no
// pass draws with it. "opaque_textured", "VELOCITY_ENABLED" in both stages.

#include "render/materials/opaque_family.h"

class c_material_opaque_textured : public vx_material
{
public:
    static constexpr std::array<const char*, 3> attribute_names{"vertex_position_in", "vertex_coord0_in",
                                                                "vertex_normal_in"};
    static constexpr std::array<const char*, 8> uniform_names{
        "mat_view_proj",  "mat_view_proj_prev", "mat_view_proj_next", "mat_world",
        "mat_world_prev", "mat_world_next",     "texture_diffuse",    "light_factor"};

    void init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings);

    std::array<vx_program_binding*, 3> attributes{};
    std::array<vx_program_binding*, 8> uniforms{};
    bool velocity_enabled = false;
};
