#pragma once
// c_audio_positional_manager: the scene's entry point for sounds placed in the world. Whoever wants
// a sound at a position calls `play` and keeps the handle it gives. The server has no sound
// output: every play request gives an empty handle, so the channels and the voice list stay empty.
// Tick thread only.

#include "effects_audio/sound_bank/sound_handle.h"
#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>

class vx_audio_state;

// What a sound output calls back into: drop every reference to one voice.
class c_audio_positional_manager_base
{
public:
    virtual void release_voice(const sound_voice* voice) = 0;

protected:
    ~c_audio_positional_manager_base() = default;
};

// The master fader: value, start and target 1.0 over 10 linear steps.
struct audio_positional_fader
{
    std::array<std::uint64_t, 2> words{};
    // The platform's sound state; never locked or read here.
    vx_audio_state* platform_store = nullptr;
    c_math_blend_value<float> fader{1.0f, 10.0f, e_blend_mode_linear, e_blend_kind_power};
    std::uint16_t word = 0;
};

void audio_positional_fader_destruct(audio_positional_fader& record);

class c_audio_positional_manager final : public c_audio_positional_manager_base
{
public:
    static constexpr std::uint32_t channel_count = 16;

    c_audio_positional_manager() = default;
    c_audio_positional_manager(const c_audio_positional_manager&) = delete;
    c_audio_positional_manager& operator=(const c_audio_positional_manager&) = delete;
    ~c_audio_positional_manager();

    // A sound of the named file at a world position. r1 to r5 (inner and outer range, two levels,
    // pitch) and the flags are passed through to a sound output; without one `out` is made empty
    // and given back.
    sound_handle& play(sound_handle& out, const vx_string& file_name, const vx_vec3d& position, float r1,
                       float r2, float r3, float r4, float r5, bool flag1, bool flag2);
    // Resets every channel and removes every list entry that refers to the voice; null does nothing.
    void release_voice(const sound_voice* voice) override;

    // The platform's sound state; never locked or read here.
    vx_audio_state* platform_store = nullptr;
    vx_ring_array<sound_handle> voices;
    std::array<sound_channel_slot, channel_count> channels{};
    std::array<std::uint64_t, 7> voice_state{};
    std::uint32_t voice_state_word = 0;
    // The "Sounds" volume.
    float sounds_volume = 1.0f;
    audio_positional_fader master_fader;
    // Play requests made, for tests and the status of the server.
    std::uint64_t play_requests = 0;
};
