#pragma once
// vx_material_ui_quad: the unit quad, scaled and placed by the world matrix, in one colour whose
// alpha is scaled by an opacity; program "shaders/ui_quad_templated".

#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/ui/vx_material.h"

class vx_material_ui_quad : public vx_material
{
public:
    // A new quad buffer of the manager holding the unit square, (0, 0) to (1, 1) with matching uvs.
    [[nodiscard]] static vx_resource_buffer_vertex_type<vx_vf_pos_uv>*
    create_unit_quad(vx_resource_manager& manager);

    void load(vx_resource_manager& manager, vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad);
    void begin(const vx_camera& camera) const { begin_program(camera, m_view_projection); }
    void draw_quad(const vx_mat4& world, std::uint32_t colour, float opacity) const;

    vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad_buffer = nullptr;

private:
    vx_program_binding* m_position = nullptr;
    vx_program_binding* m_view_projection = nullptr;
    vx_program_binding* m_world = nullptr;
    vx_program_binding* m_quad_colour = nullptr;
};
