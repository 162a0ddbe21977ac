#pragma once
// c_material_light_spot_volume_composite: the blurred light volumes added over the image.
// "light_spot_volume_composite"; the renderer's setup makes its program through init.

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_light_spot_volume_composite : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertex_position_in", "vertex_coord0_in"};
    static constexpr std::array<const char*, 2> uniform_names{"mat_view_proj", "texture_color"};

    void init(vx_resource_manager& manager);
    // Unit 0 the light-volume target's colour; false, before any GL call, without the target.
    bool bind(const vx_camera& screen_camera, const vx_resource_target* volumes) const;
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 2> uniforms{};
};
