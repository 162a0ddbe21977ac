/*
 * Draws glass panes cut by a plane, using the "glass" program with clipping switched on. bind
 * shares its uploads with the unclipped class, while draw adds the pane's own matrix, colour and
 * plane. The plane belongs to the draw, so one bind can serve panes with different planes.
 */
#include "render/materials/c_material_glass_clip.h"

#include "engine/platform/root/vx_platform_api.h"
#include "render/materials/blended_draws.h"

void c_material_glass_clip::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "glass");
    material_register_attributes(*program, attribute_names, attributes);
    // Taking the name list from c_material_glass keeps the indices equal, which
    // glass_bind_uniforms depends on.
    material_register_uniforms(*program, c_material_glass::uniform_names, uniforms);
    // Held outside the array, whose size of twelve is part of that function's parameter type.
    clip_plane = program->add_uniform("clip_plane");
    program->add_fragment_define("CLIP_PLANE", "1");
}

void c_material_glass_clip::bind(const vx_platform_api& platform, const vx_camera& camera,
                                 const glass_pass& pass) const
{
    if (begin())
    {
        glass_bind_uniforms(uniforms, platform.get_width(), platform.get_height(), camera, pass);
    }
}

void c_material_glass_clip::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                 std::uint32_t count, const vx_mat4& world, std::uint32_t override_colour,
                                 const vx_plane& plane) const
{
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::colour_word(uniforms[3], override_colour);
    // Uploaded for each non-empty range, since the uniform would otherwise keep the previous
    // pane's plane.
    blended_upload_clip_plane(clip_plane, plane);
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
