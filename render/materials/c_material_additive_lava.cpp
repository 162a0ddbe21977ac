#include "render/materials/c_material_additive_lava.h"

#include "render/materials/blended_draws.h"
#include "render/materials/material_shared_draws.h"

void c_material_additive_lava::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "additive_lava");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

void c_material_additive_lava::bind(const vx_camera& camera) const
{
    if (begin())
    {
        material_upload::matrix(uniforms[1], camera.view_projection);
    }
}

void c_material_additive_lava::draw(const vx_resource_geometry& geometry, std::uint32_t first,
                                    std::uint32_t count, const vx_mat4& world, float additive_factor,
                                    float ash_density, float fog_density, float time) const
{
    if (!began() || material_range_count(geometry, first, count) == 0)
    {
        return;
    }
    material_upload::matrix(uniforms[0], world);
    material_upload::scalar(uniforms[2], blended_finite(additive_factor));
    material_upload::scalar(uniforms[3], blended_finite(time));
    material_upload::scalar(uniforms[4], blended_finite(ash_density));
    material_upload::scalar(uniforms[5], blended_finite(fog_density));
    material_draw_pos_clr_normal(geometry, first, count, attributes[0], attributes[1], attributes[2]);
}
