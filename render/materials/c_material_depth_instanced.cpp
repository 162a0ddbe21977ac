/*
 * Draws many copies of one geometry into depth: bind sets the view-projection, and draw gathers
 * the program, locations and buffers into a record that draw_instanced_batches works through. A
 * draw is skipped unless the material has begun.
 */
#include "render/materials/c_material_depth_instanced.h"

void c_material_depth_instanced::init(vx_resource_manager& manager, bool full)
{
    program = material_create_program(manager, full ? "depth_instanced" : "depth_instanced_cheap");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_depth_instanced::bind(const vx_mat4& view_projection) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], view_projection);
    }
}

void c_material_depth_instanced::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                      std::uint32_t count, const vx_resource_buffer_instance& instances,
                                      std::uint32_t instance_count, const vx_vec3& offset) const
{
    if (!began())
    {
        return;
    }
    // -1 is what GL itself reports for a name it cannot find, so a null handle is passed on as an
    // absent location instead of being dereferenced.
    const gl_int position = attributes[0] != nullptr ? attributes[0]->location : -1;
    const gl_int offset_uniform = uniforms[1] != nullptr ? uniforms[1]->location : -1;
    draw_instanced_batches(
        instanced_record(program->program(), position, offset_uniform, geometry, instances), first, count,
        instance_count, offset);
}
