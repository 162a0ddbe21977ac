/*
 * Keeps one program-wide record of mood, volume and playlists, which the audio contexts point to.
 */
#include "effects_audio/effects/c_audio_music_state.h"

#include <algorithm>
#include <cmath>

c_audio_music_state::c_audio_music_state()
    : playlists{vx_string("audio/music/main_theme.xml"), vx_string("audio/music/mood_low.xml"),
                vx_string("audio/music/mood_mid.xml"), vx_string("audio/music/mood_high.xml")}
{
}

c_audio_music_state& audio_music_state_get()
{
    static c_audio_music_state state;
    return state;
}

std::uint32_t audio_music_state_set_mood(c_audio_music_state& state, std::uint32_t value)
{
    const std::uint32_t mood = std::min(value, audio_mood_max);
    state.mood = mood;
    // The timer restarts even when the mood is unchanged.
    state.track_timer = 0;
    return mood;
}

void audio_music_state_set_volume(c_audio_music_state& state, float music, float master)
{
    const float volume = music * master;
    // Testing the product also catches 0 times infinity, which is NaN.
    state.music_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void audio_music_state_reset(c_audio_music_state& state)
{
    // Assigns in place, so pointers held by audio contexts stay valid.
    state = c_audio_music_state();
}
