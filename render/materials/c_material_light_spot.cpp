/*
 * Draws spot lights as cones, each with its own shadow map and profile texture. bind fills units
 * 0, 1, 2 and 5 with the textures the lights share, and draw fills units 3 and 4 for one light
 * before drawing its cone. init also makes the white profile that draw falls back on, so it must
 * come before both.
 */
#include "render/materials/c_material_light_spot.h"

#include "render/materials/light_material_common.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"
#include "render/materials/spot_material_common.h"

void c_material_light_spot::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_spot");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    white_profile = spot_make_white_profile(manager);
}

bool c_material_light_spot::bind(const vx_camera& camera, float fog_density,
                                 const vx_resource_target_multiple* gbuffer,
                                 const vx_resource_target* water_depth, const vx_vec3& underwater_colour,
                                 std::uint8_t underwater) const
{
    if (gbuffer == nullptr || water_depth == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[1], camera.view_projection);
    material_upload::matrix(uniforms[2], material_inverse(camera.view_projection));
    // All six samplers are numbered here, including units 3 and 4, whose textures change with each
    // light and are bound in draw.
    for (std::int32_t unit = 0; unit < 6; ++unit)
    {
        material_upload::integer(uniforms[4 + static_cast<std::size_t>(unit)], unit);
    }
    // Colour comes first here, so g-buffer texture 1 goes to unit 0 and texture 0, the normals, to
    // unit 1.
    light_bind_unit(0, light_gbuffer_texture(*gbuffer, 1));
    light_bind_unit(1, light_gbuffer_texture(*gbuffer, 0));
    light_bind_unit(2, gbuffer->depth().texture);
    light_bind_unit(5, water_depth->depth().texture);
    // Any non-zero byte becomes 1; 255, for example, uploads as 1.
    material_upload::integer(uniforms[12], underwater != 0 ? 1 : 0);
    material_upload::vec3(uniforms[13], underwater_colour);
    material_upload::scalar(uniforms[14], post_finite_or("fog_density", fog_density, 0.0f));
    material_upload::vec3d(uniforms[15], camera.transform.translation());
    return true;
}

void c_material_light_spot::draw(const vx_resource_geometry& cone, const vx_mat4& world,
                                 const c_render_queue::spot_light_entry& light,
                                 const vx_mat4& world_to_shadow) const
{
    if (!began() || !spot_light_drawable("spot", light, world))
    {
        return;
    }
    const vx_vec3 position = world.translation();
    material_upload::matrix(uniforms[0], world);
    material_upload::matrix(uniforms[3], world_to_shadow);
    // The cone's origin is the matrix's translation: (10, 2, -4) with range 15 uploads as (10, 2,
    // -4, 15).
    material_upload::vec4(uniforms[10], position.x, position.y, position.z, light.range);
    material_upload::vec3(uniforms[11], light.color);
    // The pointer is used without a test of its own because spot_light_drawable has already turned
    // back a light whose shadow target is gone, so that check must stay ahead of this line.
    light_bind_shadow_unit(3, spot_shadow_target(light)->depth().texture);
    light_bind_unit(4, spot_profile_texture(light, white_profile));
    material_draw_light_mesh(cone, attributes[0]);
}
