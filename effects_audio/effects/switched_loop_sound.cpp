/*
 * Keeps a switched sound's state, volume, pitch and fader from one tick to the next. Each update
 * checks the duration, slews the levels, takes the state from `on`, aims the fader by that state
 * and steps it once. The volume and pitch slew apart from the fader, whose value is only returned.
 */
#include "effects_audio/effects/switched_loop_sound.h"

#include "effects_audio/effects/sound_fader.h"
#include "effects_audio/sound_bank/c_sound_bank.h"

#include <algorithm>
#include <cmath>

namespace
{

// `from` moved toward `to` by at most `step`; a target or step that is not a number moves nothing.
float slew(float from, float to, float step)
{
    if (!std::isfinite(to) || !std::isfinite(step))
        return from;
    // Only the size of the step counts: -0.5 and 0.5 both move 0 toward 1 by 0.5.
    const float limit = std::fabs(step);
    return from + std::clamp(to - from, -limit, limit);
}

} // namespace

void switched_loop_sound::construct()
{
    start_handle.construct();
    loop_handle.construct();
    end_handle.construct();
    start_file = vx_string();
    loop_file = vx_string();
    end_file = vx_string();
    position = {};
    inner_range = 0.0f;
    outer_range = 0.0f;
    volume = 0.0f;
    pitch = 0.0f;
    second_level = 0.0f;
    fader = sound_fader_make(fade_steps);
    state = e_switched_sound_state::idle;
    audio_binding = nullptr;
    underwater_affected = false;
}

void switched_loop_sound::configure(c_sound_bank* bank, const switched_loop_sound_config& config,
                                    void* new_audio_binding)
{
    if (bank != nullptr)
    {
        start_file = sound_bank_get_or_add(*bank, config.start_filename);
        loop_file = sound_bank_get_or_add(*bank, config.loop_filename);
        end_file = sound_bank_get_or_add(*bank, config.end_filename);
    }
    inner_range = config.range_inner;
    outer_range = config.range_outer;
    // slew adds to the stored volume without checking it, so a NaN kept here would survive every
    // later update.
    volume = std::isfinite(config.audio_gain) ? config.audio_gain : 0.0f;
    pitch = 1.0f;
    second_level = 1.0f;
    audio_binding = new_audio_binding;
    underwater_affected = config.underwater_affected;
}

float switched_loop_sound::update(bool on, const vx_vec3d& at, float volume_target, float pitch_target,
                                  float volume_step, float pitch_step, float loop_start_time,
                                  float fade_duration)
{
    // Done before the step divides by it. A duration cut below the steps already counted makes the
    // fader snap to its target, unless a retarget restarts the count.
    sound_fader_set_duration(fader, fade_duration);
    position = at;
    volume = slew(volume, volume_target, volume_step);
    pitch = slew(pitch, pitch_target, pitch_step);
    if (on && (state == e_switched_sound_state::idle || state == e_switched_sound_state::end))
    {
        state = e_switched_sound_state::start;
        start_handle.construct();
    }
    else if (!on && (state == e_switched_sound_state::start || state == e_switched_sound_state::loop))
    {
        state = e_switched_sound_state::end;
        end_handle.construct();
    }
    switch (state)
    {
    case e_switched_sound_state::start:
        if (loop_start_time < 1.0f)
        {
            loop_handle.construct();
            sound_fader_retarget(fader, 1.0f);
        }
        break;
    case e_switched_sound_state::loop:
        sound_fader_retarget(fader, 1.0f);
        break;
    case e_switched_sound_state::end:
        // Repeated every tick, yet only the first call starts a fade, since later ones find the
        // target already set. A fader settled at 1 over 10 steps returns 1, then 0.9.
        sound_fader_retarget(fader, 0.0f);
        break;
    case e_switched_sound_state::idle:
        break;
    }
    return sound_fader_step(fader);
}

void switched_loop_sound::release()
{
    sound_handle_reset(end_handle);
    sound_handle_reset(loop_handle);
    sound_handle_reset(start_handle);
}
