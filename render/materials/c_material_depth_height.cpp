/*
 * Draws hull depth with a clip height: bind sends the view's matrices and camera position, then
 * draw sends the world matrix and height for each object. A draw does nothing until bind has begun
 * the material.
 */
#include "render/materials/c_material_depth_height.h"

void c_material_depth_height::init(vx_resource_manager& manager)
{
    init_program(manager, "depth_height");
}

// Taking the program name as a parameter lets a derived class load another shader while keeping
// the same names and slot numbers.
void c_material_depth_height::init_program(vx_resource_manager& manager, const char* name)
{
    program = material_create_program(manager, name);
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_depth_height::bind(const vx_camera& camera, const vx_mat4& view_projection) const
{
    if (!begin())
    {
        return;
    }
    material_upload::matrix(uniforms[0], view_projection);
    // Slot 4 repeats slot 0's matrix under the name mat_view_proj_frag, so the two must stay
    // equal.
    material_upload::matrix(uniforms[4], view_projection);
    material_upload::vec3d(uniforms[3], camera.transform.translation());
}

void c_material_depth_height::draw(const vx_resource_geometry* geometry, std::uint32_t first,
                                   std::uint32_t count, const vx_mat4& world, float clip_height) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    material_upload::scalar(uniforms[2], clip_height);
    if (geometry != nullptr)
    {
        material_draw_range(*geometry, first, count, material_layouts::pos_clr_normal_28,
                            {{attributes[0], e_vertex_role::position}});
    }
}
