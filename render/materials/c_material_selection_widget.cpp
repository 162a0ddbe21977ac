/*
 * Draws editor widgets in one flat colour: init builds the program, bind sets camera and colour
 * for the widgets that follow, and draw places one mesh. Changing the colour therefore takes
 * another bind.
 */
#include "render/materials/c_material_selection_widget.h"

void c_material_selection_widget::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "selection_widget");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_selection_widget::bind(const vx_camera& camera, std::uint32_t colour) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], camera.view_projection);
        material_upload::vec3d(uniforms[2], camera.transform.translation());
        material_upload::colour_word(uniforms[3], colour);
    }
}

void c_material_selection_widget::draw(const vx_resource_geometry& geometry, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    // The vertex colour in this layout is passed over; the visible colour comes from slot 3.
    material_draw_range(geometry, 0, 0, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
