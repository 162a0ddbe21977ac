/*
 * Serves the requests about characters, loot, research and items. serve_character_request picks
 * the operation by the request's type; the operation checks the sender and the values, changes the
 * server's records and then queues events on the update lists of the joined peers through
 * for_each_peer. A refused request returns early with nothing queued. character_of ties the
 * sender's peer id to its record, and within_reach measures from where that character stands now.
 * Death, health reports, revival and respawn share the record's death_reported flag, which keeps
 * one death from being announced twice. Respawn and discard both empty slots through drop_slot.
 */
#include "game/logic/c_server_request_work.h"

#include "definitions/inventory_item_table.h"
#include "definitions/research_entry.h"
#include "engine/core/rate_limited_log.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "game/application/c_addon_notifications.h"
#include "game/logic/c_logic_peer_session.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/loot_rewards.h"
#include "game/logic/vehicle_upload.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

// Used twice: as the highest incapacitated tick count a health report may carry, and as the count
// a respawn puts back. A report that repeats the respawn value therefore still passes the check.
constexpr std::uint32_t well_ticks = 36000;
constexpr float recover_amount_limit = 100.0f;
constexpr float drop_speed_limit = 100.0f;
constexpr std::int32_t item_coal = 28;
// Items that stay switched on when put away or dropped.
constexpr bool keeps_active(std::int32_t item)
{
    return item == 23 || item == 24 || item == 25;
}

// Small items fit a range of slots, large items and outfits one slot each. An item of another
// category fits nowhere, so serve_collect_dynamic_item refuses it whatever slot the client names.
bool slot_fits_category(std::uint32_t slot_index, std::int32_t item)
{
    switch (inventory_item_get_definition(item).category)
    {
    case item_category_small:
        return slot_index >= c_character_inventory::first_small_slot &&
               slot_index <= c_character_inventory::last_small_slot;
    case item_category_large:
        return slot_index == c_character_inventory::large_slot;
    case item_category_outfit:
        return slot_index == c_character_inventory::outfit_slot;
    default:
        return false;
    }
}

// Guards the indexing of the slots array with numbers that come from a client. Slot 0 exists in
// the record but cannot be named by a request, so a held slot of 0 means that nothing is put away.
bool names_item_slot(std::uint32_t slot_index)
{
    return slot_index >= 1 && slot_index < c_character_inventory::slot_count;
}

// Finite, orthonormal and not mirrored.
bool is_drop_transform(const vx_mat4d& transform)
{
    if (!check_upload_transform(transform.m).empty())
        return false;
    const double* m = transform.m;
    // Elements 0 to 2, 4 to 6 and 8 to 10 are the three axes. For orthonormal axes the determinant
    // is 1 or -1, so its sign is enough: the identity with x negated gives -1 and is refused.
    const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                       m[8] * (m[1] * m[6] - m[2] * m[5]);
    return det > 0.0;
}

// Coal depends on its uses, other items do not: coal with 5 uses gets 3600, coal with 6 gets
// 14400, and an item that is not coal gets 36000.
std::int32_t dropped_lifespan(const c_inventory_slot& slot)
{
    if (slot.item != item_coal)
        return 36000;
    const bool long_burning = slot.uses == 3 || (slot.uses >= 6 && slot.uses <= 11);
    return long_burning ? 14400 : 3600;
}

// Gives each queued event bytes of its own, so none refers to a local array that ends with the
// calling function. The empty case skips memcpy, which must not be given a null pointer even for a
// size of 0.
vx_array<std::uint8_t> copy_bytes(std::span<const std::uint8_t> bytes)
{
    vx_array<std::uint8_t> copy(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
}

c_addon_player player_of(const c_logic_peer& peer)
{
    return {peer.steam_id(), peer.name(), peer.peer_id(), peer.is_admin(), peer.is_authorised()};
}

} // namespace

// Calls push at once, one time per peer, and passes over a peer whose update list is null, so push
// can use the list unchecked. An event object must be built inside push: its ownership moves into
// the list, and one object could not serve two peers.
template <typename Push>
void c_server_request_work::for_each_peer(Push push, bool remote)
{
    for (std::uint32_t i = 0; i < m_peers.peer_count(); ++i)
    {
        c_logic_peer& peer = m_peers.peer_at(i);
        if (remote && peer.is_host())
            continue;
        if (c_server_to_client_event_list* events = peer.update_events())
            push(*events);
    }
}

// One null stands for three cases: no peer with the id, a peer without a record, and a record that
// is not a character. Callers need a single test before they use the result.
c_object_record* c_server_request_work::character_of(std::uint16_t peer_id) const
{
    c_logic_peer* peer = find_peer(peer_id);
    c_object_record* record = peer != nullptr ? peer->character_record() : nullptr;
    return record != nullptr && record->is_character() ? record : nullptr;
}

vx_vec3d c_server_request_work::character_position(const c_object_record& record) const
{
    if (m_characters != nullptr)
    {
        if (const c_scene_object_character* character = m_characters->find_live_character(record.id))
            return character->position();
    }
    return record.position();
}

bool c_server_request_work::within_reach(const c_object_record& character, const vx_vec3d& position) const
{
    const vx_vec3d from = character_position(character);
    const double dx = position.x - from.x;
    const double dy = position.y - from.y;
    const double dz = position.z - from.z;
    // Squares are compared, so no root is needed: the reach of 20 gives 400, and an offset of (12,
    // 16, 0) sums to exactly 400 and still counts as within reach.
    const double distance_squared = dx * dx + dy * dy + dz * dz;
    // Not finite compares false.
    return distance_squared <= request_work_reach * request_work_reach;
}

void c_server_request_work::serve_character_request(std::uint16_t peer_id,
                                                    c_client_to_server_request& request)
{
    // static_cast does no check at run time; the match between request.type and the class's
    // kind_id is all that makes each cast valid, so a case must name the same class in both
    // places. A type without a case is ignored.
    switch (request.type)
    {
    case c_client_to_server_request_collect_loot::kind_id:
        serve_collect_loot(peer_id, static_cast<c_client_to_server_request_collect_loot&>(request).object_id);
        break;
    case c_client_to_server_request_use_wardrobe::kind_id:
        serve_use_wardrobe(peer_id);
        break;
    case c_client_to_server_request_leave_wardrobe::kind_id:
    {
        const auto& outfit = static_cast<c_client_to_server_request_leave_wardrobe&>(request).outfit_data;
        serve_leave_wardrobe(peer_id, {outfit.data(), outfit.size()});
        break;
    }
    case c_client_to_server_request_respawn_player::kind_id:
        serve_respawn(peer_id);
        break;
    case c_client_to_server_request_notify_dead::kind_id:
        serve_notify_dead(peer_id);
        break;
    case c_client_to_server_request_recover_character::kind_id:
    {
        const auto& recover = static_cast<c_client_to_server_request_recover_character&>(request);
        serve_recover_character(peer_id, recover.character_id, recover.amount, recover.flag);
        break;
    }
    case c_client_to_server_request_sync_character_health::kind_id:
    {
        const auto& health = static_cast<c_client_to_server_request_sync_character_health&>(request);
        // The braces fill character_health_report by position, so the order must stay id, damaged,
        // health, ticks, oxygen, temperature. The request's value is the tick count, value_a the
        // oxygen and value_b the temperature.
        broadcast_sync_character_health(peer_id, {health.character_id, health.flag, health.health,
                                                  health.value, health.value_a, health.value_b});
        break;
    }
    case c_client_to_server_request_begin_research::kind_id:
    {
        const auto& research = static_cast<c_client_to_server_request_begin_research&>(request);
        serve_begin_research(peer_id, research.mode, research.node_id, research.name);
        break;
    }
    case c_client_to_server_request_collect_dynamic_item::kind_id:
    {
        const auto& collect = static_cast<c_client_to_server_request_collect_dynamic_item&>(request);
        // Here the request's value is the slot the sender puts away.
        serve_collect_dynamic_item(peer_id, collect.object_id, collect.slot_index, collect.value);
        break;
    }
    case c_client_to_server_request_discard_inventory_item::kind_id:
    {
        const auto& discard = static_cast<c_client_to_server_request_discard_inventory_item&>(request);
        // Here the request's value is the character id the sender claims; the operation compares
        // it with the sender's own record.
        serve_discard_inventory_item(peer_id, discard.value, discard.slot_index, discard.transform,
                                     discard.velocity);
        break;
    }
    default:
        break;
    }
}

// ---- wardrobe

void c_server_request_work::serve_use_wardrobe(std::uint16_t peer_id)
{
    if (character_of(peer_id) == nullptr)
        return;
    for_each_peer([&](c_server_to_client_event_list& events) { queue_event_use_wardrobe(events, peer_id); });
}

void c_server_request_work::serve_leave_wardrobe(std::uint16_t peer_id, std::span<const std::uint8_t> outfit)
{
    c_logic_peer* peer = find_peer(peer_id);
    c_object_record* record = character_of(peer_id);
    const char* refusal = nullptr;
    // The order matters: the record is tested before the size, and all of it before anything
    // changes. Past the refusal block, record is not null and the outfit has its exact size, which
    // the code below relies on.
    if (peer == nullptr || peer->update_events() == nullptr)
        refusal = "not joined";
    else if (record == nullptr)
        refusal = "no character";
    else if (outfit.size() != character_visual_data_binary_size)
        refusal = "not a 106-byte outfit";
    if (refusal != nullptr)
    {
        // The log is the one handed over with set_vehicle_links; without it the request is dropped
        // silently.
        if (m_vehicle_links.log != nullptr)
            (void)m_vehicle_links.log->write(
                "leave_wardrobe", "[WARNING] Peer " + std::to_string(peer_id) + " leave_wardrobe dropped (" +
                                      std::to_string(outfit.size()) + " bytes): " + refusal);
        return;
    }
    // The sender's look as the server keeps it: read over a copy of the record's, every value
    // kept within the mesh tables, the special outfit the record's own (its outfit slot decides).
    c_character_visual_data look = record->visual_data;
    character_outfit_from_bytes(look, copy_bytes(outfit));
    // Has to follow the read, since the values to be cleared come from the client's bytes. The
    // record itself is assigned only after the copy is corrected, so it does not hold the raw
    // values in between.
    look.clear_values_outside_tables();
    look.special_outfit_mesh = record->visual_data.special_outfit_mesh;
    look.is_generated = true;
    record->visual_data = look;
    vx_array<std::uint8_t> bytes;
    // The corrected look is encoded anew, so the peers get what the record now holds and not the
    // bytes the sender supplied.
    character_outfit_to_bytes(look, bytes);
    for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_leave_wardrobe>();
            event->peer_id = peer_id;
            event->data = copy_bytes({bytes.data(), bytes.size()});
            events.push_back(std::move(event));
        });
}

// ---- health and death

void c_server_request_work::serve_recover_character(std::uint16_t peer_id, std::uint32_t character_id,
                                                    float amount, bool is_revive)
{
    const c_object_record* sender = character_of(peer_id);
    // NaN is neither below 0 nor above the limit, so the range tests alone would let it through;
    // isfinite stops it. Both ends, 0 and 100, are accepted.
    if (sender == nullptr || !std::isfinite(amount) || amount < 0.0f || amount > recover_amount_limit)
        return;
    c_object_record* target = m_scene.objects.find_record(character_id);
    if (target == nullptr || target->is_removed_or_transient() ||
        (target->type != dynamic_object_type_character && target->type != dynamic_object_type_creature))
        return;
    if (!within_reach(*sender, character_position(*target)))
        return;
    // Clearing the flag lets serve_notify_dead announce the target's next death. The amount is not
    // added to the record here; it travels in the event.
    if (is_revive)
        target->death_reported = false;
    for_each_peer([&](c_server_to_client_event_list& events)
                  { queue_event_recover_character(events, character_id, amount, is_revive); });
}

void c_server_request_work::broadcast_sync_character_health(std::uint16_t peer_id,
                                                            const character_health_report& report)
{
    c_object_record* record = character_of(peer_id);
    // The claimed id must be that of the sender's own record, so a peer cannot report for another
    // character. The tick limit also ensures that the count fits the signed field it is stored in
    // below.
    if (record == nullptr || record->id != report.character_id || !std::isfinite(report.health) ||
        !std::isfinite(report.oxygen) || !std::isfinite(report.temperature) ||
        report.incapacitated_ticks > well_ticks)
        return;
    record->pseudo_health = report.health;
    record->pseudo_incapacitated_ticks = static_cast<std::int32_t>(report.incapacitated_ticks);
    record->pseudo_oxygen = report.oxygen;
    record->pseudo_temp = report.temperature;
    record->pseudo_damaged = report.is_damaged;
    // Only health above 0 reopens the death notice. A downed character that goes on reporting 0
    // keeps the flag, and its death is not announced a second time.
    if (report.health > 0.0f)
        record->death_reported = false;
    broadcast_sync_character_health(*record, report);
}

void c_server_request_work::broadcast_sync_character_health(const c_object_record& record,
                                                            const character_health_report& report)
{
    for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_sync_character_health>();
            // The id is taken from the record; the report's own character_id is not read in this
            // overload. In the event, value_a is the ticks, value_b the oxygen and value_c the
            // temperature.
            event->character_id = record.id;
            event->flag = report.is_damaged;
            event->health = report.health;
            event->value_a = report.incapacitated_ticks;
            event->value_b = report.oxygen;
            event->value_c = report.temperature;
            events.push_back(std::move(event));
        });
}

void c_server_request_work::serve_notify_dead(std::uint16_t peer_id)
{
    c_object_record* record = character_of(peer_id);
    if (record == nullptr || record->death_reported)
        return;
    // Stays set until a revive, a health report above 0 or a respawn clears it; repeated notices
    // in between end at the test above. The health of 0 set next is what lets serve_respawn treat
    // the character as down.
    record->death_reported = true;
    record->pseudo_health = 0.0f;
    serve_notify_dead(*record);
}

void c_server_request_work::serve_notify_dead(const c_object_record& record)
{
    if (record.char_type == 0 && m_addons != nullptr)
    {
        // If the owning peer is no longer found, the add-ons hear nothing, but the kill event
        // below still goes out.
        if (c_logic_peer* owner = find_peer(record.char_network_peer_id))
            m_addons->playlists_on_player_die(player_of(*owner));
    }
    const std::uint32_t id = record.id;
    for_each_peer([&](c_server_to_client_event_list& events) { queue_event_kill_character(events, id); });
}

// ---- respawn

void c_server_request_work::serve_respawn(std::uint16_t peer_id)
{
    // The health test and the drops must come before respawn_peer_character, which can set the
    // health back to 100; after it, the character would no longer count as down. A character with
    // health above 0 keeps its items and goes straight on to the respawn.
    if (c_object_record* record = character_of(peer_id); record != nullptr && record->pseudo_health <= 0.0f)
    {
        const vx_mat4d at = record->transform;
        // Starts at 0, so the slot no request can name is dropped too, and stops short of the
        // outfit slot. The outfit is not dropped into the world: its slot is just emptied and the
        // peers are told.
        for (std::uint32_t n = 0; n < c_character_inventory::outfit_slot; ++n)
            drop_slot(*record, n, at, vx_vec3());
        record->set_inventory_slot(c_character_inventory::outfit_slot, c_inventory_slot{});
        const std::uint32_t id = record->id;
        for_each_peer(
            [&](c_server_to_client_event_list& events)
            {
                queue_event_set_inventory_item(events, id, c_character_inventory::outfit_slot,
                                               c_inventory_slot{}, true);
            });
    }
    respawn_peer_character(peer_id);
    if (m_addons != nullptr)
    {
        if (c_logic_peer* peer = find_peer(peer_id))
            m_addons->playlists_on_player_respawn(player_of(*peer));
    }
}

void c_server_request_work::respawn_peer_character(std::uint16_t peer_id)
{
    c_object_record* record = character_of(peer_id);
    if (record == nullptr)
        return;
    const vx_vec3d from = character_position(*record);
    vx_vec3d point = from;
    float best = std::numeric_limits<float>::max();
    for (const c_pseudo_data_tile* tile : m_scene.tiles.tiles)
    {
        // A tile counts only when it is both purchasable and purchased; null entries in the list
        // are passed over.
        if (tile == nullptr || !tile->is_purchasable || !tile->purchased)
            continue;
        for (const tile_spawn_point& spawn : tile->spawn_points)
        {
            if (spawn.kind != 6)
                continue;
            const vx_vec3d at = spawn.transform.translation();
            const double dx = at.x - from.x;
            const double dy = at.y - from.y;
            const double dz = at.z - from.z;
            const auto distance = static_cast<float>(dx * dx + dy * dy + dz * dz);
            // Squared distances are enough for ordering: markers 30 m and 40 m away give 900 and
            // 1600, and the first wins. The strict comparison keeps the earlier marker on a tie.
            // If none is found, point stays where the character stands.
            if (distance < best)
            {
                best = distance;
                point = at;
            }
        }
    }
    // Tested before the record is touched: with the setting off, health and death_reported keep
    // their values and no event is queued.
    if (!game_settings_get().respawning)
        return;
    // The values the respawn's application gives back.
    record->pseudo_debuffs = 0;
    record->pseudo_health = 100.0f;
    record->pseudo_oxygen = 100.0f;
    record->pseudo_dryness = 100.0f;
    record->pseudo_temp = 15.0f;
    record->pseudo_radiation = 0.0f;
    record->pseudo_incapacitated_ticks = static_cast<std::int32_t>(well_ticks);
    record->death_reported = false;
    for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_respawn_character>();
            event->peer_id = peer_id;
            // The chosen point travels in the event alone; the record's transform is not moved
            // here.
            event->position = point;
            events.push_back(std::move(event));
        });
}

// ---- loot and research

void c_server_request_work::serve_collect_loot(std::uint16_t peer_id, std::uint32_t object_id)
{
    const c_object_record* character = character_of(peer_id);
    c_object_record* loot = m_scene.objects.find_record(object_id);
    if (character == nullptr || loot == nullptr || loot->is_removed_or_transient() ||
        loot->type != dynamic_object_type_loot || !within_reach(*character, loot->position()))
        return;
    // Marked before the rewards go out, so a second request for the same loot, from this peer or
    // another, fails the removed test above and pays nothing.
    loot->mark_removed();
    ++m_scene.game_data.total_loot_found;
    // The balances change when the event is applied, on the server by its own client.
    vx_ring_array<c_reward_entry> rewards;
    // Filled once, ahead of the loop, so that all peers are sent the same list; the loop copies
    // the entries into each peer's event.
    add_loot_rewards(rewards, game_settings_get().unlock_all_components);
    for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            auto event = vx_make_owned<c_server_to_client_event_give_rewards>();
            event->flag = true;
            for (const c_reward_entry& reward : rewards)
                event->rewards.push_back(reward);
            events.push_back(std::move(event));
        });
}

void c_server_request_work::serve_begin_research(std::uint16_t peer_id, std::uint32_t kind,
                                                 std::uint32_t tech_id, const vx_string& component_name)
{
    // A joined peer is enough here; no character is needed. Kinds above 1 are stopped before the
    // cast to a signed number.
    if (find_peer(peer_id) == nullptr || kind > 1)
        return;
    (void)m_scene.definitions.begin_research(static_cast<std::int32_t>(kind),
                                             static_cast<std::int32_t>(tech_id), component_name,
                                             m_scene.game_data.research_points, m_research);
}

void c_server_request_work::peer_research_listener::add_local_research(const research_entry& entry)
{
    m_work.for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_add_local_research(events, static_cast<std::uint32_t>(entry.type),
                                           vx_x32::of(entry.tech_id), vx_string(entry.component_name),
                                           vx_x32::of(entry.ticks));
        });
}

void c_server_request_work::peer_research_listener::research_points_changed(std::int32_t research_points)
{
    // The event carries both balances, so the currency is read along with the research points that
    // changed. One read ahead of the loop gives all peers the same figure.
    const std::int32_t currency = m_work.m_scene.game_data.currency.load();
    m_work.for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_set_currency(events, static_cast<std::uint32_t>(currency),
                                     static_cast<std::uint32_t>(research_points));
        });
}

// ---- items

void c_server_request_work::serve_collect_dynamic_item(std::uint16_t peer_id, std::uint32_t object_id,
                                                       std::uint32_t slot_index, std::uint32_t held_slot)
{
    c_object_record* character = character_of(peer_id);
    c_object_record* item = m_scene.objects.find_record(object_id);
    if (character == nullptr || item == nullptr || item->is_removed_or_transient() ||
        (item->type != dynamic_object_type_equipment && item->type != dynamic_object_type_bomb) ||
        !names_item_slot(slot_index) || !within_reach(*character, item->position()))
        return;
    const std::int32_t type = item->item_data.item;
    if (type == 0 || !slot_fits_category(slot_index, type))
        return;
    const std::uint32_t id = character->id;
    c_inventory_slot& slot = character->inventory_data.slots[slot_index];
    // The target slot must be empty or already hold the same item. Tested before the held slot is
    // switched off, so a refused pickup leaves the inventory as it was.
    if (slot.item != 0 && slot.item != type)
        return;
    // The slot put away: the record's own, switched off unless it stays on.
    if (names_item_slot(held_slot))
    {
        c_inventory_slot& held = character->inventory_data.slots[held_slot];
        if (!keeps_active(held.item))
            held.is_active = false;
        const c_inventory_slot shown = held;
        for_each_peer([&](c_server_to_client_event_list& events)
                      { queue_event_on_use_inventory_equipment(events, id, held_slot, shown, vx_vec3()); });
    }
    bool taken = false;
    if (slot.item == 0)
    {
        // An empty slot takes the whole item with its uses as they are; the stack limit matters
        // only when the slot already holds the same item.
        character->set_inventory_slot(slot_index, item->item_data);
        taken = true;
    }
    else
    {
        const std::int32_t limit = inventory_item_get_definition(type).stack_limit;
        // Moves uses one at a time until the slot is full or the item is spent. With a limit of
        // 10, a slot at 7 and an item with 5, the slot ends at 10 and the item keeps 2, so it
        // stays in the world; an item with 3 would be used up and taken.
        while (limit > 0 && slot.uses < limit && item->item_data.uses > 0)
        {
            ++slot.uses;
            --item->item_data.uses;
        }
        taken = item->item_data.uses <= 0;
    }
    if (taken)
    {
        if (m_addons != nullptr)
            m_addons->playlists_on_equipment_pickup(id, item->id, type);
        // Once marked, the record fails the removed test at the top, so a second request cannot
        // take the same item again.
        item->mark_removed();
    }
    character->inventory_data.active_index = slot_index;
    // slot is a reference into the record, so this copy holds the contents after the pickup or the
    // stacking above.
    const c_inventory_slot filled = slot;
    for_each_peer(
        [&](c_server_to_client_event_list& events)
        {
            queue_event_set_inventory_item(events, id, slot_index, filled, true);
            queue_event_set_active_inventory_slot(events, id, slot_index);
        });
}

void c_server_request_work::serve_discard_inventory_item(std::uint16_t peer_id, std::uint32_t character_id,
                                                         std::uint32_t slot_index, const vx_mat4d& transform,
                                                         const vx_vec3& velocity)
{
    c_object_record* character = character_of(peer_id);
    // The transform is checked before its translation is used for the reach, so the distance is
    // measured to a finite point.
    if (character == nullptr || character->id != character_id || !names_item_slot(slot_index) ||
        !is_drop_transform(transform) || !within_reach(*character, transform.translation()))
        return;
    const double speed_squared = static_cast<double>(velocity.x) * velocity.x +
                                 static_cast<double>(velocity.y) * velocity.y +
                                 static_cast<double>(velocity.z) * velocity.z;
    // Written as a negated <= so that NaN is refused as well: it compares false, and the negation
    // turns that into a return. A velocity of (60, 80, 0) sums to 10000 and just passes. The sum
    // is in double, where the squares of large floats do not overflow.
    if (!(speed_squared <= static_cast<double>(drop_speed_limit) * drop_speed_limit))
        return;
    drop_slot(*character, slot_index, transform, velocity);
}

// An empty slot returns at once with no event, which lets serve_respawn call this for slot after
// slot without looking first. The slot index is used unchecked, so the caller must keep it in
// range.
void c_server_request_work::drop_slot(c_object_record& character, std::uint32_t slot_index,
                                      const vx_mat4d& transform, const vx_vec3& velocity)
{
    c_inventory_slot& slot = character.inventory_data.slots[slot_index];
    if (slot.item == 0)
        return;
    if (!keeps_active(slot.item))
        slot.is_active = false;
    // A copy is needed because slot refers to the record's own entry, which the next step empties;
    // the events, the new record and the add-ons all use the copy.
    const c_inventory_slot dropped = slot;
    // Emptied at once: a second drop of the slot finds nothing.
    character.set_inventory_slot(slot_index, c_inventory_slot{});
    const std::uint32_t id = character.id;
    // Slot 0 is dropped like the others and becomes an object in the world, but no inventory
    // events are sent for it, neither here nor at the end.
    if (slot_index != 0)
    {
        for_each_peer(
            [&](c_server_to_client_event_list& events)
            { queue_event_on_use_inventory_equipment(events, id, slot_index, dropped, vx_vec3()); });
    }
    c_object_record& record =
        m_scene.objects.create_record_unindexed(transform, dynamic_object_type_equipment);
    // The item, lifespan and velocity are set between creating the record and spawning it, so
    // spawn_object and the snapshot below work on a filled record.
    record.item_data = dropped;
    record.lifespan = dropped_lifespan(dropped);
    // Kept for the body, which takes the impulse and the velocity once objects have bodies.
    record.movable_velocity = velocity;
    m_scene.objects.spawn_object(record);
    vx_array<std::uint8_t> snapshot;
    if (record.write_binary_snapshot(snapshot))
    {
        // The last argument, true, leaves out the server's own peer, whose scene has already been
        // given the object by spawn_object.
        for_each_peer(
            [&](c_server_to_client_event_list& events) {
                queue_event_add_object(events, record.id, copy_bytes({snapshot.data(), snapshot.size()}));
            },
            true);
    }
    if (m_addons != nullptr)
        m_addons->playlists_on_equipment_drop(id, record.id, dropped.item);
    if (slot_index != 0)
    {
        // Queued after the object's event, so a remote peer's list holds the new object ahead of
        // the emptied slot.
        for_each_peer([&](c_server_to_client_event_list& events)
                      { queue_event_set_inventory_item(events, id, slot_index, c_inventory_slot{}, true); });
    }
}
