/*
 * Draws an ash cloud shaped by a heightmap and a noise texture. init registers the names and
 * outputs, bind uploads the camera and the two sampler units, and draw binds the textures to those
 * units, sends the cloud's values and draws the range. draw clears both units afterwards.
 */
#include "render/materials/c_material_volcanic_ash.h"

#include "render/materials/blended_draws.h"
#include "render/materials/material_shared_draws.h"

void c_material_volcanic_ash::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "volcanic_ash");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    material_add_gbuffer_outputs(*program, false);
}

void c_material_volcanic_ash::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[2], camera.view_projection);
        // Unit 0 is the heightmap and unit 1 the noise, as draw binds them; swapping only one side
        // would exchange the textures.
        material_upload::integer(uniforms[0], 0);
        material_upload::integer(uniforms[1], 1);
    }
}

void c_material_volcanic_ash::draw(const vx_resource_texture* noise, const vx_resource_texture* heightmap,
                                   const vx_resource_geometry& geometry, std::uint32_t first,
                                   std::uint32_t count, const vx_mat4& world,
                                   const volcanic_ash_cloud& cloud) const
{
    // All tests come before the first texture call, so a skipped draw leaves the GL bindings
    // untouched.
    if (!began() || noise == nullptr || heightmap == nullptr ||
        material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, heightmap->name());
    g.active_texture(gl_const::texture0 + 1);
    g.bind_texture(gl_const::texture_2d, noise->name());
    material_upload::matrix(uniforms[3], world);
    material_upload::scalar(uniforms[4], blended_finite(cloud.animation));
    material_upload::vec3(uniforms[5], cloud.heightmap_min);
    material_upload::vec3(uniforms[6], cloud.heightmap_max);
    material_upload::scalar(uniforms[7], blended_finite(cloud.volcano_height));
    material_upload::scalar(uniforms[8], blended_finite(cloud.eruption_radius));
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
    // Unbinding from unit 1 down to unit 0 also leaves unit 0 active for the code that follows.
    g.active_texture(gl_const::texture0 + 1);
    g.bind_texture(gl_const::texture_2d, 0);
    g.active_texture(gl_const::texture0);
    g.bind_texture(gl_const::texture_2d, 0);
}
