/*
 * Drives three looping sounds tick by tick and reads the level, fader, state and file names they
 * leave in their fields. Each test owns its sounds and passes the switch, position and target
 * values to update once per tick, so a count of calls is a count of fade steps. Random draws are
 * counted by seeding the thread's generator, ticking the sound and asking draws_since how far the
 * generator has moved. That question takes a value itself, so a test seeds again before it starts
 * another count.
 */
#include "effects_audio/effects/c_audio_context.h"
#include "effects_audio/effects/switched_loop_sound.h"
#include "effects_audio/effects/triggered_loop_sound.h"
#include "effects_audio/effects/underwater_sound.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "effects_audio/sound_bank/sound_table.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

const vx_vec3d player_at{5.0, -1.0, 7.0};

// How many values the thread's generator gave since `seed` was set: the next value is matched
// against a generator of our own advanced that many times.
std::uint32_t draws_since(std::uint32_t seed)
{
    // Takes one value from the generator under test, which leaves it one step further on than the
    // sound left it.
    const std::uint32_t next = random_next();
    std::uint32_t own = seed;
    // The index of the match is the number of values drawn before this call: if the first own
    // value matches, nothing was drawn. The search covers 0 to 63 draws.
    for (std::uint32_t n = 0; n < 64; ++n)
    {
        if (random_lcg_next(own) == next)
            return n;
    }
    // Outside the range the loop can return, so a failed match can't pass for a real count.
    return 1000;
}

} // namespace

TEST(TriggeredLoopSound, FlipsDrawOnceAndTheLevelFollowsTheIntensity)
{
    {
        // No binding: flips and levels are ignored, nothing is drawn.
        triggered_loop_sound sound;
        random_seed(77);
        // Three flips in a row, each of which would draw once if a binding were set.
        sound.update(player_at, true, 1.0f);
        sound.update(player_at, false, 1.0f);
        sound.update(player_at, true, 1.0f);
        EXPECT_EQ(draws_since(77), 0u);
        EXPECT_FALSE(sound.on);
        EXPECT_FLOAT_EQ(sound.level, 0.0f);
    }
    int binding = 0;
    triggered_loop_sound sound;
    sound.audio_binding = &binding;
    random_seed(91);
    sound.update(player_at, true, 1.0f);
    EXPECT_EQ(draws_since(91), 1u);
    // The tick that switches the sound on already moves the level, so there is no silent first
    // tick.
    EXPECT_FLOAT_EQ(sound.level, 1.0f / 30.0f);
    random_seed(91);
    // These 29 ticks and the one above make 30 steps of 1/30. The level is then compared with 1
    // exactly, so rounding in the sum must not leave it just short or just over. The switch
    // doesn't change here, hence no draws.
    for (int i = 1; i < 30; ++i)
        sound.update(player_at, true, 1.0f);
    EXPECT_EQ(draws_since(91), 0u);
    EXPECT_EQ(sound.level, 1.0f);
    EXPECT_TRUE(sound.loop_is_playing());

    // Exactly 0.5 holds the level; so does an intensity that is not a number.
    random_seed(91);
    sound.update(player_at, false, 1.0f);
    // Switching back on is a flip and draws, even though an intensity of 0.5 leaves the level at
    // the 29/30 reached by the off tick.
    sound.update(player_at, true, 0.5f);
    EXPECT_EQ(draws_since(91), 2u);
    EXPECT_FLOAT_EQ(sound.level, 1.0f - 1.0f / 30.0f);
    sound.update(player_at, true, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(sound.level, 1.0f - 1.0f / 30.0f);

    // Off falls by 1/30 a tick and stops at 0; the loop plays only above 0.01.
    std::uint32_t ticks = 0;
    // The bound of 100 ends the loop even if the level stops falling. From 29/30, steps of 1/30
    // need 29 ticks.
    while (sound.level > 0.0f && ticks < 100)
    {
        const float before = sound.level;
        sound.update(player_at, false, 1.0f);
        // The last step may be shorter than 1/30, because the level stops at 0 and does not go
        // below it.
        EXPECT_NEAR(before - sound.level, std::min(before, 1.0f / 30.0f), 1e-6f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 29u);
    EXPECT_FALSE(sound.loop_is_playing());
}

TEST(SwitchedLoopSound, VolumeSlewsAndTheStateStaysAtStartWhileOn)
{
    struct slew_case
    {
        const char* what;
        float step;
        std::vector<float> volumes;
    };
    // With a step of 0.25 the volume goes 0.25, 0.5, 0.75 and then moves only the remaining 0.05
    // to land on 0.8 without overshooting. A step of 1 gets there in one call.
    const slew_case cases[] = {
        {"step 1", 1.0f, {0.8f}},
        {"step 0.25", 0.25f, {0.25f, 0.5f, 0.75f, 0.8f}},
    };
    for (const slew_case& c : cases)
    {
        switched_loop_sound sound;
        sound.pitch = 1.0f;
        for (float expected : c.volumes)
        {
            sound.update(true, player_at, 0.8f, 1.0f, c.step, 1.0f, 0.75f, 10.0f);
            EXPECT_FLOAT_EQ(sound.volume, expected) << c.what;
        }
        EXPECT_EQ(sound.state, e_switched_sound_state::start) << c.what;
    }

    // On: the fader rises to 1 over its ten steps and the state never reaches loop; off: end, and
    // the fader falls back to 0.
    switched_loop_sound sound;
    std::vector<float> values;
    for (int i = 0; i < 12; ++i)
        values.push_back(sound.update(true, player_at, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 10.0f));
    // The first call reads the fader at its starting value, so call n (from 0) gives n/10 and the
    // full level comes on the eleventh call.
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_FLOAT_EQ(values[5], 0.5f);
    EXPECT_FLOAT_EQ(values[10], 1.0f);
    EXPECT_EQ(sound.state, e_switched_sound_state::start);
    EXPECT_EQ(sound.position, player_at);
    sound.update(false, player_at, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 10.0f);
    EXPECT_EQ(sound.state, e_switched_sound_state::end);
    // Twelve calls are enough for the ten falling steps. The state rests at end afterwards and
    // does not return to idle, even with the fader at 0.
    for (int i = 0; i < 12; ++i)
        sound.update(false, player_at, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 10.0f);
    EXPECT_EQ(sound.state, e_switched_sound_state::end);
    EXPECT_FLOAT_EQ(sound.fader.get(), 0.0f);

    // A loop start time of 1 or more leaves the fader where it is in the start part.
    switched_loop_sound late;
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(late.update(true, player_at, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 10.0f), 0.0f);
}

TEST(SwitchedLoopSound, FadeDurationsAndTargetsThatAreNotNumbersAreHeld)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct duration_case
    {
        const char* what;
        float duration;
        float kept;
    };
    // Zero and negative durations become one step, while NaN leaves the fader with the 20 steps it
    // already had.
    const duration_case cases[] = {{"0", 0.0f, 1.0f}, {"-1", -1.0f, 1.0f}, {"NaN", nan, 20.0f}};
    for (const duration_case& c : cases)
    {
        switched_loop_sound sound;
        float value = 0.0f;
        // The longest case needs 21 calls, one that reads the start value and 20 steps, so 25
        // calls finish the fade in each case. Volume and pitch get NaN targets throughout and must
        // stay at the 0 they started from.
        for (int i = 0; i < 25; ++i)
            value = sound.update(true, player_at, nan, nan, 1.0f, nan, 0.75f, c.duration);
        EXPECT_FLOAT_EQ(sound.fader.duration, c.kept) << c.what;
        EXPECT_FLOAT_EQ(value, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(sound.volume, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(sound.pitch, 0.0f) << c.what;
        for (int i = 0; i < 25; ++i)
            value = sound.update(false, player_at, 0.0f, 1.0f, 1.0f, 1.0f, 0.75f, c.duration);
        EXPECT_FLOAT_EQ(value, 0.0f) << c.what;
    }
}

TEST(SwitchedLoopSound, ConfigurationInternsTheNamesAndCopiesTheObjectsValues)
{
    c_sound_bank bank;
    int binding = 0;
    switched_loop_sound_config config;
    config.start_filename = "audio/bell_start.ogg";
    config.loop_filename = "audio/bell_loop.ogg";
    // A path that climbs out with ".." is the one the bank refuses; the other two are interned.
    config.end_filename = "../elsewhere.ogg";
    config.range_inner = 4.0f;
    config.range_outer = 40.0f;
    config.audio_gain = 0.6f;
    config.underwater_affected = true;
    switched_loop_sound sound;
    sound.configure(&bank, config, &binding);
    EXPECT_EQ(sound.start_file, "audio/bell_start.ogg");
    EXPECT_EQ(sound.loop_file, "audio/bell_loop.ogg");
    // A name the bank refuses stays empty.
    EXPECT_TRUE(sound.end_file.is_empty());
    EXPECT_FLOAT_EQ(sound.inner_range, 4.0f);
    EXPECT_FLOAT_EQ(sound.outer_range, 40.0f);
    // The configured gain becomes the volume at once, without the slew that update applies.
    EXPECT_FLOAT_EQ(sound.volume, 0.6f);
    EXPECT_FLOAT_EQ(sound.pitch, 1.0f);
    EXPECT_FLOAT_EQ(sound.second_level, 1.0f);
    EXPECT_EQ(sound.audio_binding, &binding);
    EXPECT_TRUE(sound.underwater_affected);
}

TEST(UnderwaterSound, NamesComeFromTheTableAndTheLoopFadesInUnderTheSurface)
{
    c_audio_context context;
    // The table is filled before bind_names, which looks the file names up in it.
    sound_table_preload(context.table);
    underwater_sound sound;
    sound.bind_names(nullptr, context);
    EXPECT_EQ(sound.loop_file, "audio/fx2/marlinvale_underwater_loop.ogg");
    EXPECT_EQ(sound.submerge_files[0], "audio/fx2/marlinvale_water_submerge_01.ogg");
    EXPECT_EQ(sound.submerge_files[2], "audio/fx2/marlinvale_water_submerge_03.ogg");
    EXPECT_EQ(sound.emerge_files[0], "audio/fx2/marlinvale_water_emerge_01.ogg");
    EXPECT_EQ(sound.emerge_files[2], "audio/fx2/marlinvale_water_emerge_03.ogg");

    // One tick under: one submerge, then one emerge, never the loop (its fader stays at 0).
    random_seed(5);
    sound.update(player_at, true);
    EXPECT_TRUE(sound.under_water);
    EXPECT_EQ(sound.listener_position, player_at);
    // Coming up after a single tick must leave the fader's target at 0; otherwise the loop would
    // begin to fade in above the surface.
    sound.update(player_at, false);
    EXPECT_EQ(draws_since(5), 2u);
    EXPECT_FLOAT_EQ(sound.fader.target, 0.0f);
    EXPECT_FLOAT_EQ(sound.fader.get(), 0.0f);

    // Staying under fades the loop in over ten steps, with no further draw.
    sound.update(player_at, true);
    // Seeded after the tick that goes under, so that the draw for its submerge sound is not
    // counted among the steady ticks.
    random_seed(5);
    std::vector<float> values;
    for (int i = 0; i < 12; ++i)
    {
        sound.update(player_at, true);
        values.push_back(sound.fader.get());
    }
    EXPECT_EQ(draws_since(5), 0u);
    // The first steady tick still reads 0 and each later one adds a tenth, so values[n] is n/10
    // until it holds at 1.
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_FLOAT_EQ(values[1], 0.1f);
    EXPECT_FLOAT_EQ(values[9], 0.9f);
    EXPECT_FLOAT_EQ(values[10], 1.0f);
    EXPECT_FLOAT_EQ(values[11], 1.0f);
}
