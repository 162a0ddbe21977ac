#include "effects_audio/effects/triggered_loop_sound.h"

#include "engine/core/random.h"

#include <algorithm>

void triggered_loop_sound::construct()
{
    trigger_name = vx_string();
    loop_name = vx_string();
    audio_binding = nullptr;
    trigger_handle.construct();
    loop_handle.construct();
    on = false;
    level = 0.0f;
}

void triggered_loop_sound::update(const vx_vec3d&, bool new_on, float intensity)
{
    if (audio_binding == nullptr)
        return;
    if (new_on != on)
    {
        on = new_on;
        // The trigger part's variant; a sound output would play it here.
        (void)random_next();
        trigger_handle.construct();
    }
    // A NaN intensity is not above 0.5: the level holds while on.
    if (!on)
        level -= level_step;
    else if (intensity > 0.5f)
        level += level_step;
    level = std::clamp(level, 0.0f, 1.0f);
    if (level > audible_level)
        loop_handle.construct();
}
