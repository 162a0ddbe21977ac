#pragma once
// underwater_sound: the listener's passage into and out of the water (three submerge and three
// emerge variants) and the loop heard while under it, kept by the scene's weather update. The
// server plays no voice: the handles a play would fill are set empty, and the flag and fader are
// kept.

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

class c_audio_positional_manager;
class c_audio_context;

class underwater_sound
{
public:
    static constexpr float fade_steps = 10.0f;
    // Sound ids of the loop, the first submerge and the first emerge variant.
    static constexpr std::uint32_t loop_id = 41;
    static constexpr std::uint32_t first_submerge_id = 42;
    static constexpr std::uint32_t first_emerge_id = 45;

    underwater_sound() { construct(); }
    underwater_sound(const underwater_sound&) = delete;
    underwater_sound& operator=(const underwater_sound&) = delete;
    ~underwater_sound() { release(); }

    // Empty names and handles, not under water, fader at 0 over 10 steps.
    void construct();
    // Copies the seven names from the context's sound table and keeps the manager.
    void bind_names(c_audio_positional_manager* manager, const c_audio_context& context);
    // One weather update with the listener's position and whether it is below the surface.
    void update(const vx_vec3d& listener, bool now_under_water);
    // Releases the loop, emerge and submerge handles.
    void release();

    std::array<vx_string, 3> submerge_files;
    std::array<vx_string, 3> emerge_files;
    vx_string loop_file;
    // The flag of the previous update.
    bool under_water = false;
    c_audio_positional_manager* positional_manager = nullptr;
    sound_handle loop_handle;
    sound_handle emerge_handle;
    sound_handle submerge_handle;
    c_math_blend_value<float> fader;
    vx_vec3d listener_position;
};
