/*
 * Holds the tuning of the wind, rain and ocean sounds and turns weather into their intensities.
 * Construction clears the voice slots, initialisation fills in the tuning, and the later updates
 * overwrite only intensity or volume.
 */
#include "effects_audio/effects/c_audio_environment_manager.h"
#include "engine/core/math/finite_or.h"

#include <algorithm>
#include <cmath>

namespace
{

// Filled by position in audio_environment_initialise, so the field order must match the braces
// there; swapping two fields of the same type would still compile.
struct environment_values
{
    std::uint8_t first_switch;
    float first_tuning;
    std::uint8_t altitude_switch;
    std::array<float, 2> altitude_pair;
    std::uint8_t second_switch;
    std::uint8_t third_switch;
    float second_tuning;
    float base_intensity;
};

// Puts the record's volume back to 1 but leaves the manager's own volume, the enclosure and the
// voice slots alone, so a volume set earlier has to be set again afterwards.
void initialise_sound(c_audio_environment_sound& sound, const environment_values& values)
{
    sound.first_switch = values.first_switch;
    sound.first_tuning = values.first_tuning;
    sound.altitude_switch = values.altitude_switch;
    sound.altitude_pair = values.altitude_pair;
    sound.second_switch = values.second_switch;
    sound.third_switch = values.third_switch;
    sound.second_tuning = values.second_tuning;
    sound.thresholds = {0.33f, 0.66f, 1.0f};
    sound.base_intensity = values.base_intensity;
    sound.intensity = 0.0f;
    sound.state_flag = 0;
    sound.state_value = 0.0f;
    sound.volume = 1.0f;
}

} // namespace

void audio_environment_level_slot_clear(audio_environment_level_slot& slot)
{
    slot.word_b = 0;
    slot.word_d = 0;
    slot.voice.reset();
}

void audio_environment_sound_construct(c_audio_environment_sound& sound)
{
    for (audio_environment_level_slot& slot : sound.outdoor_slots)
        audio_environment_level_slot_clear(slot);
    for (audio_environment_level_slot& slot : sound.indoor_slots)
        audio_environment_level_slot_clear(slot);
}

c_audio_environment_manager::c_audio_environment_manager()
{
    audio_environment_sound_construct(wind);
    audio_environment_sound_construct(rain);
    audio_environment_sound_construct(ocean);
}

void audio_environment_initialise(c_audio_environment_manager& manager, c_audio_context* context)
{
    initialise_sound(manager.wind, {0, 0.0f, 1, {100.0f, 10.0f}, 0, 1, -20.0f, 0.1f});
    initialise_sound(manager.rain, {0, 0.0f, 0, {0.0f, 0.0f}, 0, 1, -30.0f, 0.0f});
    initialise_sound(manager.ocean, {1, 30.0f, 0, {0.0f, 0.0f}, 1, 0, -80.0f, 0.2f});
    manager.context = context;
}

void audio_environment_update_intensities(c_audio_environment_manager& manager, float wind_strength,
                                          float rain, float air_temperature, bool winter)
{
    const float w = finite_or_zero(wind_strength);
    // At -2 degrees outside winter snow is 2 / 5 = 0.4, so a rain of 0.5 gives 0.5 * 0.6 = 0.3. At
    // -5 or below, or in winter, the rain intensity is 0.
    const float snow = winter ? 1.0f : std::clamp(-finite_or_zero(air_temperature), 0.0f, 5.0f) / 5.0f;
    // The offsets 0.1 and 0.2 equal the base intensities of wind and ocean but are separate
    // literals: changing base_intensity does not move them.
    manager.wind.intensity = 0.1f + 0.7f * w;
    manager.rain.intensity = finite_or_zero(rain) * (1.0f - snow);
    manager.ocean.intensity = 0.2f + 0.8f * w;
}

void audio_environment_set_volume(c_audio_environment_manager& manager, float volume)
{
    manager.volume = volume;
    manager.wind.volume = volume;
    manager.rain.volume = volume;
    manager.ocean.volume = volume;
}
