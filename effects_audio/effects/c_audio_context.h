#pragma once
// c_audio_context: the scene's sound names and shared audio state: the sound table with its bank,
// the master volume the settings had when the scene was initialised and the program's music
// state. Tick thread only.

#include "effects_audio/effects/c_audio_music_state.h"
#include "effects_audio/sound_bank/sound_table.h"

#include <array>
#include <cstdint>

class vx_audio_state;

class c_audio_context
{
public:
    // Zero words, the program's music state, 499 empty names and an empty bank.
    c_audio_context();
    c_audio_context(const c_audio_context&) = delete;
    c_audio_context& operator=(const c_audio_context&) = delete;
    ~c_audio_context();

    std::array<std::uint32_t, 4> state_words{};
    // The platform's sound state; never locked or read here.
    vx_audio_state* platform_store = nullptr;
    std::uint8_t flag = 0;
    // The "Master" volume of the settings at initialisation.
    float master_volume_at_start = 1.0f;
    c_audio_music_state* music = nullptr;
    sound_table table;
    std::uint64_t trailing_word = 0;
};

// The scene's initialisation: the table's preload, then the store, flag 0, the master volume
// (1 when not a number) and trailing word 0.
void audio_context_initialise(c_audio_context& context, vx_audio_state* platform_store, float master_volume);
