/*
 * Draws static meshes through the helpers shared by the opaque family. init builds the program and
 * fills the binding arrays, bind begins it with the camera's matrices, and draw uploads the
 * per-object values and issues the range. Bindings are addressed by their position in the header's
 * name arrays, so a reordered name there silently redirects an upload here. draw returns early
 * unless began() holds, so bind has to come first.
 */
#include "render/materials/c_material_opaque.h"

#include "render/materials/material_shared_draws.h"

void c_material_opaque::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    velocity_enabled =
        opaque_family_init(*this, manager, "opaque", attribute_names, attributes, uniform_names, uniforms,
                           settings, {{"CLIP_PLANE", "0"}, {"DITHER", "0"}});
}

void c_material_opaque::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next) const
{
    (void)opaque_family_bind(*this, uniforms, camera, previous, next);
}

void c_material_opaque::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                             const vx_mat4& world, const vx_mat4& world_previous, const vx_mat4& world_next,
                             float light_factor, std::uint32_t colour_1, std::uint32_t colour_2,
                             std::uint32_t colour_3, bool preview, bool force_colour,
                             bool disable_colour_replace, bool wireframe) const
{
    if (!began())
    {
        return;
    }
    opaque_family_worlds(uniforms, world, world_previous, world_next);
    material_upload::colour_word(uniforms[6], colour_1);
    material_upload::colour_word(uniforms[7], colour_2);
    material_upload::colour_word(uniforms[8], colour_3);
    material_upload::boolean(uniforms[9], preview);
    material_upload::boolean(uniforms[10], force_colour);
    material_upload::boolean(uniforms[11], disable_colour_replace);
    material_upload::scalar(uniforms[12], light_factor);
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
    // An empty range leaves here too, before the polygon mode is changed.
    if (!wireframe || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    // Only two values differ in the line pass; matrices and other switches persist in the program.
    // The next draw uploads slots 6 and 10 again, so the black does not leak into it.
    material_upload::vec4(uniforms[6], 0.0f, 0.0f, 0.0f, 1.0f);
    material_upload::boolean(uniforms[10], true);
    const vx_gl_table& g = gl();
    g.polygon_mode(gl_const::front_and_back, gl_const::line);
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
    // Polygon mode belongs to the GL context, not the program: left on line, later meshes would
    // come out as outlines.
    g.polygon_mode(gl_const::front_and_back, gl_const::fill);
}
