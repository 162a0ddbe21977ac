#pragma once
// vx_material_ui_quad_texture: the unit quad textured with a rectangle of a texture or of a render
// target's colour, in one colour whose alpha is scaled by an opacity; program
// "shaders/ui_quad_texture_templated".

#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/gpu/vx_resource_texture.h"
#include "engine/platform/ui/vx_material.h"

#include <array>

class vx_material_ui_quad_texture : public vx_material
{
public:
    void load(vx_resource_manager& manager, vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad);
    // Also points "textureDiffuse" at texture unit 0.
    void begin(const vx_camera& camera) const;
    // uv: the four floats of the rectangle, handed to "uv_coords" in this order.
    void draw_quad(const vx_mat4& world, const vx_resource_texture& texture, const std::array<float, 4>& uv,
                   std::uint32_t colour, float opacity) const;
    void draw_quad_target(const vx_mat4& world, const vx_resource_target& target,
                          const std::array<float, 4>& uv, std::uint32_t colour, float opacity) const;

    vx_resource_buffer_vertex_type<vx_vf_pos_uv>* quad_buffer = nullptr;

private:
    void draw(const vx_mat4& world, gl_uint texture, const std::array<float, 4>& uv, std::uint32_t colour,
              float opacity) const;

    vx_program_binding* m_position = nullptr;
    vx_program_binding* m_uv = nullptr;
    vx_program_binding* m_view_projection = nullptr;
    vx_program_binding* m_world = nullptr;
    vx_program_binding* m_texture = nullptr;
    vx_program_binding* m_quad_colour = nullptr;
    vx_program_binding* m_uv_coords = nullptr;
};
