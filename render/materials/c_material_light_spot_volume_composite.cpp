/*
 * Draws the light-volume target's colour with a single quad. Bind opens the program and sends the
 * screen camera's matrix and the texture. Draw sends no uniforms, so what it shows depends wholly
 * on the last bind.
 */
#include "render/materials/c_material_light_spot_volume_composite.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

void c_material_light_spot_volume_composite::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_spot_volume_composite");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_spot_volume_composite::bind(const vx_camera& screen_camera,
                                                  const vx_resource_target* volumes) const
{
    if (volumes == nullptr)
    {
        // Without this, a draw after a refused bind would still pass began() and run with the
        // matrix and texture of an earlier pass.
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[0], screen_camera.view_projection);
    post_bind_sampler(uniforms[1], 0, volumes->colour().texture);
    return true;
}

void c_material_light_spot_volume_composite::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad) const
{
    if (!began())
    {
        return;
    }
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
