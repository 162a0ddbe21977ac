/*
 * Draws flares into the g-buffer using a noise texture and a timer. init builds the program and
 * fetches the noise, bind uploads the current, previous and next views with the timer, and draw
 * adds a world matrix per range. A draw without a begun material returns at once.
 */
#include "render/materials/c_material_flare.h"

void c_material_flare::init(vx_resource_manager& manager, const c_persistent_data_graphics::data& settings)
{
    program = material_create_program(manager, "flare");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    // The velocity decision has to come first, because its result selects the outputs added on the
    // next line.
    velocity_enabled = material_add_velocity_define(*program, settings);
    material_add_gbuffer_outputs(*program, velocity_enabled);
    noise = material_get_texture(manager, "graphics/noise/fractal_noise_0.txtr");
}

void c_material_flare::bind(const vx_camera& camera, const vx_mat4& previous, const vx_mat4& next,
                            float timer) const
{
    if (!begin())
    {
        return;
    }
    material_upload_views(uniforms[0], uniforms[1], uniforms[2], camera.view_projection, previous, next);
    // If the noise is null, name 0 is bound to unit 0.
    bind_sampler(uniforms[4], 0, noise != nullptr ? noise->name() : 0);
    material_upload::scalar(uniforms[5], timer);
}

void c_material_flare::draw(const vx_resource_geometry& geometry, std::uint32_t first, std::uint32_t count,
                            const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[3], world);
    // The slots run position, normal, uv, colour, which differs from the order in the layout's
    // name, so each handle carries its role.
    material_draw_range(geometry, first, count, material_layouts::pos_clr_uv_normal_36,
                        {{attributes[0], e_vertex_role::position},
                         {attributes[1], e_vertex_role::normal},
                         {attributes[2], e_vertex_role::uv},
                         {attributes[3], e_vertex_role::colour}});
}
