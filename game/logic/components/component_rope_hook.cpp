// The rope-hook event: a character's rope item joins a hook, or the hook's rope comes back to the
// character. It changes the world's ropes once on every process, the authority through its own
// client; a repeat finds the rope already made or gone and changes nothing further.

#include "engine/serialise/formats/c_inventory_slot.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/components/component_event_appliers.h"
#include "game/logic/inventory/inventory_logic.h"
#include "game/logic/rope_hook_operations.h"
#include "vehicle/components/drill_rod_constraints.h"

#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_rope_hook.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/ropes/c_scene_ropes.h"
#include "world/scene/c_scene.h"

#include <array>

namespace
{

constexpr std::int32_t rope_item_cable = 7;
constexpr std::int32_t rope_item_hose = 16;
constexpr std::int32_t rope_item_rope = 22;
// A rope's length by its item's "uses".
constexpr std::array<float, 6> rope_lengths_by_uses{0.0f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};

bool is_rope_item(std::int32_t item)
{
    return item == rope_item_cable || item == rope_item_hose || item == rope_item_rope;
}

// The rope kind and length the rope item gives; false for a rope whose "uses" is outside the
// table.
bool rope_of_item(const c_inventory_slot& slot, std::uint32_t& rope_type, float& length)
{
    rope_type = c_scene_ropes::rope_type_from_item(static_cast<std::uint32_t>(slot.item));
    length = 0.0f;
    if (slot.item != rope_item_rope)
        return true;
    if (slot.uses < 0 || static_cast<std::size_t>(slot.uses) >= rope_lengths_by_uses.size())
        return false;
    length = rope_lengths_by_uses[static_cast<std::size_t>(slot.uses)];
    return true;
}

} // namespace

void component_event_appliers::apply_use_rope_hook(c_logic_peer_session& session, logic_to_game_queue& events,
                                                   std::uint16_t peer_id, std::uint32_t vehicle_id,
                                                   std::uint32_t body_index, const vx_vec3i& voxel,
                                                   std::uint32_t slot_index, const c_inventory_slot& /*slot*/,
                                                   bool is_attach)
{
    if (slot_index >= c_character_inventory::slot_count)
        return;
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    c_scene* scene = m_world.scene();
    if (!found || scene == nullptr)
        return;
    c_scene_vehicle_component_rope_hook* hook = applier_find_component(
        m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_rope_hook);
    if (hook == nullptr)
        return;
    c_object_record& record = *found.record;
    c_scene_object_character& character = *found.character;
    c_character_inventory& inventory = record.inventory_data;
    rope_hook_operations ropes(scene->ropes, &scene->physics, scene->rope_resources);

    const c_inventory_slot active = inventory.get_slot(inventory.get_active_index(false));
    std::int32_t resulting_item = 0;
    if (is_attach)
    {
        // An attach whose active item is no rope (a repeat, or a copy of the slots behind the
        // owner's) frees nothing: only a detach event takes a rope back.
        if (!is_rope_item(active.item))
            return;
        std::uint32_t rope_type = 0;
        float length = 0.0f;
        if (!rope_of_item(active, rope_type, length))
            return;
        rope_record* in_hand = ropes.rope_in_hand(character);
        bool joined = false;
        if (in_hand != nullptr)
        {
            // The hand's rope end goes to the hook: its other anchor and the hook are joined.
            const rope_anchor anchor = in_hand->anchor_a;
            if (ropes.can_join(anchor, *hook, rope_type, length))
            {
                ropes.remove_rope(*in_hand);
                joined = ropes.create_rope(anchor, vehicle_id, *hook, rope_type, length) != nullptr;
            }
        }
        else if (ropes.can_join_character(character, *hook, rope_type, length) &&
                 ropes.rope_on_hook(*hook) == nullptr)
        {
            joined =
                ropes.create_rope_to_character(vehicle_id, *hook, character, rope_type, length) != nullptr;
        }
        // The item stays where it was unless a rope was made of it.
        if (!joined)
            return;
        inventory.get_slot(slot_index) = c_inventory_slot{};
        resulting_item = active.item;
    }
    else
    {
        rope_record* rope = ropes.rope_on_hook(*hook);
        // The rope's item comes back into the slot only while it is free: nothing is overwritten.
        if (rope == nullptr || inventory.get_slot(slot_index).item != 0)
            return;
        const rope_anchor& other = rope->anchor_a.component == hook ? rope->anchor_b : rope->anchor_a;
        const std::uint32_t other_vehicle = other.vehicle_id;
        c_scene_vehicle_component_rope_hook* other_hook = ropes.anchored_hook(other);
        const std::uint32_t kept_type = rope->rope_type;
        const float kept_length = rope->rope_length;
        ropes.remove_rope(*rope);
        // Still fastened elsewhere: that end stays and the freed end goes to the hand.
        if (other_hook != nullptr && other_hook != hook)
        {
            if (rope_record* held = ropes.rope_in_hand(character))
                ropes.remove_rope(*held);
            (void)ropes.create_rope_to_character(other_vehicle, *other_hook, character, kept_type,
                                                 kept_length);
        }
        resulting_item = static_cast<std::int32_t>(c_scene_ropes::item_from_rope_type(kept_type));
        inventory.get_slot(slot_index) = c_inventory_slot::construct_item(resulting_item);
    }
    if (record.is_local_player)
    {
        auto sync = vx_make_owned<c_client_to_server_request_sync_item_slot>();
        sync->slot_index = slot_index;
        sync->item = inventory.get_slot(slot_index);
        m_world.push_request(std::move(sync));
        refresh_inventory_view(events, inventory);
    }
    m_links.inventory.apply_play_equipment_sfx(record.id, resulting_item, vx_string("primary"), true, 1.0f,
                                               1.0f);
}
