#pragma once
// c_audio_positional_manager: the positional sound channels of the world.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <array>
#include <cstdint>

class vx_audio_state;

struct positional_audio_channel
{
    vx_vec3d position;
    std::int32_t sound_id = -1;
    float gain = 0.0f;
};

// A one-shot sound of a channel asked for this tick: the channel's id and its state then.
struct positional_sound_entry
{
    std::uint32_t channel_id = 0;
    std::int32_t state = 0;
};

class c_audio_positional_manager
{
public:
    static constexpr std::uint32_t channel_count = 16;
    // The most one-shot sounds one tick holds; more are counted in dropped_sounds.
    static constexpr std::uint32_t sound_limit = 256;

    // False (counted) when the list is full.
    bool add_sound(const positional_sound_entry& entry)
    {
        if (sounds.size() >= sound_limit)
        {
            ++dropped_sounds;
            return false;
        }
        sounds.push_back(entry);
        return true;
    }

    c_audio_positional_manager() { blend.overshoot = 1.7f; }

    std::array<positional_audio_channel, channel_count> channels{};
    // Nothing plays on the server: the list is emptied each tick.
    vx_ring_array<positional_sound_entry> sounds;
    std::uint64_t dropped_sounds = 0;
    c_math_blend_value<float> blend{1.0f, 10.0f, 2, e_blend_kind_power};
    // The platform's audio, set by the world's build step.
    vx_audio_state* audio = nullptr;
    vx_audio_state* blend_audio = nullptr;
};
