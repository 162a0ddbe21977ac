/*
 * Draws meshes whose vertices bring their own velocity. init assembles the program step by step
 * instead of through opaque_family_init, because the velocity attribute exists only when the
 * settings enable velocity. bind and draw then follow the family's pattern: camera matrices first,
 * object values and the range after. The velocity_enabled flag set in init also decides in draw
 * whether the fourth attribute is fed.
 */
#include "render/materials/c_material_opaque_animated_vertices.h"

void c_material_opaque_animated_vertices::init(vx_resource_manager& manager,
                                               const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "opaque_animated_vertices");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // Adds the define and returns the choice, which the attribute and output below must follow:
    // the shader variant, its inputs and its targets have to agree.
    velocity_enabled = material_add_velocity_define(*program, settings);
    program->add_output(0, "gnormal_light_factor_out");
    program->add_output(1, "gcolor_out");
    if (velocity_enabled)
    {
        // Kept in its own field because the attributes array holds just the three names that are
        // registered in both cases. With velocity off it stays null and output 2 is not added.
        velocity_attribute = program->add_attribute("vertex_velocity_in");
        program->add_output(2, "gvelocity_out");
    }
}

void c_material_opaque_animated_vertices::bind(const vx_camera& camera, const vx_mat4& previous,
                                               const vx_mat4& next) const
{
    (void)opaque_family_bind(*this, uniforms, camera, previous, next);
}

void c_material_opaque_animated_vertices::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                               std::uint32_t count, const vx_mat4& world,
                                               const vx_mat4& world_previous, const vx_mat4& world_next,
                                               float light_factor, std::uint32_t colour, bool preview,
                                               bool force_colour) const
{
    if (!began())
    {
        return;
    }
    opaque_family_worlds(uniforms, world, world_previous, world_next);
    material_upload::colour_word(uniforms[6], colour);
    material_upload::boolean(uniforms[7], preview);
    material_upload::boolean(uniforms[8], force_colour);
    material_upload::scalar(uniforms[10], light_factor);
    // The 40-byte layout is used in both cases, as the vertices keep their velocity bytes even
    // when it is not read. With velocity off the last role gets a null binding.
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_velocity_40,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::colour},
                         {attributes[2], e_vertex_role::normal},
                         {velocity_enabled ? velocity_attribute : nullptr, e_vertex_role::velocity}});
}
