#include "effects_audio/effects/sound_source.h"

#include "effects_audio/records/sfx_data.h"

#include <algorithm>

void sound_source::construct()
{
    destroy();
    position = {};
    pitch = 1.0f;
    bind_count = 0;
    start_count = 0;
    play_once_count = 0;
}

void sound_source::bind(const sfx_data* new_entry)
{
    entry = new_entry;
    variant_count = new_entry != nullptr ? new_entry->layers.size() : 0;
    ++bind_count;
}

void sound_source::set_playing(bool on, const vx_vec3d& new_position)
{
    position = new_position;
    if (on && state != e_sound_source_state::playing)
    {
        state = e_sound_source_state::playing;
        ++start_count;
    }
    else if (!on && state == e_sound_source_state::playing)
    {
        state = e_sound_source_state::ending;
    }
}

void sound_source::set_levels(float new_volume, float new_pitch, float intensity)
{
    volume = new_volume;
    pitch = new_pitch;
    current_intensity += std::clamp(intensity - current_intensity, -0.1f, 0.1f);
}

void sound_source::play_at(const vx_vec3d& new_position, float new_volume, float new_pitch)
{
    position = new_position;
    volume = new_volume;
    pitch = new_pitch;
    ++play_once_count;
}

void sound_source::select_loop_variant(std::uint32_t variant)
{
    loop_variant = variant_count == 0 ? 0 : std::min(variant, variant_count - 1);
}

void sound_source::destroy()
{
    loop_variant = 0;
    volume = 0.0f;
    current_intensity = 0.0f;
    state = e_sound_source_state::idle;
    entry = nullptr;
    variant_count = 0;
}
