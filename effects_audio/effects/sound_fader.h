#pragma once
// The faders of the sound players: linear blend values counted in steps. Retargeting and stepping
// are the blend value's own rules; durations from data are checked here first.

#include "engine/core/math/easing.h"

// Durations from definitions and configured objects are kept within 1..this many steps.
inline constexpr float sound_fader_max_duration = 3600.0f;
// A duration that is not a number reads this.
inline constexpr float sound_fader_default_duration = 20.0f;

// The duration kept within 1..sound_fader_max_duration; not finite gives the default.
[[nodiscard]] float sound_fader_checked_duration(float duration);

// Value, start and target 0, no change, step 0, linear curve, overshoot 1.7, degree 2.
[[nodiscard]] c_math_blend_value<float> sound_fader_make(float duration);

// Sets a checked duration.
void sound_fader_set_duration(c_math_blend_value<float>& fader, float duration);

// Nothing when the target is already t; otherwise a move of more than 0.1 restarts the step count,
// and the fade runs from the current value to t.
void sound_fader_retarget(c_math_blend_value<float>& fader, float t);

// One step of the fade; returns the value after it.
float sound_fader_step(c_math_blend_value<float>& fader);

// Back to value, start and target 0 with no fade running; the duration stays.
void sound_fader_reset(c_math_blend_value<float>& fader);
