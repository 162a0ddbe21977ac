/*
 * Draws editor meshes with three colours supplied per draw. bind begins the material and sets the
 * view-projection, and draw uploads the world matrix, colours and flag before issuing the range,
 * so consecutive draws can differ in colour without another bind.
 */
#include "render/materials/c_material_editor.h"

#include "render/materials/material_common.h"
#include "render/materials/material_shared_draws.h"

void c_material_editor::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "editor");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_editor::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], camera.view_projection);
    }
}

void c_material_editor::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                             const vx_mat4& world, const editor_colours& colours) const
{
    // An empty range is rejected before the uploads, so it leaves the previous draw's uniforms as
    // they were.
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    // Each colour is one packed 32-bit word, handed to the uploader unconverted.
    material_upload::colour_word(uniforms[2], colours.a);
    material_upload::colour_word(uniforms[3], colours.b);
    material_upload::colour_word(uniforms[4], colours.c);
    material_upload::integer(uniforms[5], colours.flag);
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
}
