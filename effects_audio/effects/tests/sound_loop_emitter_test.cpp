#include "effects_audio/effects/sound_loop_emitter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

float step(sound_loop_emitter& sound, bool playing, float gain = 1.0f)
{
    return sound.update(playing, {4.0, 5.0, 6.0}, gain, 1.0f, 0.25f, 0.5f, 0.75f, 4.0f);
}

} // namespace

TEST(SoundLoopEmitter, StartLoopEndAndRestartFromTheEnd)
{
    sound_loop_emitter sound;
    EXPECT_EQ(sound.state, e_sound_loop_state::idle);
    EXPECT_FLOAT_EQ(sound.fader_time, 10.0f);
    EXPECT_FLOAT_EQ(step(sound, false), 0.0f);
    EXPECT_EQ(sound.state, e_sound_loop_state::idle);

    // Fader time 4: a quarter per call; the loop begins once it reaches 0.75.
    EXPECT_FLOAT_EQ(step(sound, true), 0.25f);
    EXPECT_EQ(sound.state, e_sound_loop_state::start);
    EXPECT_EQ(sound.position, (vx_vec3d{4.0, 5.0, 6.0}));
    step(sound, true);
    EXPECT_EQ(sound.state, e_sound_loop_state::start);
    EXPECT_FLOAT_EQ(step(sound, true), 0.75f);
    EXPECT_EQ(sound.state, e_sound_loop_state::loop);
    EXPECT_FLOAT_EQ(step(sound, true), 1.0f);
    EXPECT_FLOAT_EQ(step(sound, true), 1.0f);

    EXPECT_FLOAT_EQ(step(sound, false), 0.75f);
    EXPECT_EQ(sound.state, e_sound_loop_state::end);
    // Playing again during the end part starts over from the start part.
    EXPECT_FLOAT_EQ(step(sound, true), 1.0f);
    EXPECT_EQ(sound.state, e_sound_loop_state::loop);
    for (int i = 0; i < 4; ++i)
    {
        step(sound, false);
    }
    EXPECT_EQ(sound.state, e_sound_loop_state::idle);
    EXPECT_FLOAT_EQ(sound.fader, 0.0f);
}

TEST(SoundLoopEmitter, LevelsMoveAtMostTheirLargestChange)
{
    sound_loop_emitter sound;
    step(sound, true, 1.0f);
    // Gain changes at most 0.25 per call, pitch at most 0.5.
    EXPECT_FLOAT_EQ(sound.gain, 0.25f);
    EXPECT_FLOAT_EQ(sound.pitch, 0.5f);
    step(sound, true, 1.0f);
    step(sound, true, 1.0f);
    step(sound, true, 1.0f);
    step(sound, true, 1.0f);
    EXPECT_FLOAT_EQ(sound.gain, 1.0f);
    EXPECT_FLOAT_EQ(sound.pitch, 1.0f);
    // A target that is not a number leaves the level where it is.
    step(sound, true, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(sound.gain, 1.0f);
}
