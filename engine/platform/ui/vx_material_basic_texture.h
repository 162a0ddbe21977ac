#pragma once
// vx_material_basic_texture: textured coloured triangles (vx_vf_pos_uv_clr) with a world matrix, an
// alpha and a multiplied colour; program "shaders/basic_shader_color_texture". Text meshes draw
// with it and their font's glyph texture.

#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_texture.h"
#include "engine/platform/ui/vx_material.h"

class vx_material_basic_texture : public vx_material
{
public:
    void load(vx_resource_manager& manager);
    // Also points "textureDiffuse" at texture unit 0.
    void begin(const vx_camera& camera) const;
    void draw_drawable(const vx_drawable_geometry<vx_vf_pos_uv_clr>& drawable,
                       const vx_resource_texture& texture, const vx_mat4& world, float alpha,
                       std::uint32_t multiply_colour) const;
    void draw_geometry(const vx_resource_geometry& geometry, const vx_resource_texture& texture,
                       const vx_mat4& world, float alpha, std::uint32_t multiply_colour) const;

protected:
    // Makes the program of that path (location kind 1) and registers the names, in load's order.
    void load_program(vx_resource_manager& manager, const char* path);

private:
    void draw(gl_uint vertices, gl_uint indices, std::uint32_t index_count, gl_uint texture,
              const vx_mat4& world, float alpha, std::uint32_t multiply_colour) const;

    vx_program_binding* m_position = nullptr;
    vx_program_binding* m_uv = nullptr;
    vx_program_binding* m_colour = nullptr;
    vx_program_binding* m_view_projection = nullptr;
    vx_program_binding* m_world = nullptr;
    vx_program_binding* m_texture = nullptr;
    vx_program_binding* m_alpha = nullptr;
    vx_program_binding* m_multiply_colour = nullptr;
};
