// The scene's sky presentation: the stars, clouds and precipitation from the world seed, the tick
// step that moves the precipitation and the clouds, and the flare smoke plumes, all on every
// process.

#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/scene/c_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

void c_scene::seed_sky_presentation(std::uint32_t seed)
{
    // Only a drawing process rebuilds the stars; the server's set-up queued and discarded them.
    if (effect_resources != nullptr && sky.loaded)
    {
        effect_resources->queue_destroy_object(sky.stars);
        sky.build_stars(*effect_resources, seed);
    }
    clouds.init(seed, static_cast<std::uint32_t>(std::max(0, sky_weather.outputs.cloud_count)));
    precipitation.init(seed);
}

void c_scene::tick_weather_particles_and_clouds(c_scene_tick_state& state)
{
    const sky_outputs& outputs = sky_weather.outputs;
    const float rate = static_cast<float>(clock.rate);

    precipitation.wind = outputs.particle_wind;
    precipitation.shown = {outputs.rain_drops, outputs.snow_flakes, outputs.layer_particles};
    precipitation.splash_rate = static_cast<float>(outputs.rain_splashes);
    precipitation.tick(state.viewer);

    clouds.wind_x = outputs.cloud_wind_x;
    clouds.wind_z = outputs.cloud_wind_z;
    clouds.target_count = static_cast<std::uint32_t>(std::clamp(outputs.cloud_count, 0, 256));
    std::array<cloud_swirl_source, c_scene_weather::max_tornadoes> swirls{};
    std::size_t swirl_count = 0;
    for (const c_tornado& tornado : weather.tornadoes)
    {
        if (swirl_count == swirls.size())
            break;
        swirls[swirl_count++] = {tornado.top_pos, tornado.intensity};
    }
    clouds.tick(rate, std::span<const cloud_swirl_source>(swirls.data(), swirl_count), state.viewer);
}

void c_scene::tick_flare_plumes()
{
    // A flare with smoke that burns and whose object holds it gets its plume once.
    for (const vx_shared_ptr<flare_record>& handle : flare_effects.flare_records)
    {
        flare_record* flare = handle.get();
        if (flare == nullptr || !flare->smoke || flare->plume_made || flare->state != flare_state_burning ||
            handle.count() < 2)
            continue;
        flare->plume_made = true;
        if (flare_smoke.size() >= flare_plume_limit)
        {
            console_rate_limited_log().write(
                "flare smoke", "flare smoke: plumes at the limit of 64: a lit flare makes none");
            continue;
        }
        flare_smoke.emplace_back(std::make_unique<c_flare_smoke>())->start_for_flare(handle);
    }
    const float rate = static_cast<float>(clock.rate);
    const auto sea = [this](const vx_vec3d& at) { return static_cast<float>(ocean.surface_height_at(at)); };
    for (std::unique_ptr<c_flare_smoke>& plume : flare_smoke)
    {
        plume->follow_flare();
        plume->tick(rate, clouds, sea);
        plume->place_light();
    }
    std::erase_if(flare_smoke, [](const std::unique_ptr<c_flare_smoke>& plume) { return plume->finished(); });
}
