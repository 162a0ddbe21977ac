#pragma once
// c_scene_sky: blend values, sky colour gradients and lightning strikes of the world's sky.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

class c_audio_positional_manager;
class c_creature_sound_bank;

struct lightning_strike
{
    vx_vec3d position;
};

class c_scene_sky
{
public:
    vx_ring_array<vx_vec3> colour_keys;
    vx_ring_array<lightning_strike> strikes;
    // Set by the world's build step.
    c_audio_positional_manager* audio = nullptr;
    c_creature_sound_bank* sounds = nullptr;
};
