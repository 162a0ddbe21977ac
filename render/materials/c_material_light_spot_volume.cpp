/*
 * Lights the air inside spot cones, one cone mesh per draw, within a pass opened by bind. Bind
 * sends the cameras, fog, step count and noise offset and fills texture units 0 and 3. Draw then
 * fills units 1 and 2 with the light's own profile and shadow map, so these change from light to
 * light while the rest stays. Init has to run first, as it also makes the white profile that draw
 * falls back on.
 */
#include "render/materials/c_material_light_spot_volume.h"

#include "render/materials/material_shared_draws.h"
#include "render/materials/post_material_common.h"
#include "render/materials/spot_material_common.h"

void c_material_light_spot_volume::init(vx_resource_manager& manager)
{
    program = material_create_program(manager, "light_spot_volume");
    material_register_attributes(*program, attribute_names, attributes);
    material_register_uniforms(*program, uniform_names, uniforms);
    white_profile = spot_make_white_profile(manager);
}

bool c_material_light_spot_volume::bind(const vx_camera& camera, const vx_camera& water_camera,
                                        float fog_density, const vx_resource_target_base* depth,
                                        const vx_resource_target* water_depth,
                                        const vx_vec3& underwater_colour, std::int32_t sample_steps) const
{
    if (depth == nullptr || water_depth == nullptr)
    {
        m_began = false;
        return false;
    }
    if (!begin())
    {
        return false;
    }
    material_upload::matrix(uniforms[1], camera.view_projection);
    material_upload::matrix(uniforms[3], water_camera.view_projection);
    // Slots 4 to 7 are the four samplers in the order of uniform_names and take units 0 to 3:
    // depth 0, profile 1, shadow 2, water depth 3. Reordering the names would silently pair
    // samplers with the wrong units.
    for (std::int32_t unit = 0; unit < 4; ++unit)
    {
        material_upload::integer(uniforms[4 + static_cast<std::size_t>(unit)], unit);
    }
    light_bind_unit(0, material_colour_texture(*depth));
    light_bind_unit(3, water_depth->depth().texture);
    material_upload::vec3d(uniforms[12], camera.transform.translation());
    material_upload::vec3(uniforms[13], camera.axis_z);
    material_upload::scalar(uniforms[14], post_finite_or("fog_density", fog_density, 0.0f));
    material_upload::vec3(uniforms[18], underwater_colour);
    material_upload::integer(uniforms[17], sample_steps);
    // The timer is static, so binds of every material of this class advance the same sequence. Its
    // value is read once so that both components are equal.
    const float t = timer.next();
    material_upload::vec2(uniforms[15], t, t);
    return true;
}

void c_material_light_spot_volume::draw(const vx_resource_geometry& cone, const vx_mat4& world,
                                        const vx_vec3& direction,
                                        const c_render_queue::spot_light_entry& light,
                                        const vx_mat4& world_to_shadow, std::uint8_t camera_inside) const
{
    // This has to stay ahead of the shadow unit below, which dereferences the light's shadow
    // target without a test of its own.
    if (!began() || !spot_light_drawable("spot volume", light, world))
    {
        return;
    }
    const vx_vec3 position = world.translation();
    material_upload::matrix(uniforms[0], world);
    material_upload::matrix(uniforms[2], world_to_shadow);
    // The light's position is the translation of the cone's world matrix, and w carries the range:
    // a cone at (3, 5, 2) with range 40 goes as (3, 5, 2, 40).
    material_upload::vec4(uniforms[8], position.x, position.y, position.z, light.range);
    material_upload::vec3(uniforms[9], direction);
    material_upload::scalar(uniforms[10], light.angle);
    material_upload::vec3(uniforms[11], light.color);
    material_upload::integer(uniforms[16], camera_inside != 0 ? 1 : 0);
    light_bind_unit(1, spot_profile_texture(light, white_profile));
    light_bind_shadow_unit(2, spot_shadow_target(light)->depth().texture);
    material_draw_light_mesh(cone, attributes[0]);
}
