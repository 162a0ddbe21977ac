#pragma once
// c_object_record: one object of the world, spawned or not. Character records (type 1) carry
// the player binding: who owns the character now and which player it is kept for.

#include "engine/core/math/vx_mat.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "world/characters/c_character_inventory.h"
#include "world/objects/c_scene_object.h"

#include <array>
#include <cstdint>

inline constexpr std::int32_t object_record_type_character = 1;

class c_object_record
{
public:
    c_object_record(std::uint32_t id, const vx_mat4d& transform_, std::int32_t type)
        : record_type(type), transform(transform_), object_id(id)
    {
    }
    c_object_record(const c_object_record&) = delete;
    c_object_record& operator=(const c_object_record&) = delete;

    [[nodiscard]] bool is_character() const { return record_type == object_record_type_character; }
    [[nodiscard]] vx_vec3d position() const { return {transform[12], transform[13], transform[14]}; }

    std::int32_t record_type = 0;
    vx_mat4d transform;
    std::uint32_t object_id = 0;
    vx_owned_ptr<c_scene_object> live_object;

    // ---- character records
    // 1 while no connected player owns the character (kept for its player's return).
    std::uint32_t without_player = 0;
    std::uint16_t owner_peer_id = 0;
    // The verified player id the character is kept for; 0 for none.
    std::uint64_t owner_player_id = 0;
    vx_string name;
    std::int32_t outfit = 0;
    c_character_inventory inventory;
    // State of one visit of its player, cleared when a player takes the record over.
    std::array<std::int32_t, 26> visit_state{};
    bool local_player_flag = false;
    // Cleared when the owning peer is the host's own client.
    bool second_flag = true;
};
