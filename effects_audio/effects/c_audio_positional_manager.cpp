/*
 * Answers play requests with an empty handle while counting them, and drops the references to a
 * voice from the channels and the voice list on request. Voices are matched by address alone.
 */
#include "effects_audio/effects/c_audio_positional_manager.h"

void audio_positional_fader_destruct(audio_positional_fader& record)
{
    record.fader = c_math_blend_value<float>();
    record.platform_store = nullptr;
}

c_audio_positional_manager::~c_audio_positional_manager()
{
    voices.destroy();
    for (sound_channel_slot& slot : channels)
        slot.voice.reset();
    audio_positional_fader_destruct(master_fader);
}

sound_handle& c_audio_positional_manager::play(sound_handle& out, const vx_string& /*file_name*/,
                                               const vx_vec3d& /*position*/, float /*r1*/, float /*r2*/,
                                               float /*r3*/, float /*r4*/, float /*r5*/, bool /*flag1*/,
                                               bool /*flag2*/)
{
    ++play_requests;
    return out.construct();
}

void c_audio_positional_manager::release_voice(const sound_voice* voice)
{
    if (voice == nullptr)
        return;
    for (sound_channel_slot& slot : channels)
    {
        if (slot.voice.get() == voice)
            slot.voice.reset();
    }
    // Removing keeps the order and shrinks the list's storage as it empties.
    std::uint32_t i = 0;
    // The index stays put after an erase because the next entry moves into that place. Advancing
    // would skip the second of two neighbouring entries for the same voice.
    while (i < voices.size())
    {
        if (voices.at(i).voice.get() == voice)
        {
            sound_handle removed = voices.erase_at(i);
            sound_handle_reset(removed);
        }
        else
        {
            ++i;
        }
    }
}
