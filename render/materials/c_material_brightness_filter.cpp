#include "render/materials/c_material_brightness_filter.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

void c_material_brightness_filter::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "bloom_filter");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_brightness_filter::bind(const vx_camera& camera) const
{
    return post_bind_diffuse(*this, camera, uniforms[0], uniforms[1]);
}

void c_material_brightness_filter::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad,
                                        const vx_resource_target* source) const
{
    if (!began() || source == nullptr)
    {
        return;
    }
    light_bind_unit(0, source->colour().texture);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
