#include "render/materials/c_material_debug.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"

void c_material_debug::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "debug");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_debug::bind(const vx_camera& camera, std::uint8_t buffer_index) const
{
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[0], camera.view_projection);
    for (std::int32_t unit = 0; unit < 6; ++unit)
    {
        material_upload::integer(uniforms[1 + static_cast<std::size_t>(unit)], unit);
    }
    material_upload::integer(uniforms[8], buffer_index);
    return true;
}

void c_material_debug::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                            const vx_resource_target_multiple* gbuffer, const vx_resource_target* ssao,
                            const vx_resource_target* water_depth, const vx_vec3& override_colour) const
{
    if (!began() || gbuffer == nullptr || ssao == nullptr || water_depth == nullptr)
    {
        return;
    }
    light_bind_unit(0, gbuffer->depth().texture);
    light_bind_unit(1, light_gbuffer_texture(*gbuffer, 0));
    light_bind_unit(2, light_gbuffer_texture(*gbuffer, 1));
    light_bind_unit(3, ssao->colour().texture);
    if (gbuffer->colours().size() == 3)
    {
        light_bind_unit(4, light_gbuffer_texture(*gbuffer, 2));
    }
    light_bind_unit(5, water_depth->depth().texture);
    material_upload::vec3(uniforms[7], override_colour);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
