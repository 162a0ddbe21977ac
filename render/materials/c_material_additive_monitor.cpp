#include "render/materials/c_material_additive_monitor.h"

#include "render/materials/blended_draws.h"

namespace
{
// Binds the target's colour texture on the unit and makes it sample its nearest texel.
void monitor_bind_nearest(std::int32_t unit, const vx_resource_target& target)
{
    const vx_gl_table& g = gl();
    g.active_texture(gl_const::texture0 + static_cast<gl_enum>(unit));
    g.bind_texture(gl_const::texture_2d, target.colour().texture);
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_mag_filter,
                     static_cast<gl_int>(gl_const::nearest));
    g.tex_parameteri(gl_const::texture_2d, gl_const::texture_min_filter,
                     static_cast<gl_int>(gl_const::nearest));
}
} // namespace

void c_material_additive_monitor::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "additive_monitor");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_additive_monitor::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[0], camera.view_projection);
        material_upload::integer(uniforms[2], 0);
        material_upload::integer(uniforms[3], 1);
    }
}

void c_material_additive_monitor::draw(const vx_drawable_geometry<vx_vf_pos_uv_clr>& quad,
                                       const vx_resource_target* video, const vx_resource_target* overlay,
                                       const vx_mat4& world, float video_alpha, float alpha,
                                       std::uint32_t multiply_colour) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[1], world);
    material_upload::scalar(uniforms[4], blended_finite(video_alpha));
    material_upload::scalar(uniforms[5], blended_finite(alpha));
    material_upload::colour_word(uniforms[6], multiply_colour);
    if (video == nullptr || overlay == nullptr)
    {
        return;
    }
    monitor_bind_nearest(0, *video);
    monitor_bind_nearest(1, *overlay);
    blended_draw_drawable_24(quad, attributes[0], attributes[1], attributes[2], false);
}
