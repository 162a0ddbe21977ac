#pragma once
// c_material_blur: one direction of a separable Gaussian over a target's colour; the depth-aware
// instances weigh each tap by how near its depth is to the centre's. "gaussian_blur" with
// "HORIZONTAL_BLUR" or "VERTICAL_BLUR" and "DEPTH_AWARE".

#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/material_common.h"

class c_material_blur : public vx_material
{
public:
    static constexpr std::array<const char*, 2> attribute_names{"vertexPosition_in", "vertexCoord0_in"};
    // The last is registered by the depth-aware instances only.
    static constexpr std::array<const char*, 5> uniform_names{"mat_view_proj", "texture_color", "blur_radius",
                                                              "blur_size", "texture_depth"};

    void init(vx_resource_manager& manager, bool horizontal, bool depth_aware);
    // The size is one source pixel along the blur (a non-finite radius or size is sent as 0).
    bool bind(const vx_camera& camera, float radius, float size) const;
    // One source pixel along the blur: 1 / width or 1 / height of the target, at least one pixel.
    [[nodiscard]] static float step_of(const vx_resource_target& source, bool horizontal);
    // Unit 0 the source's colour; unit 1 the depth target's colour when depth-aware. Nothing without a
    // source (or, when depth-aware, without a depth target).
    void draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target* source,
              const vx_resource_target_base* depth) const;

    std::array<vx_program_binding*, 2> attributes{};
    std::array<vx_program_binding*, 5> uniforms{};
    bool depth_aware = false;
};
