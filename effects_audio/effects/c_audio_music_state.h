#pragma once
// c_audio_music_state: the one music state of the program: the four playlist names, the music
// volume and the mood 0..4 the server sets. No music is played on the server; the playback words
// are kept for a music player. Created on first use (thread-safe) and kept until the program ends;
// written on the tick thread only.

#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

inline constexpr std::uint32_t audio_mood_max = 4;

class c_audio_music_state
{
public:
    c_audio_music_state();

    std::uint32_t tuning_count_a = 60;
    std::array<vx_string, 4> playlists;
    float music_volume = 1.0f;
    std::uint32_t tuning_count_b = 5;
    // Playback state.
    std::uint8_t playback_flag = 0;
    std::uint16_t playback_word = 0;
    std::int32_t track_index = -1;
    std::uint32_t track_timer = 0;
    std::uint64_t playback_position = 0;
    std::uint32_t mood = 0;
};

// The program's music state; the first call makes it.
[[nodiscard]] c_audio_music_state& audio_music_state_get();
// The mood from a server's value: the value below 4, else 4. Sets the mood and restarts the track
// timer; gives the clamped value, which the caller writes back into its event.
std::uint32_t audio_music_state_set_mood(c_audio_music_state& state, std::uint32_t value);
// Music volume = music x master, clamped to 0..1 (0 when not a number).
void audio_music_state_set_volume(c_audio_music_state& state, float music, float master);
// Back to the initial values (tests).
void audio_music_state_reset(c_audio_music_state& state);
