#pragma once
// c_material_downsample: a target's colour halved into the next. "downsample"; the
// renderer's setup makes its program through init and the frame drives it.

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_downsample : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 3> uniform_names{"mat_view_proj", "texture_diffuse",
                                                              "inv_resolution"};

    void init(vx_resource_manager& manager);

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 3> uniforms{};
};
