/*
 * Limits how many characters without a connected player stay in the world, and puts those that
 * stand still or are far from observers to sleep. Both passes pick their records with
 * is_offline_character: bound_offline_characters ranks them and removes the excess, while
 * rest_offline_characters compares each with its position at the previous call and decides whether
 * it keeps its physics bodies. The still count, last position and last sync stamp live on the live
 * object between calls, so the length of a rest follows from how often the second pass is called.
 */
#include "world/scene/offline_characters.h"

#include "world/characters/c_character_inventory.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_detach_ops.h"

#include <algorithm>
#include <tuple>

namespace
{

// A character that moved less than this between two rest checks stood still.
constexpr double offline_still_distance = 0.02;

const c_character_inventory& starting_kit()
{
    static const c_character_inventory kit = []
    {
        c_character_inventory inventory;
        inventory.reset_to_default();
        return inventory;
    }();
    return kit;
}

void despawn(c_scene& scene, c_object_record& record)
{
    if (record.live_object)
        character_detach_all(scene.physics, *record.live_object);
    record.mark_removed();
}

} // namespace

bool is_offline_character(const c_object_record& record)
{
    return record.is_character() && record.char_type == 0 && record.without_player != 0 && !record.is_removed;
}

bool offline_character_holds_value(const c_object_record& record)
{
    const c_character_inventory& kit = starting_kit();
    for (std::uint32_t slot = 0; slot < c_character_inventory::outfit_slot; ++slot)
    {
        // Compared slot by slot: a kit item moved to a slot where the kit has something else
        // counts as value. The loop stops before the outfit slot, so an outfit alone does not
        // count.
        const std::int32_t item = record.inventory_data.slots[slot].item;
        if (item != 0 && item != kit.slots[slot].item)
            return true;
    }
    const c_character_attach_state& on = record.attach_state;
    return on.vehicle_seat.is_attached || on.vehicle_ladder.is_attached ||
           on.vehicle_handle_left.is_attached || on.vehicle_handle_right.is_attached;
}

bool offline_character_stood_still(const c_object_record& record)
{
    const c_scene_object_character* character =
        record.live_object ? record.live_object->as_character() : nullptr;
    if (character == nullptr || character->is_grounded == 0 || character->ragdoll_started != 0 ||
        character->carrier != nullptr || character->attach_mode != e_character_attach_mode::attach_none)
        return false;
    // The start point is the one rest_offline_characters stored at its previous check, and height
    // counts too. A move of 0.015 gives 0.000225, under 0.0004, and is still; 0.03 gives 0.0009
    // and is not.
    const vx_vec3d moved = character->transform.translation() - character->offline_rest_from;
    return moved.dot(moved) < offline_still_distance * offline_still_distance;
}

std::vector<offline_character_despawn> bound_offline_characters(c_scene& scene, std::uint32_t limit)
{
    std::vector<c_object_record*> offline;
    for (const vx_owned_ptr<c_object_record>& record : scene.objects.records())
    {
        if (is_offline_character(*record))
            offline.push_back(record.get());
    }
    std::vector<offline_character_despawn> gone;
    if (offline.size() <= limit)
        return gone;
    // Those without value first, each group oldest first.
    std::vector<std::tuple<bool, std::uint64_t, std::uint32_t, c_object_record*>> order;
    order.reserve(offline.size());
    for (c_object_record* record : offline)
        order.emplace_back(offline_character_holds_value(*record), record->offline_since, record->id, record);
    const std::size_t excess = offline.size() - limit;
    // Only the part that goes is put in order: with 12 offline and a limit of 10, the first 2
    // entries are sorted and the other 10 are left in no set order.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(excess), order.end());
    for (std::size_t i = 0; i < excess; ++i)
    {
        c_object_record& record = *std::get<3>(order[i]);
        gone.push_back({record.id, record.char_steam_id, std::get<0>(order[i])});
        despawn(scene, record);
    }
    return gone;
}

std::string offline_despawn_line(const offline_character_despawn& gone, std::uint32_t limit)
{
    return "[WARNING] Offline character " + std::to_string(gone.object_id) + " of player " +
           std::to_string(gone.player_id) + " despawned: more than " + std::to_string(limit) +
           " characters of players not connected" + (gone.held_value ? " (it held items of value)" : "");
}

std::uint32_t rest_offline_characters(c_scene& scene, std::span<const streaming_peer> peers)
{
    // Players who are told of objects by the paced sync.
    const bool anyone_to_tell =
        std::ranges::any_of(peers, [](const streaming_peer& peer) { return peer.peer_id != 0; });
    std::uint32_t changed = 0;
    for (c_object_record* record : scene.objects.live_records())
    {
        if (!record->live_object || !is_offline_character(*record))
            continue;
        c_scene_object& live = *record->live_object;
        // Still at the last two checks, each against the one before: it stood still for two seconds.
        live.offline_still_checks =
            offline_character_stood_still(*record)
                ? static_cast<std::uint8_t>(std::min(live.offline_still_checks + 1, 2))
                : std::uint8_t{0};
        const bool still = live.offline_still_checks >= 2;
        // Stored after the test above has used the old value; stored before it, every move would
        // measure zero.
        live.offline_rest_from = live.transform.translation();
        const float d = streaming_nearest_observer_distance_sq(peers, scene.vehicles, record->position());
        // Asleep it is synced no more: its resting place must have gone out first.
        const bool told = !anyone_to_tell || record->last_sync_tick != live.offline_sync_seen;
        // Two thresholds keep a character that is not still from flipping: it falls asleep beyond
        // the unload distance, wakes only under the load distance, and in between keeps the state
        // it has. A settled one skips the distance test.
        const bool sleep = live.offline_asleep
                               ? live.offline_settled || !(d < scene.streaming.load_distance_sq)
                               : (still && told) || d > scene.streaming.unload_distance_sq;
        // Not synced since it came to rest: the paced sync takes it next.
        if (!sleep && still)
            record->last_sync_tick = 0;
        // Read after the reset above, so the stamp seen is 0 and a later sync differs from it.
        // With the older stamp kept, the 0 itself would pass for a sync at the next check.
        live.offline_sync_seen = record->last_sync_tick;
        if (sleep == live.offline_asleep)
            continue;
        live.offline_asleep = sleep;
        // Set only when the state changes: one put to sleep by distance before it was still
        // remains unsettled however long it sleeps, and so wakes for an observer.
        live.offline_settled = sleep && still;
        // Without bodies, or walking (and falling) again from where it is.
        if (sleep)
            character_physics_release(scene.physics, *record);
        else
            character_physics_rebind(scene.physics, *record, false);
        ++changed;
    }
    return changed;
}
