#pragma once
// sound_loop_emitter: a sound with start, loop and end parts played at a world position with
// faded gain. This build keeps the state only; nothing is heard on the server, and the audio
// context is an opaque pointer (null there).

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

enum class e_sound_loop_state : std::uint8_t
{
    idle = 0,
    start = 1,
    loop = 2,
    end = 3,
};

class sound_loop_emitter
{
public:
    sound_loop_emitter() = default;
    sound_loop_emitter(const sound_loop_emitter&) = delete;
    sound_loop_emitter& operator=(const sound_loop_emitter&) = delete;
    ~sound_loop_emitter() { release(); }

    // Stores the position; moves gain and pitch towards their targets by at most the given
    // changes; playing from idle or the end part enters the start part, which passes into the
    // loop once the fader reaches `loop_from`; not playing during start or loop enters the end
    // part, which goes idle when the fader is back at 0. The fader moves by 1 / `fader_time` per
    // call towards 1 while starting or looping and towards 0 while ending. Returns the fader.
    float update(bool playing, const vx_vec3d& at, float target_gain, float target_pitch,
                 float max_gain_change, float max_pitch_change, float loop_from, float new_fader_time);
    // Releases the end, loop and start handles, in that order.
    void release();

    sound_handle start_sound;
    sound_handle loop_sound;
    sound_handle end_sound;
    vx_string start_name;
    vx_string loop_name;
    vx_string end_name;
    vx_vec3d position;
    float gain = 0.0f;
    float pitch = 0.0f;
    float range_inner = 0.0f;
    float range_outer = 0.0f;
    float base_gain = 0.0f;
    // The two levels the owner gives with the ranges.
    float level_a = 0.0f;
    float level_b = 0.0f;
    bool underwater_affected = false;
    float fader = 0.0f;
    float fader_time = 10.0f;
    e_sound_loop_state state = e_sound_loop_state::idle;
    // The audio context it plays in (not owned).
    void* audio_context = nullptr;
};
