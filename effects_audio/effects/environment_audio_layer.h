#pragma once
// environment_audio_layer: one ambience layer of the world (wind, sea, distant sea).

#include <array>
#include <cstdint>

struct environment_audio_layer
{
    // Range and fade parameters, set by the world's build step.
    std::array<float, 7> parameters{};
    std::uint32_t entry_count = 0;
    // Set while the spawning state is current, cleared when the simulation is entered.
    bool is_held = false;
};
