#pragma once
// c_audio_setup: the sound names a body hands `bind_sounds`.

#include <array>

class c_audio_setup
{
public:
    // The engine sound variants, one picked per engine.
    std::array<const char*, 3> engine_sound_variants{"engine_variant_a", "engine_variant_b",
                                                     "engine_variant_c"};
    // The parachute's deploy and loop sounds.
    const char* parachute_deploy = "audio/fx4/parachute_deploy.ogg";
    const char* parachute_loop = "audio/fx4/parachute_loop.ogg";
};
