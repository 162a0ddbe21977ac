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
