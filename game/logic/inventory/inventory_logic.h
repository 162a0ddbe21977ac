#pragma once
// inventory_logic: the game logic's part for inventories, money and research. It applies the
// server's events to characters' slots, the wardrobe, the balance, the unlocks and the local
// research, and holds the slot operations the keys and the handheld equipment share (choosing the
// active slot, dropping a slot, an item's in-use change, firing a handheld weapon), with the zoom
// and night-vision state the binoculars set. c_game_logic owns it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_string.h"
#include "game/logic/logic_role.h"
#include "world/events/event_queues.h"

#include <cstdint>
#include <span>

struct c_inventory_slot;
class c_logic_peer_session;
class c_logic_world;
class c_object_record;
class c_scene_object_character;

// The local view's zoom and night vision, which the binocular items set.
struct zoom_view_state
{
    bool is_zoomed = false;
    bool is_zoom_overlay = false;
    float zoom_rate = 0.0f;
    bool is_night_vision = false;
    float night_vision_time = 0.0f;
    // Eased towards the night vision's target every tick.
    float night_vision_level = 0.0f;
};

class inventory_logic
{
public:
    // `role` is the owner's.
    inventory_logic(c_logic_world& world, const logic_role& role) : m_world(world), m_role(role) {}
    inventory_logic(const inventory_logic&) = delete;
    inventory_logic& operator=(const inventory_logic&) = delete;

    // ---- server events applied to inventories, money and research (inventory_logic.cpp)
    // With the sound flag the equip sound is asked for by the process that simulates the character.
    void apply_set_inventory_item(logic_to_game_queue& events, std::uint32_t object_id,
                                  std::uint32_t slot_index, const c_inventory_slot& slot, bool with_sound);
    void apply_set_active_inventory_slot(logic_to_game_queue& events, std::uint32_t object_id,
                                         std::uint32_t slot_index);
    void apply_on_use_inventory_equipment(logic_to_game_queue& events, std::uint32_t object_id,
                                          std::uint32_t slot_index, const c_inventory_slot& slot);
    // The sound named in the item's sound set plays on the character's equipment channel; a name
    // the set lacks plays nothing.
    void apply_play_equipment_sfx(std::uint32_t object_id, std::int32_t item_type,
                                  const vx_string& sound_name, bool is_start, float volume, float pitch);
    void apply_use_wardrobe(c_logic_peer_session& session, std::uint16_t peer_id);
    // The outfit bytes are read into a copy first: bytes cut short keep the old look.
    void apply_leave_wardrobe(c_logic_peer_session& session, std::uint16_t peer_id,
                              std::span<const std::uint8_t> outfit);
    // The authority owns the balance: there the echo changes nothing.
    void apply_set_currency(std::int32_t currency, std::int32_t research_points);
    // Each listed name takes its unlocked flag; the game data's list gains each unlocked name once.
    struct inventory_unlock
    {
        vx_string name;
        bool is_unlocked = false;
    };
    void apply_set_inventory(std::span<const inventory_unlock> unlocks);
    // On the authority an entry already there keeps its progress: the research tick owns it.
    void apply_add_local_research(logic_to_game_queue& events, std::int32_t kind, std::int32_t tech_id,
                                  const vx_string& name, std::int32_t progress);
    void apply_remove_local_research(logic_to_game_queue& events, std::int32_t kind, std::int32_t tech_id,
                                     const vx_string& name);
    void apply_unlock_research(logic_to_game_queue& events, std::int32_t kind, std::int32_t tech_id,
                               const vx_string& name);

    // ---- slot operations (inventory_slots.cpp)
    void select_inventory_slot(logic_to_game_queue& events, c_object_record* record, std::uint32_t new_index);
    void discard_inventory_slot(c_object_record* record, std::uint32_t slot_index,
                                const c_inventory_slot& slot);
    void apply_item_use_state(logic_to_game_queue& events, c_object_record* record, std::uint32_t slot_index,
                              const c_inventory_slot& slot);
    // The authority's radio state of a radio or remote control slot, in the character's endpoint:
    // transmitting while in use, the slot's uses as channel, charge over capacity as power.
    void set_radio_state(c_scene_object_character& character, const c_inventory_slot& slot);
    void fire_handheld_weapon(logic_to_game_queue& events, c_scene_object_character& character,
                              const vx_vec3& muzzle_offset, float speed, float spread, std::int32_t kind);

    // ---- the state the events and slots set
    [[nodiscard]] zoom_view_state& zoom() { return m_zoom; }
    [[nodiscard]] const zoom_view_state& zoom() const { return m_zoom; }
    // The wardrobe mode the wardrobe events set (2 while the local player is in it).
    [[nodiscard]] std::int32_t wardrobe_mode() const { return m_wardrobe_mode; }
    void set_wardrobe_mode(std::int32_t mode) { m_wardrobe_mode = mode; }

private:
    c_logic_world& m_world;
    const logic_role& m_role;
    zoom_view_state m_zoom;
    std::int32_t m_wardrobe_mode = 0;
};
