#pragma once
// character_event_appliers: the game logic's part that applies server events to characters:
// seats, ladders, handles, carrying, following, interactables, movables, throwing, parachutes,
// emotes, data, death, respawn, recovery, damage, health, animals dragged and the workbench
// message, with the workbench and spawn-menu state they keep. c_game_logic owns it; the character
// operations it asks for (attachments, following, the death screen and fades) are its owner's,
// reached with the inventory part through character_event_links.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "game/logic/logic_role.h"
#include "world/events/event_queues.h"

#include <cstdint>
#include <span>

class c_game_logic;
class c_logic_peer_session;
class c_logic_world;
class inventory_logic;

// What the character appliers share with their owner.
struct character_event_links
{
    // The owner's attachments, following, death screen and fades.
    c_game_logic& owner;
    inventory_logic& inventory;
};

class character_event_appliers
{
public:
    // `role` and `links` are the owner's.
    character_event_appliers(c_logic_world& world, const logic_role& role, character_event_links links)
        : m_world(world), m_role(role), m_links(links)
    {
    }
    character_event_appliers(const character_event_appliers&) = delete;
    character_event_appliers& operator=(const character_event_appliers&) = delete;

    // ---- server events applied to characters (character_event_appliers.cpp). Each looks
    // its targets up again and does nothing when one is missing or a value is not finite; the
    // assigning ones leave the world as it was when applied a second time.
    void apply_character_follow_character(logic_to_game_queue& events, std::uint32_t leader_id,
                                          std::uint32_t follower_id);
    void apply_attach_character_to_character(logic_to_game_queue& events, std::uint32_t carrier_id,
                                             std::uint32_t carried_id);
    // A tile ladder id of -1 names the vehicle ladder at the place.
    void apply_attach_character_to_ladder(std::uint32_t object_id, std::uint32_t vehicle_id,
                                          std::uint32_t body_index, const vx_vec3i& voxel,
                                          std::int32_t tile_ladder_id);
    void apply_detach_character_from_ladder(std::uint32_t object_id, const vx_vec3& exit_offset);
    void apply_attach_to_handle(c_logic_peer_session& session, std::uint16_t peer_id,
                                std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                                bool is_secondary, bool is_attach, bool is_hold);
    void apply_attach_character_to_seat(logic_to_game_queue& events, std::uint32_t object_id,
                                        std::uint32_t vehicle_id, std::uint32_t body_index,
                                        const vx_vec3i& voxel);
    void apply_detach_character_from_seat(logic_to_game_queue& events, std::uint32_t object_id);
    void apply_use_interactable(c_logic_peer_session& session, std::uint16_t peer_id,
                                std::uint32_t interactable_id, std::int32_t value);
    void apply_pickup_movable_object(std::uint32_t carrier_id, std::uint32_t movable_id, bool is_pickup);
    void apply_set_throwing(c_logic_peer_session& session, std::uint16_t peer_id, bool is_throwing);
    void apply_set_parachute_open(c_logic_peer_session& session, std::uint16_t peer_id, bool is_open);
    void apply_set_character_data(std::uint32_t object_id, float health, bool is_ai_flag, bool is_ai_value);
    void apply_play_emote_index(c_logic_peer_session& session, std::uint16_t peer_id,
                                std::int32_t emote_index);
    void apply_respawn_character(c_logic_peer_session& session, logic_to_game_queue& events,
                                 std::uint16_t peer_id, const vx_vec3d& position);
    void apply_kill_character(std::uint32_t object_id);
    void apply_recover_character(logic_to_game_queue& events, std::uint32_t object_id, float amount,
                                 bool is_revive);
    void apply_damage_character(std::uint32_t object_id, float amount, bool is_direct, bool flag_1,
                                bool flag_2, const vx_vec3& local_hit_position, const vx_vec3& hit_direction);
    void apply_sync_character_health(std::uint32_t object_id, bool is_damaged, float health,
                                     std::int32_t incapacitated_ticks, float oxygen, float temperature);
    void apply_set_animal_dragging(std::uint32_t object_id, std::uint32_t other_id, bool is_dragging);
    // The client's workbench message: [u32 size][deflate] vehicle bytes for this client's own peer.
    // False (the old buffer kept) when the message is refused.
    bool apply_use_workbench_message(c_logic_peer_session& session, std::uint16_t peer_id,
                                     const vx_vec3d& position, std::uint32_t edit_grid_id,
                                     std::span<const std::uint8_t> compressed);

    // ---- the state the events keep
    // The spawn menu's state (1 and 2: open; a kill there closes the wardrobe).
    [[nodiscard]] std::int32_t spawn_menu_state() const { return m_spawn_menu_state; }
    void set_spawn_menu_state(std::int32_t state) { m_spawn_menu_state = state; }
    // The vehicle editor's workbench: the inflated vehicle bytes, the edit grid it belongs to and
    // the request to open the editor.
    [[nodiscard]] const vx_array<std::uint8_t>& workbench_vehicle_bytes() const
    {
        return m_workbench_vehicle_bytes;
    }
    [[nodiscard]] std::uint32_t workbench_edit_grid_id() const { return m_workbench_edit_grid_id; }
    [[nodiscard]] bool is_editor_open_requested() const { return m_is_editor_open_requested; }
    // Set when the logic has asked for the local player's respawn; a respawn clears it.
    [[nodiscard]] bool is_respawn_requested() const { return m_is_respawn_requested; }

private:
    c_logic_world& m_world;
    const logic_role& m_role;
    character_event_links m_links;
    std::int32_t m_spawn_menu_state = 0;
    vx_array<std::uint8_t> m_workbench_vehicle_bytes;
    std::uint32_t m_workbench_edit_grid_id = 0;
    bool m_is_editor_open_requested = false;
    bool m_is_respawn_requested = false;
};
