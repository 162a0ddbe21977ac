/*
 * Runs a strike through two phases: flash_length ticks of random flicker, then a fade of
 * flash_factor until the effect switches itself off. strike puts the counter back to 0 and tick
 * moves it on; with no strike running, tick returns at once and takes no random value.
 */
#include "world/environment/c_lightning_effect.h"

#include "engine/core/math/vx_mat.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <cmath>
#include <numbers>
#include <string>

void c_lightning_effect::construct()
{
    // A counter equal to the length means no flash is running, so is_flashing is false before the
    // first strike.
    flash_counter = default_flash_length;
    flash_length = default_flash_length;
    active = false;
    bolt_index = 0;
    bolt_rotation = vx_mat3();
    light.id = vx_string("lightning_omni");
    light.color = {100.0f, 100.0f, 100.0f};
    light.radius = light_range;
    light.is_on = false;
    light_parameter = 100.0f;
    flash_factor = 0.5f;
}

void c_lightning_effect::load_assets(c_resource_manager_deferred* resources, vx_fair_mutex& file_lock)
{
    // The mesh cache reads below "rom/"; the meshes lie below its data folder.
    for (std::size_t i = 0; i < bolt_meshes.size() && resources != nullptr; ++i)
        resources->get_mesh(
            file_lock, vx_string(("data/meshes/lightning_state_0" + std::to_string(i + 1) + ".mesh").c_str()),
            bolt_meshes[i]);
    for (std::size_t i = 0; i < 6; ++i)
    {
        const std::string n = "0" + std::to_string(i + 1) + ".ogg";
        thunder_close[i] = vx_string(("audio/fx5/lightning_close_" + n).c_str());
        thunder_mid[i] = vx_string(("audio/fx5/lightning_mid_" + n).c_str());
        thunder_far[i] = vx_string(("audio/fx5/lightning_far_" + n).c_str());
    }
}

void c_lightning_effect::release(c_resource_manager_deferred& resources)
{
    for (vx_shared_ptr<c_resource_mesh>& mesh : bolt_meshes)
        resources.release_mesh(mesh);
}

void c_lightning_effect::strike(const vx_vec3d& position)
{
    // No bolt is chosen here: the first tick does it, because 0 is a multiple of 5.
    flash_counter = 0;
    active = true;
    light.is_on = true;
    flash_factor = 1.0f;
    light.lightning_position = position;
}

void c_lightning_effect::tick(const std::function<float()>& fraction,
                              const std::function<std::uint32_t()>& next)
{
    if (!active)
        return;
    if (flash_counter < flash_length)
    {
        // Maps 0 to 1 onto 0.00001 to 1, so the light's radius never reaches zero.
        const float intensity = fraction() * 0.99999f + 0.00001f;
        light.radius = light_range * intensity;
        light.color = {light_colour * intensity, light_colour * intensity, light_colour * intensity};
        // With the default 15 ticks the bolt and its turn change at 0, 5 and 10.
        if (flash_counter % 5 == 0)
        {
            bolt_index = static_cast<std::uint16_t>(next() % 3);
            bolt_rotation = vx_mat3_rotation_y(fraction() * 2.0f * std::numbers::pi_v<float>);
        }
        flash_factor = 0.5f;
        // The last flash tick overrides the flicker, so the light stays at full range and colour
        // through the fade.
        if (flash_counter == flash_length - 1)
        {
            light.radius = light_range;
            light.color = {light_colour, light_colour, light_colour};
        }
        ++flash_counter;
        return;
    }
    flash_factor *= fade_per_tick;
    // From 0.5 the fade needs 53 ticks to fall below the limit. The negated test also ends the
    // effect if the factor is NaN.
    if (!(flash_factor >= off_below))
    {
        light.is_on = false;
        active = false;
    }
}
