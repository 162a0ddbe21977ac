#pragma once
// c_audio_setup: the sound names a body hands `bind_sounds`.

#include <array>

class c_audio_setup
{
public:
    // The engine sound variants, one picked per engine.
    std::array<const char*, 3> engine_sound_variants{"engine_variant_a", "engine_variant_b",
                                                     "engine_variant_c"};
    // A modular engine's explosion, one picked per engine island.
    std::array<const char*, 3> engine_explosion_sounds{"audio/fx2/marlinvale_explosion_medium_close_01.ogg",
                                                       "audio/fx2/marlinvale_explosion_medium_close_02.ogg",
                                                       "audio/fx2/marlinvale_explosion_medium_close_03.ogg"};
    // The parachute's deploy and loop sounds.
    const char* parachute_deploy = "audio/fx4/parachute_deploy.ogg";
    const char* parachute_loop = "audio/fx4/parachute_loop.ogg";
};
