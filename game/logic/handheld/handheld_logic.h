#pragma once
// handheld_logic: the game logic's part for handheld equipment: the use of the local player's
// active slot, the per-tick step of every live character's slots and of loose items, and the
// server's reload, with the state the items keep (the locator and geiger counts, the draws, the
// charge preview and the view the binoculars put away). The rules and the world the steps reach are
// in handheld_equipment.h. c_game_logic owns it; what it shares with the owner (the slot
// operations, the view target and the camera) comes through handheld_links.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "game/logic/handheld/handheld_equipment.h"
#include "game/logic/logic_role.h"
#include "world/events/event_queues.h"

#include <cstdint>

class c_client_to_server_request;
class c_logic_world;
class c_object_record;
class c_scene_object_character;
class inventory_logic;
class local_interaction;
struct c_inventory_slot;
struct held_item_pass;

// What the handheld equipment shares with its owner, read at each use and step.
struct handheld_links
{
    // Uses change items' in-use state and fire weapons through the slot operations.
    inventory_logic& inventory;
    // The hovered component and record some items act on.
    local_interaction& interaction;
    // The camera's rotation, for the compass.
    const vx_mat3& view_rotation;
};

class handheld_logic
{
public:
    // `role` and `links` are the owner's.
    handheld_logic(c_logic_world& world, const logic_role& role, handheld_links links)
        : m_world(world), m_role(role), m_links(links)
    {
    }
    handheld_logic(const handheld_logic&) = delete;
    handheld_logic& operator=(const handheld_logic&) = delete;

    // ---- use and step (handheld_equipment.cpp, handheld_equipment_tick.cpp)
    // The local player's primary or secondary input, pressed or released, on the slot (the active
    // slot, 0 while the item is put away). Nothing without a live character, for an empty slot,
    // or for the primary input on a suppressed slot.
    void use_held_item(logic_to_game_queue& events, c_object_record* record, std::uint32_t slot_index,
                       bool pressed, bool primary, const vx_vec3& view_direction);
    // One live character's slots for this tick: whistle calls first, then each slot 0 to 10, then
    // its transponder handle.
    void tick_held_items(logic_to_game_queue& events, c_object_record& record,
                         c_scene_object_character& character);
    // A loose strobe or transponder lying in the world (record types 65 and 66).
    void tick_loose_item(c_object_record& record);
    // Every live character's held items, then every loose item.
    void tick_equipment(logic_to_game_queue& events);
    // The server's reload of a handheld weapon.
    void apply_reload_handheld_equipment(std::uint32_t object_id, std::uint32_t value);
    // Onto the outgoing request queue (peer 0's on the server).
    void push_world_request(vx_owned_ptr<c_client_to_server_request> request);

    // ---- the state the items keep
    // The third-person view the binoculars put away, given back when they stop.
    [[nodiscard]] std::uint8_t& saved_third_person_view() { return m_saved_third_person_view; }
    [[nodiscard]] float locator_accumulator() const { return m_locator_accumulator; }
    [[nodiscard]] float geiger_accumulator() const { return m_geiger_accumulator; }
    // The generator of the equipment's draws; seeded from the world seed at session start.
    [[nodiscard]] std::uint32_t& equipment_random() { return m_equipment_random; }
    // Stand-in for the projectile manager's placement preview of a C4 charge.
    [[nodiscard]] bomb_placement_preview& bomb_preview() { return m_bomb_preview; }
    [[nodiscard]] const bomb_placement_preview& bomb_preview() const { return m_bomb_preview; }
    // The hovered component and record, for the use rows.
    [[nodiscard]] local_interaction& interaction() { return m_links.interaction; }
    [[nodiscard]] inventory_logic& inventory() { return m_links.inventory; }

private:
    // Steps of tick_held_items: one slot, and its item's step by kind.
    void tick_held_item_slot(held_item_pass& pass, std::uint32_t index);
    void tick_held_signal_item(held_item_pass& pass, c_inventory_slot& slot, float drain_per_tick);
    void tick_held_work_item(held_item_pass& pass, std::uint32_t index, c_inventory_slot& slot,
                             const c_inventory_slot& before, float drain_per_tick);

    c_logic_world& m_world;
    const logic_role& m_role;
    handheld_links m_links;
    std::uint8_t m_saved_third_person_view = 0;
    float m_locator_accumulator = 0.0f;
    float m_geiger_accumulator = 0.0f;
    std::uint32_t m_equipment_random = handheld_random_seed_offset;
    bomb_placement_preview m_bomb_preview;
};
