#pragma once
// c_material_light_omni_heatmap: a heat source's sphere into the heat map, hottest at its centre.
// "light_omni_heatmap"; the renderer's setup makes its program through init.

#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/ui/vx_material.h"
#include "render/materials/light_material_common.h"
#include "render/materials/material_common.h"
#include "render/queue/c_render_queue.h"

class c_material_light_omni_heatmap : public vx_material
{
public:
    static constexpr std::array<const char*, 1> attribute_names{"vertex_position_in"};
    static constexpr std::array<const char*, 3> uniform_names{"mat_world", "mat_view_proj",
                                                              "light_pos_range"};

    void init(vx_resource_manager& manager);
    // False, before any GL call, when the camera or the g-buffer is absent.
    bool bind(const vx_camera* heatmap_camera, const vx_resource_target_multiple* gbuffer) const;
    // The source sits at the world matrix's translation; a radius of 0 draws nothing, bad values are
    // dropped before any GL call.
    void draw(const vx_resource_geometry& sphere, const vx_mat4& world,
              const c_render_queue::heat_source_entry& source) const;

    std::array<vx_program_binding*, 1> attributes{};
    std::array<vx_program_binding*, 3> uniforms{};
};
