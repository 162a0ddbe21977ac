// Server events applied to vehicle components. Each finds the ready vehicle, the body, the
// component at the voxel and its kind again, and changes nothing when one is missing or a value
// is not finite. Levels and doors are assigned, so the server's own client applying them again
// leaves the world as it was.

#include "game/logic/applier_lookups.h"
#include "game/logic/c_game_logic.h"

#include "game/definitions/c_component_definition.h"
#include "game/definitions/inventory_item_table.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual.h"
#include "vehicle/components/c_scene_vehicle_component_door_manual_sliding.h"
#include "vehicle/components/c_scene_vehicle_component_electric.h"
#include "vehicle/components/c_scene_vehicle_component_inventory.h"
#include "vehicle/components/c_scene_vehicle_component_water.h"
#include "vehicle/components/c_scene_vehicle_component_weapon.h"
#include "world/characters/c_live_character.h"
#include "world/objects/c_object_record.h"

#include <algorithm>

namespace
{

// An empty slot as the appliers leave it: no item, white.
c_inventory_slot emptied_slot()
{
    return c_inventory_slot{};
}

// Sends the active slot and a full set of slots, not just the one that changed, so the receiver
// need not know which slot an action touched. The loop runs over the event's own array, so that
// array must not grow past what get_slot accepts.
void refresh_inventory_view(logic_to_game_queue& events, const c_character_inventory& inventory)
{
    push_new_event<c_event_logic_to_game_update_inventory_ui>(
        events,
        [&](auto& e)
        {
            e.active_slot = inventory.get_active_index(false);
            for (std::uint32_t i = 0; i < e.slots.size(); ++i)
                e.slots[i] = inventory.get_slot(i);
        });
}

} // namespace

void c_game_logic::apply_set_vehicle_tank_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                const vx_vec3i& voxel, float level, std::uint32_t fluid_index)
{
    c_scene_vehicle_component_water* tank = applier_find_component(m_world, vehicle_id, body_index, voxel,
                                                                   &c_scene_vehicle_component_base::as_water);
    if (tank != nullptr)
        tank->set_tank_level(level, fluid_index);
}

void c_game_logic::apply_set_vehicle_battery_level(std::uint32_t vehicle_id, std::uint32_t body_index,
                                                   const vx_vec3i& voxel, float value)
{
    c_scene_vehicle_component_electric* electric = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_electric);
    if (electric != nullptr)
        electric->set_battery_level(value);
}

// Both door kinds arrive through this one event, and is_sliding picks the cast. When the flag and
// the component's real kind disagree, the cast gives null and the door stays as it was.
void c_game_logic::apply_set_manual_door(std::uint32_t vehicle_id, std::uint32_t body_index,
                                         const vx_vec3i& voxel, bool is_open, bool is_sliding)
{
    // Looked up without a kind, because which cast applies is decided below.
    c_scene_vehicle_component_base* component =
        applier_find_any_component(m_world, vehicle_id, body_index, voxel);
    if (component == nullptr)
        return;
    if (is_sliding)
    {
        if (c_scene_vehicle_component_door_manual_sliding* door = component->as_door_manual_sliding())
            door->is_open = is_open;
        return;
    }
    if (c_scene_vehicle_component_door_manual* door = component->as_door_manual())
        door->is_open = is_open;
}

// One event serves both directions, and what the storage holds decides which: a known item in it
// goes to the character, otherwise the event's slot goes into it. Unlike the level and door
// setters this is a move, not an assignment: run again right after storing an item, it would hand
// that item back to the emptied slot.
void c_game_logic::apply_use_vehicle_inventory(c_logic_peer_session& session, logic_to_game_queue& events,
                                               std::uint16_t peer_id, std::uint32_t vehicle_id,
                                               std::uint32_t body_index, const vx_vec3i& voxel,
                                               std::uint32_t slot_index, const c_inventory_slot& slot)
{
    // Must come before get_slot below, which is indexed with this value from the event.
    if (slot_index >= c_character_inventory::slot_count)
        return;
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (!found)
        return;
    c_scene_vehicle_component_inventory* inventory = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_inventory);
    if (inventory == nullptr)
        return;
    c_object_record& record = *found.record;
    const bool is_local = record.is_local_player;
    // Both are references into live state, so the assignments below change the component and the
    // character's record directly.
    c_inventory_slot& held = inventory->item_data;
    c_inventory_slot& own = record.inventory_data.get_slot(slot_index);
    // Stays 0 until something really moves, which is what decides on the sound and the view
    // refresh at the end.
    std::int32_t moved_item = 0;
    // A stored item with an unknown id counts as empty here, so control reaches the storing branch
    // and the item can be overwritten.
    if (held.item != 0 && inventory_item_is_valid(held.item))
    {
        if (own.item == 0)
        {
            // Noted before the move: held is a reference, and its item reads 0 once the storage is
            // emptied.
            moved_item = held.item;
            own = held;
            held = emptied_slot();
            if (is_local)
                select_inventory_slot(events, &record, slot_index);
        }
        else if (own.item == held.item)
        {
            const std::int32_t limit = inventory_item_get_definition(held.item).stack_limit;
            // Items with no stack limit do not merge, and a full stack takes nothing; either way
            // moved_item stays 0.
            if (limit > 0 && own.uses < limit && held.uses > 0)
            {
                moved_item = held.item;
                // With a limit of 10, 7 in the slot and 5 stored, min(3, 5) moves 3: the slot ends
                // at 10 and 2 stay in the storage. With only 2 stored, all of them move and the
                // storage is emptied.
                const std::int32_t moved = std::min(limit - own.uses, held.uses);
                own.uses += moved;
                held.uses -= moved;
                if (held.uses <= 0)
                    held = emptied_slot();
            }
        }
    }
    else if (slot.item != 0 && inventory_item_is_valid(slot.item))
    {
        moved_item = slot.item;
        // The stored copy comes from the event, not from the character's own slot, so the storage
        // ends up with what the server sent. It is marked inactive because nobody holds an item
        // that lies in a storage.
        c_inventory_slot stored = slot;
        stored.is_active = false;
        // Called while the character's slot is still filled; the slot is emptied only after the
        // storage has its copy.
        apply_item_use_state(events, &record, slot_index, stored);
        held = stored;
        record.inventory_data.get_slot(slot_index) = emptied_slot();
    }
    // Reached with 0 when the slot holds a different item, when the stack is full or cannot merge,
    // or when neither side has a known item.
    if (moved_item == 0)
        return;
    // The owner's process asks for the sound once; the server relays it to every peer.
    if (is_simulated_here(*found.character))
    {
        auto sfx = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
        sfx->item_type = static_cast<std::uint32_t>(moved_item);
        sfx->sound_name = vx_string("equip");
        sfx->flag = true;
        sfx->value_a = 1.0f;
        sfx->value_b = 1.0f;
        m_world.push_request(std::move(sfx));
    }
    if (is_local)
        refresh_inventory_view(events, record.inventory_data);
}

// The count is clamped to what the weapon can hold, then written to the field its weapon class
// uses.
void c_game_logic::apply_set_vehicle_gun(std::uint32_t vehicle_id, std::uint32_t body_index,
                                         const vx_vec3i& voxel, std::int32_t count)
{
    c_scene_vehicle_component_weapon* weapon = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_weapon);
    if (weapon == nullptr || weapon->definition == nullptr)
        return;
    const c_component_definition& definition = *weapon->definition;
    std::uint32_t capacity = definition.weapon_ammo_capacity;
    // Types 8 and 9 hold fewer rounds than the definition's figure. The division drops the
    // remainder: a capacity of 25 becomes 12 for type 8 and 5 for type 9.
    if (definition.weapon_type == 8)
        capacity /= 2;
    else if (definition.weapon_type == 9)
        capacity /= 5;
    // Negative counts are raised to 0 before the cast. Cast directly, -1 would become the largest
    // unsigned value and be capped to a full weapon instead of an empty one.
    const std::uint32_t limited = std::min(static_cast<std::uint32_t>(std::max(count, 0)), capacity);
    switch (definition.weapon_class)
    {
    // This class keeps a separate count for each ammo type, so the level goes to the type now
    // selected. An ammo_type outside the stores writes nothing.
    case 5:
        if (weapon->ammo_type >= 0 &&
            static_cast<std::size_t>(weapon->ammo_type) < weapon->ammo_stores.size())
            weapon->ammo_stores[static_cast<std::size_t>(weapon->ammo_type)] = limited;
        break;
    // These classes have a single loaded count; classes not listed ignore the event.
    case 2:
    case 3:
    case 6:
        weapon->ammo_loaded = limited;
        break;
    default:
        break;
    }
}
