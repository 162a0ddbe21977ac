#include "world/environment/c_scene_weather.h"

#include "engine/core/data_file.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

void c_scene_weather::load_noise_textures(vx_fair_mutex& file_lock, c_resource_manager_deferred& resources)
{
    for (std::size_t i = 0; i < noise_textures.size(); ++i)
    {
        const vx_string name(noise_texture_names[i]);
        if (!data_file_missing(file_lock, data_location_rom, name))
            resources.create_texture(name, noise_textures[i], 1);
    }
}
