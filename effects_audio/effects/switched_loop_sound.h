#pragma once
// switched_loop_sound: the start, loop and end parts of an audio logic object placed in the world,
// with volume and pitch that slew toward targets and one fader. The server plays no voice: the
// handles a play would fill are set empty, and the state and levels are kept.

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <cstdint>

class c_sound_bank;

enum class e_switched_sound_state : std::uint32_t
{
    idle = 0,
    start = 1,
    loop = 2,
    end = 3,
};

// What the owning object gives its sound when it is configured.
struct switched_loop_sound_config
{
    vx_string start_filename;
    vx_string loop_filename;
    vx_string end_filename;
    float range_inner = 0.0f;
    float range_outer = 0.0f;
    float audio_gain = 0.0f;
    bool underwater_affected = false;
};

class switched_loop_sound
{
public:
    static constexpr float fade_steps = 10.0f;

    switched_loop_sound() { construct(); }
    switched_loop_sound(const switched_loop_sound&) = delete;
    switched_loop_sound& operator=(const switched_loop_sound&) = delete;
    ~switched_loop_sound() { release(); }

    // Empty handles and names, zero levels, idle, fader at 0 over 10 steps.
    void construct();
    // Interns the three names through the bank (null keeps them as they are), copies the
    // ranges, gain and underwater flag, sets pitch and the second level to 1 and keeps the binding.
    void configure(c_sound_bank* bank, const switched_loop_sound_config& config, void* new_audio_binding);
    // One tick (the fader's duration is checked first); returns the fader's value after its step.
    float update(bool on, const vx_vec3d& at, float volume_target, float pitch_target, float volume_step,
                 float pitch_step, float loop_start_time, float fade_duration);
    // Releases the end, loop and start handles.
    void release();

    sound_handle start_handle;
    sound_handle loop_handle;
    sound_handle end_handle;
    vx_string start_file;
    vx_string loop_file;
    vx_string end_file;
    vx_vec3d position;
    float inner_range = 0.0f;
    float outer_range = 0.0f;
    float volume = 0.0f;
    float pitch = 0.0f;
    // Set at configuration; not used by the update.
    float second_level = 0.0f;
    c_math_blend_value<float> fader;
    e_switched_sound_state state = e_switched_sound_state::idle;
    void* audio_binding = nullptr;
    bool underwater_affected = false;
};
