/*
 * Moves a start, loop and end sound through its parts with one fader, which also decides when the
 * loop begins and when the end part finishes. Each update first moves gain and pitch, then takes
 * the state from `playing`, then moves the fader, so a switch already counts in the same call.
 * Releasing touches only the handles, not the state or levels.
 */
#include "effects_audio/effects/sound_loop_emitter.h"

#include <algorithm>
#include <cmath>

namespace
{

// `from` moved towards `to` by at most `step`; a step that is not a positive number moves nothing.
float approach(float from, float to, float step)
{
    // Written as a negated test so that a NaN step returns here too.
    if (!(step > 0.0f) || !std::isfinite(to))
    {
        return from;
    }
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

} // namespace

float sound_loop_emitter::update(bool playing, const vx_vec3d& at, float target_gain, float target_pitch,
                                 float max_gain_change, float max_pitch_change, float loop_from,
                                 float new_fader_time)
{
    position = at;
    gain = approach(gain, target_gain, max_gain_change);
    pitch = approach(pitch, target_pitch, max_pitch_change);
    if (new_fader_time > 0.0f && std::isfinite(new_fader_time))
    {
        fader_time = new_fader_time;
    }
    if (playing && (state == e_sound_loop_state::idle || state == e_sound_loop_state::end))
    {
        state = e_sound_loop_state::start;
    }
    else if (!playing && (state == e_sound_loop_state::start || state == e_sound_loop_state::loop))
    {
        state = e_sound_loop_state::end;
    }
    const float step = 1.0f / fader_time;
    switch (state)
    {
    case e_sound_loop_state::start:
        fader = approach(fader, 1.0f, step);
        // From 0 with steps of 0.1 and `loop_from` 0.25, the third call reaches 0.3 and enters the
        // loop.
        if (fader >= loop_from)
        {
            state = e_sound_loop_state::loop;
        }
        break;
    case e_sound_loop_state::loop:
        fader = approach(fader, 1.0f, step);
        break;
    case e_sound_loop_state::end:
        fader = approach(fader, 0.0f, step);
        if (fader <= 0.0f)
        {
            state = e_sound_loop_state::idle;
        }
        break;
    case e_sound_loop_state::idle:
        break;
    }
    return fader;
}

void sound_loop_emitter::release()
{
    sound_handle_reset(end_sound);
    sound_handle_reset(loop_sound);
    sound_handle_reset(start_sound);
}
