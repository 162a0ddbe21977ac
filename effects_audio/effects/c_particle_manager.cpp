#include "effects_audio/effects/c_particle_manager.h"

#include "engine/core/data_file.h"

void c_particle_manager::load_definitions(vx_fair_mutex& file_lock)
{
    for (particle_definition& definition : definitions)
    {
        // Only presence is known so far; the file's content is the particle system's.
        definition.loaded = !definition.file_name.is_empty() &&
                            !data_file_missing(file_lock, data_location_rom, definition.file_name);
    }
}

bool c_particle_manager::add_timed_light(const timed_light& light)
{
    if (timed_lights.size() >= timed_light_limit)
    {
        ++dropped_lights;
        return false;
    }
    timed_lights.push_back(light);
    return true;
}

bool c_particle_manager::add_flash(const flash_record& flash)
{
    if (flashes.size() >= flash_limit)
    {
        ++dropped_lights;
        return false;
    }
    flashes.push_back(flash);
    return true;
}

void c_particle_manager::age_lights()
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < timed_lights.size(); ++i)
    {
        timed_light& light = timed_lights.at(i);
        if (--light.ticks > 0)
            timed_lights.at(kept++) = light;
    }
    while (timed_lights.size() > kept)
        timed_lights.pop_back();
    flashes.clear_keeping_storage();
}
