#pragma once
// c_tree_manager: trees per tile and forest fires ("tree_state.bin").

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

class c_creature_sound_bank;
class c_audio_positional_manager;

struct tree_state
{
    std::uint8_t state = 0;
};

class c_tree_manager
{
public:
    void release_meshes() { meshes.destroy(); }

    vx_ring_array<vx_ring_array<tree_state>> tiles;
    vx_ring_array<c_resource_handle> meshes;
    c_creature_sound_bank* sounds = nullptr;
    c_audio_positional_manager* audio = nullptr;
    vx_string ambience_name;
};
