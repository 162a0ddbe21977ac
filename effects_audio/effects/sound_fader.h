#pragma once
// The faders of the sound players: linear blend values counted in steps. Retargeting and stepping
// are the blend value's own rules; durations from data are checked here first.

#include "engine/core/math/easing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// Durations from definitions and configured objects are kept within 1..this many steps.
inline constexpr float sound_fader_max_duration = 3600.0f;
// A duration that is not a number reads this.
inline constexpr float sound_fader_default_duration = 20.0f;

// The duration kept within 1..sound_fader_max_duration; not finite gives the default. Inline:
// the switched sounds check theirs every tick.
[[nodiscard]] inline float sound_fader_checked_duration(float duration)
{
    if (!std::isfinite(duration))
        return sound_fader_default_duration;
    return std::clamp(duration, 1.0f, sound_fader_max_duration);
}

// Value, start and target 0, no change, step 0, linear curve, overshoot 1.7, degree 2.
[[nodiscard]] c_math_blend_value<float> sound_fader_make(float duration);

// Sets a checked duration.
inline void sound_fader_set_duration(c_math_blend_value<float>& fader, float duration)
{
    fader.duration = sound_fader_checked_duration(duration);
}

// Nothing when the target is already t; otherwise a move of more than 0.1 restarts the step count,
// and the fade runs from the current value to t. The blend value's own rule, inline: every source
// retargets and steps its faders several times a tick.
inline void sound_fader_retarget(c_math_blend_value<float>& fader, float t)
{
    if (t == fader.target)
        return;
    if (std::fabs(t - fader.target) > 0.1f)
        fader.step = 0.0f;
    fader.start = fader.value;
    fader.target = t;
    fader.change = t - fader.value;
}

// Settled on its target with no fade running, bit for bit as a snap leaves it.
inline bool sound_fader_at_rest(const c_math_blend_value<float>& fader)
{
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const std::uint32_t target = bits(fader.target);
    return (bits(fader.change) | bits(fader.step)) == 0u && bits(fader.value) == target &&
           bits(fader.start) == target;
}

// One step of the fade; returns the value after it. The linear curve inline (start + change x
// step / duration), any other curve through the blend value.
inline float sound_fader_step(c_math_blend_value<float>& fader)
{
    if (fader.mode != e_blend_mode_linear)
    {
        fader.update();
        return fader.get();
    }
    // At rest the snap below would store what is already there: nothing to write.
    if (sound_fader_at_rest(fader))
        return fader.value;
    if (std::fabs(fader.change) > 0.001f && fader.step <= fader.duration)
    {
        if (fader.step != 0.0f)
            fader.value = fader.change * fader.step / fader.duration + fader.start;
        fader.step += 1.0f;
        return fader.value;
    }
    fader.value = fader.target;
    fader.start = fader.target;
    fader.change = 0.0f;
    fader.step = 0.0f;
    return fader.value;
}

// Back to value, start and target 0 with no fade running; the duration stays.
void sound_fader_reset(c_math_blend_value<float>& fader);
