#include "render/materials/c_material_blur.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

#include <cmath>

void c_material_blur::init(vx_resource_manager& manager, bool horizontal, bool aware)
{
    depth_aware = aware;
    program = material_create_program(manager, "gaussian_blur");
    material_register_attributes(*program, attribute_names, attributes);
    for (std::size_t i = 0; i < 4; ++i)
    {
        uniforms[i] = program->add_uniform(uniform_names[i]);
    }
    uniforms[4] = depth_aware ? program->add_uniform(uniform_names[4]) : nullptr;
    program->add_fragment_define(horizontal ? "HORIZONTAL_BLUR" : "VERTICAL_BLUR", "");
    program->add_fragment_define("DEPTH_AWARE", depth_aware ? "1" : "0");
}

bool c_material_blur::bind(const vx_camera& camera, float radius, float size) const
{
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[0], camera.view_projection);
    material_upload::integer(uniforms[1], 0);
    if (depth_aware)
    {
        material_upload::integer(uniforms[4], 1);
    }
    material_upload::scalar(uniforms[2], std::isfinite(radius) ? radius : 0.0f);
    material_upload::scalar(uniforms[3], std::isfinite(size) ? size : 0.0f);
    return true;
}

float c_material_blur::step_of(const vx_resource_target& source, bool horizontal)
{
    return post_inverse_side(horizontal ? source.width() : source.height());
}

void c_material_blur::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_resource_target* source,
                           const vx_resource_target_base* depth) const
{
    if (!began() || source == nullptr || (depth_aware && depth == nullptr))
    {
        return;
    }
    light_bind_unit(0, source->colour().texture);
    if (depth_aware)
    {
        light_bind_unit(1, material_colour_texture(*depth));
    }
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
