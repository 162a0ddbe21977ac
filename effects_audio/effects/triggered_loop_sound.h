#pragma once
// triggered_loop_sound: a sound that plays its trigger part once and then loops until stopped
// (the parachute). Here it is state only: the two names, the audio context and whether it plays.

#include "engine/core/vx_string.h"

struct triggered_loop_sound
{
    vx_string trigger_name;
    vx_string loop_name;
    // The positional audio context it plays in; not owned.
    void* audio_context = nullptr;
    bool is_playing = false;
};
