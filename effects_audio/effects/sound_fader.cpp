/*
 * Makes the linear faders and clears them; a reset writes the five moving fields as plain zeros,
 * which sound_fader_at_rest then reads as settled.
 */
#include "effects_audio/effects/sound_fader.h"

#include <algorithm>
#include <cmath>

c_math_blend_value<float> sound_fader_make(float duration)
{
    return c_math_blend_value<float>(0.0f, sound_fader_checked_duration(duration), e_blend_mode_linear,
                                     e_blend_kind_power);
}

void sound_fader_reset(c_math_blend_value<float>& fader)
{
    fader.target = 0.0f;
    fader.value = 0.0f;
    fader.start = 0.0f;
    fader.change = 0.0f;
    fader.step = 0.0f;
}
