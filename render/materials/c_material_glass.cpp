/*
 * Draws glass panes in two stages: bind starts the program and uploads the values a pass shares,
 * and draw adds the world matrix and override colour of one pane range. The shared uploads sit in
 * a free function over a plain handle array, so another class with the same first twelve uniforms
 * can reuse them. Draws depend on a bind whose begin() succeeded.
 */
#include "render/materials/c_material_glass.h"

#include "engine/platform/root/vx_platform_api.h"
#include "render/materials/blended_draws.h"

// Expects the program to be started already, as the uploads go to the current one. Indices 0 and
// 3, the world matrix and override colour, are left out because draw sets them for its own range.
void glass_bind_uniforms(const std::array<vx_program_binding*, 12>& uniforms, std::uint32_t width,
                         std::uint32_t height, const vx_camera& camera, const glass_pass& pass)
{
    material_upload::matrix(uniforms[1], camera.view_projection);
    material_upload::vec3d(uniforms[2], camera.transform.translation());
    material_upload::vec3(uniforms[4], pass.sky_colour_up);
    material_upload::vec3(uniforms[5], pass.sky_colour_down);
    material_upload::rand_offset(uniforms[7]);
    material_upload::scalar(uniforms[6], blended_finite(pass.fog_density));
    // Without a target, name 0 goes to unit 0, so a texture left there by an earlier pass is not
    // picked up.
    vx_material::bind_sampler(uniforms[9], 0,
                              pass.water_depth != nullptr ? pass.water_depth->depth().texture : 0);
    material_upload::vec2(uniforms[8], static_cast<float>(width), static_cast<float>(height));
    material_upload::boolean(uniforms[10], pass.underwater);
    material_upload::matrix(uniforms[11], material_inverse(camera.view_projection));
}

void c_material_glass::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "glass");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    program->add_fragment_define("CLIP_PLANE", "0");
}

void c_material_glass::bind(const vx_platform_api& platform, const vx_camera& camera,
                            const glass_pass& pass) const
{
    if (begin())
    {
        // The window size is read again at each bind, so a resize takes effect with the next one.
        glass_bind_uniforms(uniforms, platform.get_width(), platform.get_height(), camera, pass);
    }
}

void c_material_glass::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                            const vx_mat4& world, std::uint32_t override_colour) const
{
    // An empty range returns before the uploads, leaving the uniforms as the previous draw set
    // them.
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::colour_word(uniforms[3], override_colour);
    material_draw_range(geometry, first, count, material_layouts::pos_clr_normal_28,
                        {{attributes[0], e_vertex_role::position}, {attributes[1], e_vertex_role::normal}});
}
