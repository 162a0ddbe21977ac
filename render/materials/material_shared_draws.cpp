/*
 * Sets up buffers and attribute pointers for draws; choosing the program and its uniforms is left
 * to the caller. The screen quad issues its GL calls directly with its own layout, while both mesh
 * draws hand one shared layout to material_draw_range and differ only in range and handles.
 */
#include "render/materials/material_shared_draws.h"

#include "render/materials/material_common.h"

void material_draw_screen_quad(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                               const vx_program_binding* position, const vx_program_binding* coord0)
{
    // The pointers are tested before their names are read, and name 0 would leave no buffer bound
    // for the offsets below.
    if (quad.vertex_buffer == nullptr || quad.index_buffer == nullptr || quad.vertex_buffer->name() == 0 ||
        quad.index_buffer->name() == 0 || quad.index_buffer->uploaded_count() == 0)
    {
        return;
    }
    const vx_gl_table& g = gl();
    g.bind_buffer(gl_const::array_buffer, quad.vertex_buffer->name());
    g.bind_buffer(gl_const::element_array_buffer, quad.index_buffer->name());
    // Three floats fill bytes 0 to 11 and two more bytes 12 to 19, hence the stride of 20.
    static constexpr material_vertex_layout pos_uv_20{
        20,
        {material_layouts::f3(0), material_layouts::none, material_layouts::f2(12), material_layouts::none,
         material_layouts::none, material_layouts::none, material_layouts::none}};
    material_point_attributes(pos_uv_20, {{position, e_vertex_role::position}, {coord0, e_vertex_role::uv}});
    // The null is a byte offset into the bound index buffer, so unbinding has to wait until after
    // this call.
    g.draw_elements(gl_const::triangles, static_cast<gl_sizei>(quad.index_buffer->uploaded_count()),
                    gl_const::unsigned_short, nullptr);
    g.bind_buffer(gl_const::element_array_buffer, 0);
    g.bind_buffer(gl_const::array_buffer, 0);
}

void material_draw_light_mesh(const vx_resource_geometry& mesh, const vx_program_binding* position)
{
    material_draw_range(mesh, 0, 0, material_layouts::pos_clr_normal_28,
                        {{position, e_vertex_role::position}});
}

void material_draw_pos_clr_normal(const vx_resource_geometry& geometry, std::uint32_t first,
                                  std::uint32_t count, const vx_program_binding* position,
                                  const vx_program_binding* colour, const vx_program_binding* normal)
{
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{position, e_vertex_role::position},
                         {colour, e_vertex_role::colour},
                         {normal, e_vertex_role::normal}});
}
