#pragma once
// c_peer_character_binding: the players' character records while the world container is not
// reachable from the session: one record per player, made at the spawn position with the next
// object id and named after the player, and kept for its player id, so a returning player gets
// its record back. The world's own binding of players to characters replaces it.

#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "world/objects/c_object_record.h"

#include <cstdint>

class c_peer_character_binding
{
public:
    // The record kept for the player id (0: none is kept), else a new one at the position.
    // Its owner becomes the peer and its name the player's.
    c_object_record& bind(std::uint16_t peer_id, std::uint64_t player_id, const vx_string& name,
                          const vx_vec3d& spawn_position);
    [[nodiscard]] std::uint32_t size() const { return m_records.size(); }

private:
    vx_ring_array<vx_owned_ptr<c_object_record>> m_records;
    std::uint32_t m_next_object_id = 1;
};

// The character's binary snapshot as it travels to clients: its id, name and position.
void write_character_snapshot(c_object_record& character, vx_array<std::uint8_t>& snapshot);
