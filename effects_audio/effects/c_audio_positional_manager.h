#pragma once
// c_audio_positional_manager: the positional sound channels of the world.

#include "engine/core/math/easing.h"
#include "engine/core/math/vx_vec.h"

#include <array>
#include <cstdint>

class vx_audio_state;

struct positional_audio_channel
{
    vx_vec3d position;
    std::int32_t sound_id = -1;
    float gain = 0.0f;
};

class c_audio_positional_manager
{
public:
    static constexpr std::uint32_t channel_count = 16;

    c_audio_positional_manager() { blend.overshoot = 1.7f; }

    std::array<positional_audio_channel, channel_count> channels{};
    c_math_blend_value<float> blend{1.0f, 10.0f, 2, e_blend_kind_power};
    // The platform's audio, set by the world's build step.
    vx_audio_state* audio = nullptr;
    vx_audio_state* blend_audio = nullptr;
};
