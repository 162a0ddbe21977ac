/*
 * Loads all entries under one audio lock, then marks the bank as loaded.
 */
#include "effects_audio/effects/c_creature_sound_bank.h"

void c_creature_sound_bank::load(vx_audio_state& audio)
{
    const auto lock = audio.lock();
    for (vx_shared_ptr<vx_audio_sample>& entry : entries)
        vx_audio_sample_load(entry, vx_string());
    m_loaded = true;
}
