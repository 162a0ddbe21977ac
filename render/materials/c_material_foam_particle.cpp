/*
 * Prepares the foam particle program, uploads what a whole pass shares, then submits geometry one
 * range at a time. init fills the handle arrays and texture pointers that the other methods index,
 * so it has to run first. bind steps the frame counter, starts the program and sets the uniforms
 * except mat_world; draw adds that one and does nothing unless began() holds.
 */
#include "render/materials/c_material_foam_particle.h"

#include <cmath>

void c_material_foam_particle::init(vx_resource_manager& manager,
                                    const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "foam_particle");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The result decides which g-buffer outputs the next call declares, so the velocity define has
    // to be settled first.
    velocity_enabled = material_add_velocity_define(*program, settings);
    material_add_gbuffer_outputs(*program, velocity_enabled);
    noise_0 = material_get_texture(manager, "graphics/noise/fractal_noise_0.txtr");
    noise_1 = material_get_texture(manager, "graphics/noise/fractal_noise_1.txtr");
    falloff = material_get_texture(manager, "graphics/effects/foam/foam_particle.txtr");
    frame_counter = 0;
}

float c_material_foam_particle::spacing_texels(const vx_mat4& m)
{
    // Row x of the matrix times (3.25, 3.25, 3.25, 1), with translation in elements 12 to 15. The
    // identity gives x = 3.25 and w = 1, so the value is 0.5 * 3.25 + 0.5 = 2.125: the result is
    // not clamped to 0..1.
    const float x = 3.25f * (m.m[0] + m.m[4] + m.m[8]) + m.m[12];
    const float w = 3.25f * (m.m[3] + m.m[7] + m.m[11]) + m.m[15];
    const float value = 0.5f * (x / w) + 0.5f;
    // The division has already happened here; a zero w leaves an infinity or NaN in value, which
    // this test discards.
    return w != 0.0f && std::isfinite(value) ? value : 0.5f;
}

void c_material_foam_particle::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                                    const vx_camera& water_camera, const vx_resource_target& water_depth,
                                    const pass_values& values)
{
    // The counter follows the binds, also those whose program did not build.
    if (values.advance)
    {
        ++frame_counter;
    }
    if (!begin())
    {
        return;
    }
    const vx_mat4& water = water_camera.view_projection;
    material_upload::matrix(uniforms[mat_view_proj], camera.view_projection);
    material_upload::matrix(uniforms[mat_view_proj_prev], previous);
    material_upload::matrix(uniforms[mat_view_proj_next], next);
    material_upload::matrix(uniforms[mat_world_to_water_camera], water);
    material_upload::matrix(uniforms[mat_world_to_water_camera_inverse], material_inverse(water));
    // A texture pointer that is null passes name 0, so the pass goes on without that texture.
    bind_sampler(uniforms[texture_noise0], 0, noise_0 != nullptr ? noise_0->name() : 0);
    bind_sampler(uniforms[texture_noise1], 1, noise_1 != nullptr ? noise_1->name() : 0);
    bind_sampler(uniforms[texture_falloff], 2, falloff != nullptr ? falloff->name() : 0);
    bind_sampler(uniforms[texture_water_depth], 3, water_depth.depth().texture);
    material_upload::scalar(uniforms[ocean_spacing_texels], spacing_texels(water));
    material_upload::vec3(uniforms[underwater_color], values.underwater);
    material_upload::boolean(uniforms[is_underwater], values.underwater_flag);
    material_upload::boolean(uniforms[is_undersurface], values.undersurface_flag);
    // The cast comes before the division, which keeps the fraction: a counter of 250 gives 2.5,
    // not 2.
    material_upload::scalar(uniforms[timer], static_cast<float>(frame_counter) / 100.0f);
}

void c_material_foam_particle::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                    std::uint32_t count, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[mat_world], world);
    material_draw_range(geometry, first, count, material_layouts::pos_uv_binormal_44,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::uv},
                         {attributes[2], e_vertex_role::binormal}});
}
