#pragma once
// triggered_loop_sound: a sound with a trigger part played whenever its on state flips and a loop
// whose level rises while it is on with an intensity above one half (parachutes). The server plays
// no voice: the handles a play would fill are set empty, and the state and level are kept.

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class triggered_loop_sound
{
public:
    // The level moves this much per update.
    static constexpr float level_step = 1.0f / 30.0f;
    // The loop plays above this level.
    static constexpr float audible_level = 0.01f;

    triggered_loop_sound() { construct(); }
    triggered_loop_sound(const triggered_loop_sound&) = delete;
    triggered_loop_sound& operator=(const triggered_loop_sound&) = delete;

    // Empty names and handles, no binding, off, level 0.
    void construct();
    // One tick: a flip of `on` draws one variant of the trigger part; the level rises while on
    // with an intensity above 0.5, holds while on otherwise and falls while off. Nothing without
    // a binding. The position is for a sound output only.
    void update(const vx_vec3d& at, bool new_on, float intensity);

    [[nodiscard]] bool loop_is_playing() const { return level > audible_level; }

    vx_string trigger_name;
    vx_string loop_name;
    // Set by the owner when bound into the scene; while null the sound does nothing.
    void* audio_binding = nullptr;
    sound_handle trigger_handle;
    sound_handle loop_handle;
    bool on = false;
    // 0..1.
    float level = 0.0f;
};
