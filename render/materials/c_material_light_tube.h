#pragma once
// c_material_light_tube: a light along a segment (a tube), drawn as its mesh and added to the lit
// image. "light_tube".

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_common.h"
#include "render/queue/c_render_queue.h"

class c_material_light_tube : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 11> uniform_names{
        "mat_world",   "mat_view_proj", "mat_view_proj_inverse", "gdepth",      "gcolor",         "gnormal",
        "light_color", "light_point0",  "light_point1",          "light_range", "camera_position"};

    void init(vx_resource_manager& manager);
    // False, before any GL call, when a camera or the g-buffer is absent.
    bool bind(const vx_camera* camera, const vx_camera* frame_camera,
              const vx_resource_target_multiple* gbuffer) const;
    // A radius of 0 draws nothing; non-finite ends, radius or colour, a negative radius or colour are
    // dropped before any GL call.
    void draw(const vx_resource_geometry& mesh, const vx_mat4& world,
              const c_render_queue::tube_light_entry& light) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 11> uniforms{};
};
