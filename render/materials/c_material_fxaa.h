#pragma once
// c_material_fxaa: edges softened along their direction where the luma changes.
// "fxaa"; the renderer's setup makes its program through init.

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_fxaa : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 3> uniform_names{"mat_view_proj", "texture_diffuse",
                                                              "inv_resolution"};

    void init(vx_resource_manager& manager);
    bool bind(const vx_camera& camera) const;
    // "inv_resolution" from the source's size (each side at least one pixel), unit 0 its colour;
    // nothing without a source.
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target* source) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 3> uniforms{};
};
