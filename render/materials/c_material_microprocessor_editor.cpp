/*
 * Draws the editor's textured pieces from either a drawable or a resource mesh. Both draws check
 * their input, pass the per-piece values to the shared upload and then issue the geometry,
 * differing only in how its buffers are described. Slots are reached by number through the
 * program, so its uniforms and attributes must keep the order of the base material.
 */
#include "render/materials/c_material_microprocessor_editor.h"

#include "render/materials/blended_draws.h"

void c_material_microprocessor_editor::init(vx_resource_manager& manager)
{
    load_program(manager, "shaders/microprocessor_editor");
}

// Dereferences the program without a test, so a caller has to check it first, as both draws do.
void c_material_microprocessor_editor::upload(const vx_resource_texture& texture, const vx_mat4& world,
                                              std::uint32_t multiply_colour, float alpha) const
{
    // Slots of the basic textured material: view-projection, world, sampler, alpha, multiply colour.
    material_upload::matrix(&program->uniform(1), world);
    // Slots 0 and 2 are not written here: the view-projection and the sampler keep what was set
    // before the draw.
    material_upload::scalar(&program->uniform(3), blended_finite(alpha));
    material_upload::colour_word(&program->uniform(4), multiply_colour);
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, texture.name());
}

void c_material_microprocessor_editor::draw_geometry(const vx_drawable_geometry<vx_vf_pos_uv_clr>& drawable,
                                                     const vx_resource_texture* texture, const vx_mat4& world,
                                                     std::uint32_t multiply_colour, float alpha) const
{
    // The tests run in order, each pointer before its use. A vertex buffer named 0 has no GL
    // object yet, and an uploaded count of 0 leaves no indices to draw. The guard asks whether the
    // program is usable, not whether it has begun, so beginning the material is up to the caller.
    if (program == nullptr || !program->usable() || texture == nullptr || drawable.vertex_buffer == nullptr ||
        drawable.index_buffer == nullptr || drawable.vertex_buffer->name() == 0 ||
        drawable.index_buffer->uploaded_count() == 0)
    {
        return;
    }
    upload(*texture, world, multiply_colour, alpha);
    blended_draw_drawable_24(drawable, &program->attribute(0), &program->attribute(1), &program->attribute(2),
                             false);
}

void c_material_microprocessor_editor::draw_mesh(const vx_resource_geometry& geometry,
                                                 const vx_resource_texture* texture, const vx_mat4& world,
                                                 std::uint32_t multiply_colour, float alpha) const
{
    if (program == nullptr || !program->usable() || texture == nullptr ||
        material_range_count(geometry, 0, 0) == 0)
    {
        return;
    }
    upload(*texture, world, multiply_colour, alpha);
    // Attribute 1 is uv and attribute 2 colour, although the vertex layout stores colour first;
    // the roles pair them.
    material_draw_range(geometry, 0, 0, blended_layouts::pos_clr_uv_24,
                        {{&program->attribute(0), e_vertex_role::position},
                         {&program->attribute(1), e_vertex_role::uv},
                         {&program->attribute(2), e_vertex_role::colour}});
}
