/*
 * Draws sea foam geometry into the g-buffer. Init builds the program to suit the graphics settings
 * and looks up two noise textures. Bind sends the values of the pass and binds its textures, and
 * draw adds the world matrix of each mesh. The frame counter links one bind to the next, as the
 * noise scroll is computed from it.
 */
#include "render/materials/c_material_ocean_foam.h"

void c_material_ocean_foam::init(vx_resource_manager& manager,
                                 const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "ocean_foam");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The velocity setting has to be known first, because the g-buffer outputs added next depend
    // on it.
    velocity_enabled = material_add_velocity_define(*program, settings);
    material_add_gbuffer_outputs(*program, velocity_enabled);
    noise_0 = material_get_texture(manager, "graphics/noise/fractal_noise_0.txtr");
    noise_1 = material_get_texture(manager, "graphics/noise/fractal_noise_1.txtr");
    frame_counter = 0;
}

void c_material_ocean_foam::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                                 const vx_resource_target_base& depth, const pass_values& values)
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
    material_upload::matrix(uniforms[mat_view], camera.view);
    material_upload::matrix(uniforms[mat_view_proj], camera.view_projection);
    material_upload::matrix(uniforms[mat_view_proj_prev], previous);
    material_upload::matrix(uniforms[mat_view_proj_next], next);
    material_upload::vec3(uniforms[underwater_color], values.underwater);
    material_bind_wave_texture(uniforms[texture_wave_height_scale], uniforms[world_to_texture_scale],
                               uniforms[world_offset], values.wave_texture, values.world_offset);
    // The oil textures go as a pair: if either is null, neither sampler is bound. The blend factor
    // below is sent in both cases.
    if (values.oil_spill_a != nullptr && values.oil_spill_b != nullptr)
    {
        bind_sampler(uniforms[texture_oil_spill_a], 1, values.oil_spill_a->name());
        bind_sampler(uniforms[texture_oil_spill_b], 2, values.oil_spill_b->name());
    }
    material_upload::scalar(uniforms[oil_spill_blend], values.oil_spill_blend);
    material_upload::vec3d(uniforms[camera_position], camera.transform.translation());
    bind_sampler(uniforms[texture_depth], 3, material_colour_texture(depth));
    // A noise texture that was not found binds name 0, which in GL means no texture, instead of
    // dereferencing null.
    bind_sampler(uniforms[texture_noise0], 4, noise_0 != nullptr ? noise_0->name() : 0);
    bind_sampler(uniforms[texture_noise1], 5, noise_1 != nullptr ? noise_1->name() : 0);
    // The cast comes before the division to keep the fraction: a counter of 250 gives 2.5, where
    // integer division would hold at 2 and jump once per 100 counts.
    material_upload::scalar(uniforms[noise_scroll_timer], static_cast<float>(frame_counter) / 100.0f);
    material_upload_wave(
        {uniforms[wave_timer], uniforms[wave_origin], uniforms[wave_magnitude], uniforms[whirlpool_factor]},
        values.wave);
}

void c_material_ocean_foam::draw(const vx_resource_geometry& geometry, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[mat_world], world);
    // Vertices store uv before normal, while the attributes are listed as position, normal, uv.
    // Pairing by role keeps attributes[1] on the normal.
    material_draw_range(geometry, 0, 0, material_layouts::pos_uv_normal_32,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::normal},
                         {attributes[2], e_vertex_role::uv}});
}
