#include "render/materials/c_material_additive.h"

#include "render/materials/blended_draws.h"

void c_material_additive::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "additive");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    program->add_fragment_define("CLIP_PLANE", "0");
}

void c_material_additive::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[1], camera.view_projection);
    }
}

void c_material_additive::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                               const vx_mat4& world, bool override_colour, std::uint32_t colour,
                               float additive_factor) const
{
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::boolean(uniforms[2], override_colour);
    material_upload::colour_word(uniforms[3], colour);
    material_upload::scalar(uniforms[4], blended_finite(additive_factor));
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::colour}});
}
