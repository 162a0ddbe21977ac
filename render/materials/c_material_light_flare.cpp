/*
 * Draws light flares in two stages: bind loads what the following draws share, namely two depth
 * textures, the camera and the fog, and draw adds one flare's colour, position and world matrix. A
 * bind must have returned true first, because draw checks began() and otherwise does nothing. Both
 * reach a uniform by its index in uniform_names, so that list and the numbers used here must
 * change together.
 */
#include "render/materials/c_material_light_flare.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"

void c_material_light_flare::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_flare");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
}

bool c_material_light_flare::bind(const vx_camera& camera, float fog_density, std::uint8_t underwater,
                                  const vx_resource_target_multiple* gbuffer,
                                  const vx_resource_target* water_depth) const
{
    // Clearing m_began stops a later draw from running on the state of an earlier successful bind.
    if (gbuffer == nullptr || water_depth == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::integer(uniforms[0], 0);
    material_upload::integer(uniforms[1], 1);
    light_bind_unit(0, gbuffer->depth().texture);
    light_bind_unit(1, water_depth->depth().texture);
    material_upload::matrix(uniforms[3], camera.view);
    material_upload::matrix(uniforms[4], camera.projection);
    material_upload::matrix(uniforms[5], material_inverse(camera.view_projection));
    material_upload::vec3d(uniforms[8], camera.transform.translation());
    // A NaN or infinite density is replaced by 0 before it reaches the shader.
    material_upload::scalar(uniforms[9], post_finite_or("fog_density", fog_density, 0.0f));
    material_upload::integer(uniforms[10], underwater != 0 ? 1 : 0);
    return true;
}

void c_material_light_flare::draw(const vx_drawable_geometry<vx_vf_pos_uv>& quad, const vx_vec3& colour,
                                  const vx_vec3& position, const vx_mat4& world) const
{
    if (!began())
    {
        return;
    }
    material_upload::matrix(uniforms[2], world);
    material_upload::vec3(uniforms[6], colour);
    material_upload::vec3(uniforms[7], position);
    material_draw_screen_quad(quad, attributes[0], attributes[1]);
}
