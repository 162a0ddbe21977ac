#pragma once
// The lookups every server event applier makes. Each gives nothing when any step of its chain
// is missing, and the applier then changes nothing: an event may name what this process does
// not have (yet), and its fields come from outside.

#include "engine/core/math/vx_vec_types.h"
#include "world/events/event_queues.h"

#include <cstdint>

class c_character_inventory;
class c_scene_object_character;
class c_logic_peer_session;
class c_logic_world;
class c_object_record;
class c_scene_object;
class c_scene_vehicle_component_base;
struct logic_role;

// A character record with its live character; both null when not found.
struct applier_character
{
    c_object_record* record = nullptr;
    c_scene_object_character* character = nullptr;
    [[nodiscard]] explicit operator bool() const { return record != nullptr && character != nullptr; }
};

// The presentation's inventory view takes the inventory's slots and active slot.
void refresh_inventory_view(logic_to_game_queue& events, const c_character_inventory& inventory);

// This process runs the character's vitals, ladder exits and parachute: its own player, or any AI
// character on the authority.
[[nodiscard]] bool logic_simulates_character(const logic_role& role,
                                             const c_scene_object_character& character);

// The character goes limp or recovers through the physics scene; a world without one keeps only
// the state.
void applier_set_character_limp(c_logic_world& world, c_scene_object_character& character, bool limp);

// The record with the id (0 is never an id).
[[nodiscard]] c_object_record* applier_find_record(c_logic_world& world, std::uint32_t object_id);
// A character record that is live, with its live character.
[[nodiscard]] applier_character applier_find_character(c_logic_world& world, std::uint32_t object_id);
// The character of the peer with the id, through the session's peers.
[[nodiscard]] applier_character
applier_find_peer_character(c_logic_world& world, c_logic_peer_session& session, std::uint16_t peer_id);
// The component at the voxel of a ready vehicle's body (the world checks the entry's state, that
// it has bodies and that the index is below their count), then the kind cast.
template <typename T>
[[nodiscard]] T* applier_find_component(c_logic_world& world, std::uint32_t vehicle_id,
                                        std::uint32_t body_index, const vx_vec3i& voxel,
                                        T* (c_scene_vehicle_component_base::*cast)());
// The object with the runtime id in the loaded tile under the position.
[[nodiscard]] c_scene_object* applier_find_tile_object(c_logic_world& world, const vx_vec3d& position,
                                                       std::uint32_t runtime_id);
// The local player's record and live character (none on a dedicated server).
[[nodiscard]] applier_character applier_find_local_player(c_logic_world& world);

[[nodiscard]] c_scene_vehicle_component_base* applier_find_any_component(c_logic_world& world,
                                                                         std::uint32_t vehicle_id,
                                                                         std::uint32_t body_index,
                                                                         const vx_vec3i& voxel);

template <typename T>
T* applier_find_component(c_logic_world& world, std::uint32_t vehicle_id, std::uint32_t body_index,
                          const vx_vec3i& voxel, T* (c_scene_vehicle_component_base::*cast)())
{
    c_scene_vehicle_component_base* component =
        applier_find_any_component(world, vehicle_id, body_index, voxel);
    return component != nullptr ? (component->*cast)() : nullptr;
}
