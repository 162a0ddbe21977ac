#pragma once
// triggered_loop_sound: a sound that plays its trigger part when its state flips and loops while
// it is on (the parachute). Here it is state only: the two names, the audio context, how often
// the trigger restarted and the loop's fade level; nothing is heard on the server.

#include "engine/core/vx_string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

struct triggered_loop_sound
{
    // The loop's fade level moves this much per update.
    static constexpr float fade_step = 1.0f / 30.0f;
    // The loop plays above this level.
    static constexpr float audible_level = 0.01f;

    // One step: a flip of `on` restarts the trigger; the loop fades toward on (`intensity` above
    // 0.5) or off and plays above the audible level. A non-finite intensity counts as off.
    void update(bool on, float intensity)
    {
        if (on != last_on)
            ++trigger_restarts;
        last_on = on;
        const bool up = std::isfinite(intensity) && intensity > 0.5f;
        loop_level = std::clamp(loop_level + (up ? fade_step : -fade_step), 0.0f, 1.0f);
        is_playing = loop_level > audible_level;
    }

    vx_string trigger_name;
    vx_string loop_name;
    // The positional audio context it plays in; not owned.
    void* audio_context = nullptr;
    // The loop is playing.
    bool is_playing = false;
    // The state seen by the last update.
    bool last_on = false;
    // 0..1.
    float loop_level = 0.0f;
    std::uint32_t trigger_restarts = 0;
};
