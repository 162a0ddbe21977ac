#pragma once
// voice_relay_record: a radio that carries players' voices to whoever is near it: the peers whose
// voice it carries, how far it is heard, how much it weakens the voice and where it stands. The
// world's list (c_scene::voice_relays) holds one counted handle to each; the radio that made it
// holds another while it exists, and the server tick drops the records only the list still holds.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

struct voice_relay_record
{
    // The peer ids whose voice the radio carries.
    vx_ring_array<std::uint32_t> peer_ids;
    // Metres.
    float range = 0.0f;
    float attenuation = 0.0f;
    vx_vec3 position;
    // The peer that holds the radio; -1 when no player holds it.
    std::int32_t holder_peer_id = -1;
    // Whether any voice goes through it, as the server tick last found.
    bool occupied = false;

    [[nodiscard]] bool carries(std::uint32_t peer_id) const { return peer_ids.contains(peer_id); }
};
