#pragma once
// c_material_microprocessor_editor: the microcontroller editor's textured pieces, begun as the UI's basic
// textured material (the same names in the same slots) with a program of its own,
// "microprocessor_editor".

#include "engine/platform/ui/vx_material_basic_texture.h"

#include <cstdint>

class c_material_microprocessor_editor : public vx_material_basic_texture
{
public:
    void init(vx_resource_manager& manager);
    // The drawable drawn whole: world, alpha, multiply colour, the texture on unit 0; unbinds the index
    // buffer, then the vertex buffer. Without a texture or buffers: no GL call.
    void draw_geometry(const vx_drawable_geometry<vx_vf_pos_uv_clr>& drawable,
                       const vx_resource_texture* texture, const vx_mat4& world,
                       std::uint32_t multiply_colour, float alpha) const;
    // The same with a mesh's whole index count, unbinding the vertex buffer first.
    void draw_mesh(const vx_resource_geometry& geometry, const vx_resource_texture* texture,
                   const vx_mat4& world, std::uint32_t multiply_colour, float alpha) const;

private:
    // World, alpha, multiply colour and the texture on unit 0.
    void upload(const vx_resource_texture& texture, const vx_mat4& world, std::uint32_t multiply_colour,
                float alpha) const;
};
