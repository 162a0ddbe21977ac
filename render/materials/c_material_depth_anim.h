#pragma once
// c_material_depth_anim: depth of skinned meshes ("depth_anim" / "depth_anim_cheap"). Initialised
// with its names; no pass draws it.

#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_depth_anim : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in",
                                                                "vertex_bone_weights_in"};
    static constexpr std::array<const char*, 3> uniform_names{"mat_view_proj", "mat_world", "bone_matrices"};

    void init(vx_resource_manager& manager, bool full);

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 3> uniforms{};
};
