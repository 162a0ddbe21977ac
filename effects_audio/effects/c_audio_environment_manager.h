#pragma once
// c_audio_environment_manager: the three environment sounds that come from no object (wind, rain
// and ocean), each with an intensity the weather writes every tick from the weather at the viewer,
// and the "Environment" volume. Their six files per sound are ids of the sound table (wind 10-15,
// ocean 16-21, rain 22-27). Nothing mixes them on the server: the records keep the levels for a
// sound output. Tick thread only.

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/vx_shared_ptr.h"

#include <array>
#include <cstdint>

class c_audio_context;

// One voice slot of an environment file.
struct audio_environment_level_slot
{
    std::uint32_t word_a = 0;
    std::uint32_t word_b = 0;
    std::uint32_t word_c = 0;
    std::uint16_t word_d = 0;
    vx_shared_ptr<sound_voice> voice;
};

struct c_audio_environment_sound
{
    std::uint8_t first_switch = 0;
    float first_tuning = 0.0f;
    std::uint8_t altitude_switch = 0;
    std::array<float, 2> altitude_pair{};
    std::uint8_t second_switch = 0;
    std::uint8_t third_switch = 0;
    float second_tuning = 0.0f;
    // One per level file: low, medium, high.
    std::array<float, 3> thresholds{};
    // The least intensity of the environment.
    float base_intensity = 0.0f;
    float intensity = 0.0f;
    std::array<std::uint32_t, 2> unset_words{};
    // Set while the spawning state is current, cleared when the simulation is entered.
    std::uint8_t state_flag = 0;
    float state_value = 0.0f;
    // The "Environment" volume.
    float volume = 1.0f;
    // How far the listener is inside an enclosure (0 outside, 1 inside), written every tick.
    float enclosure = 0.0f;
    std::uint32_t unset_word = 0;
    std::array<audio_environment_level_slot, 3> outdoor_slots;
    std::array<audio_environment_level_slot, 3> indoor_slots;
};

// Clears the record's six level slots.
void audio_environment_sound_construct(c_audio_environment_sound& sound);
// Word b and d 0, the voice reference null.
void audio_environment_level_slot_clear(audio_environment_level_slot& slot);

class c_audio_environment_manager
{
public:
    c_audio_environment_manager();

    c_audio_context* context = nullptr;
    float volume = 1.0f;
    c_audio_environment_sound wind;
    c_audio_environment_sound rain;
    c_audio_environment_sound ocean;
};

// The scene's initialisation: each record's values and the context.
void audio_environment_initialise(c_audio_environment_manager& manager, c_audio_context* context);
// The weather's intensities: wind 0.1 + 0.7 w, rain r (1 - s) with s 1 in the winter season,
// else clamp(-t, 0, 5) / 5 for the air temperature t, ocean 0.2 + 0.8 w. A value that is not a
// number counts as 0.
void audio_environment_update_intensities(c_audio_environment_manager& manager, float wind_strength,
                                          float rain, float air_temperature, bool winter);
// The manager's and the three records' volume.
void audio_environment_set_volume(c_audio_environment_manager& manager, float volume);
