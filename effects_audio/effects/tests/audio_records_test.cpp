/*
 * Exercises the positional manager, the shared music state, the environment manager and the
 * context through their public calls and fields. The positional tests build voices of their own
 * and watch reference counts, while the level tests share one music state that the fixture resets
 * around each of them. Several cases feed NaN or out-of-range input to pin down the clamping.
 */
#include "effects_audio/effects/c_audio_context.h"
#include "effects_audio/effects/c_audio_environment_manager.h"
#include "effects_audio/effects/c_audio_music_state.h"
#include "effects_audio/effects/c_audio_positional_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

sound_handle voice_handle(const vx_shared_ptr<sound_voice>& voice)
{
    sound_handle handle;
    // copy_from takes a further reference, so the caller's pointer stays valid and the handle
    // counts as one more holder.
    handle.voice.copy_from(voice);
    return handle;
}

TEST(AudioPositionalManager, PlayGivesAnEmptyHandleAndCountsTheRequest)
{
    c_audio_positional_manager manager;
    sound_handle handle;
    // A live voice and a nonzero tag go in, so the checks below show that play clears the handle
    // rather than finding it empty.
    handle.voice.reset_new(new sound_voice);
    handle.tag = 9;
    sound_handle& out = manager.play(handle, vx_string("audio/fx/connector_small.ogg"), {1.0, 2.0, 3.0}, 5.0f,
                                     30.0f, 1.0f, 1.0f, 1.0f, false, true);
    EXPECT_EQ(&out, &handle);
    EXPECT_EQ(handle.voice.get(), nullptr);
    EXPECT_EQ(handle.tag, 0u);
    EXPECT_EQ(manager.play_requests, 1u);
    EXPECT_TRUE(manager.voices.empty());
    EXPECT_EQ(manager.master_fader.fader.get(), 1.0f);
    EXPECT_EQ(manager.master_fader.fader.duration, 10.0f);
}

TEST(AudioPositionalManager, ReleasingAVoiceDropsEveryReferenceTheManagerHolds)
{
    c_audio_positional_manager manager;
    vx_shared_ptr<sound_voice> voice;
    voice.reset_new(new sound_voice);
    vx_shared_ptr<sound_voice> other;
    other.reset_new(new sound_voice);
    // The voice sits in two channels and twice in the list, so removing only the first match would
    // fail. The other voice shows that unrelated entries stay.
    manager.channels[2].voice.copy_from(voice);
    manager.channels[9].voice.copy_from(voice);
    manager.channels[4].voice.copy_from(other);
    manager.voices.push_back(voice_handle(voice));
    manager.voices.push_back(voice_handle(voice));
    manager.voices.push_back(voice_handle(other));

    // A null voice changes nothing.
    manager.release_voice(nullptr);
    EXPECT_EQ(manager.voices.size(), 3u);
    // One reference is the test's own, two are in channels and two in the list.
    EXPECT_EQ(voice.count(), 5u);

    manager.release_voice(voice.get());
    EXPECT_EQ(manager.channels[2].voice.get(), nullptr);
    EXPECT_EQ(manager.channels[9].voice.get(), nullptr);
    EXPECT_EQ(manager.channels[4].voice.get(), other.get());
    ASSERT_EQ(manager.voices.size(), 1u);
    EXPECT_EQ(manager.voices.at(0).voice.get(), other.get());
    EXPECT_EQ(voice.count(), 1u);
}

class AudioLevels : public testing::Test
{
protected:
    // The music state outlives each test, so it is reset on both sides to keep values from leaking
    // between tests.
    void SetUp() override { audio_music_state_reset(audio_music_state_get()); }
    void TearDown() override { audio_music_state_reset(audio_music_state_get()); }
};

TEST_F(AudioLevels, MoodIsClampedToFourAndRestartsTheTrack)
{
    c_audio_music_state& music = audio_music_state_get();
    EXPECT_EQ(music.track_index, -1);
    EXPECT_EQ(music.playlists[3], "audio/music/mood_high.xml");
    // 0xFFFFFFFF must clamp to 4 as a large unsigned number, not to 0 as -1 would.
    const std::pair<std::uint32_t, std::uint32_t> moods[] = {{7, 4}, {3, 3}, {0, 0}, {0xFFFFFFFFu, 4}};
    for (const auto& [value, expected] : moods)
    {
        // Set nonzero again on each pass, so the 0 expected below has to come from the call.
        music.track_timer = 120;
        EXPECT_EQ(audio_music_state_set_mood(music, value), expected) << value;
        EXPECT_EQ(music.mood, expected);
        EXPECT_EQ(music.track_timer, 0u);
    }
}

TEST_F(AudioLevels, MusicVolumeIsMusicTimesMasterWithinZeroToOne)
{
    const struct
    {
        // The product 1 x 2 is cut to 1, a negative one to 0, and NaN counts as 0.
        float music, master, expected;
    } cases[] = {{0.5f, 0.5f, 0.25f}, {1.0f, 2.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {NAN, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        audio_music_state_set_volume(audio_music_state_get(), c.music, c.master);
        EXPECT_EQ(audio_music_state_get().music_volume, c.expected) << c.music << " x " << c.master;
    }
}

TEST_F(AudioLevels, EnvironmentRecordsTakeTheirValuesIntensitiesAndVolume)
{
    // Declared before the manager, which keeps a plain pointer to it, so it is destroyed after the
    // manager.
    auto context = std::make_unique<c_audio_context>();
    EXPECT_EQ(context->music, &audio_music_state_get());
    c_audio_environment_manager manager;
    audio_environment_initialise(manager, context.get());
    EXPECT_EQ(manager.context, context.get());
    const c_audio_environment_sound& wind = manager.wind;
    EXPECT_EQ(wind.thresholds, (std::array<float, 3>{0.33f, 0.66f, 1.0f}));
    EXPECT_EQ(wind.base_intensity, 0.1f);
    EXPECT_EQ(wind.second_tuning, -20.0f);
    EXPECT_EQ(wind.altitude_switch, 1);
    EXPECT_EQ(wind.altitude_pair, (std::array<float, 2>{100.0f, 10.0f}));
    EXPECT_EQ(manager.rain.second_tuning, -30.0f);
    EXPECT_EQ(manager.rain.altitude_switch, 0);
    EXPECT_EQ(manager.ocean.first_switch, 1);
    EXPECT_EQ(manager.ocean.first_tuning, 30.0f);
    EXPECT_EQ(manager.ocean.base_intensity, 0.2f);

    const struct
    {
        // Wind alone moves the ocean from 0.2 to 1. Rain of 1 gives 0.5 at temperature -2.5, 0 at
        // -5 and 0 in winter even at 10; NaN inputs give the same result as no wind and no rain.
        float wind, rain, temperature;
        bool winter;
        float wind_intensity, rain_intensity, ocean_intensity;
    } weather[] = {
        {0.0f, 0.0f, 10.0f, false, 0.1f, 0.0f, 0.2f}, {1.0f, 0.0f, 10.0f, false, 0.8f, 0.0f, 1.0f},
        {0.0f, 1.0f, 10.0f, false, 0.1f, 1.0f, 0.2f}, {0.0f, 1.0f, -2.5f, false, 0.1f, 0.5f, 0.2f},
        {0.0f, 1.0f, -5.0f, false, 0.1f, 0.0f, 0.2f}, {0.0f, 1.0f, 10.0f, true, 0.1f, 0.0f, 0.2f},
        {NAN, NAN, NAN, false, 0.1f, 0.0f, 0.2f},
    };
    for (const auto& w : weather)
    {
        audio_environment_update_intensities(manager, w.wind, w.rain, w.temperature, w.winter);
        EXPECT_FLOAT_EQ(manager.wind.intensity, w.wind_intensity) << w.wind;
        EXPECT_FLOAT_EQ(manager.rain.intensity, w.rain_intensity) << w.rain << " at " << w.temperature;
        EXPECT_FLOAT_EQ(manager.ocean.intensity, w.ocean_intensity) << w.wind;
    }

    audio_environment_set_volume(manager, 0.3f);
    for (const c_audio_environment_sound* sound : {&manager.wind, &manager.rain, &manager.ocean})
        EXPECT_EQ(sound->volume, 0.3f);
    EXPECT_EQ(manager.volume, 0.3f);
}

TEST(AudioContext, InitialisationPreloadsTheTable)
{
    auto context = std::make_unique<c_audio_context>();
    // Empty before initialisation, so the 498 names counted below come from that call alone.
    EXPECT_TRUE(context->table.bank.file_names.empty());
    audio_context_initialise(*context, nullptr, 0.8f);
    EXPECT_EQ(context->table.bank.file_names.size(), 498u);
    EXPECT_EQ(context->master_volume_at_start, 0.8f);
    EXPECT_EQ(sound_table_get_name(context->table, 149), "audio/fx/connector_small.ogg");
}

} // namespace
