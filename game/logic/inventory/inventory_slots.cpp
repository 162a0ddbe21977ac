// The inventory slot operations the keys and the handheld equipment share: choosing the active
// slot, dropping a slot, what an item's in-use change does, and firing a handheld weapon.

#include "engine/core/math/vx_mat.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_logic_world.h"
#include "game/logic/handheld/handheld_equipment.h"
#include "game/logic/inventory/inventory_logic.h"

#include "definitions/inventory_item_table.h"
#include "net/messages/client_to_server_requests.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"

#include <algorithm>
#include <cmath>

namespace
{

// The slot category (by number) whose items drop at the feet, turned to the look.
constexpr std::uint32_t drop_at_feet_category = 3;

// One step of the project's linear congruential generator; the draw is bits 16..30 over 32767.
float recoil_draw(std::int32_t& seed_value)
{
    // The seed is multiplied and added as an unsigned value so that overflow wraps modulo 2^32
    // instead of being undefined. From seed 0 the new seed is 2531011, whose upper half is 38, so
    // the draw is 38 / 32767, about 0.00116.
    const std::uint32_t seed = static_cast<std::uint32_t>(seed_value) * 214013u + 2531011u;
    seed_value = static_cast<std::int32_t>(seed);
    // The mask leaves 0 to 32767, so a draw lies between 0 and 1 with both ends possible. The
    // callers' ranges count on that.
    return static_cast<float>((seed >> 16) & 0x7fffu) / 32767.0f;
}

} // namespace

// Works in a fixed order: put the old item out of use, ask for the new slot, then ask for the swap
// sound. Requests go out for whichever record is passed, but the active index, the view and the
// timers change here only for the local player. Choosing the slot that is already active is not a
// special case and runs every step.
void inventory_logic::select_inventory_slot(logic_to_game_queue& events, c_object_record* record,
                                            std::uint32_t new_index)
{
    if (record == nullptr)
        return;
    // The index is checked before anything is sent or reset, so a bad one leaves the old item in
    // use.
    if (new_index >= c_character_inventory::slot_count)
        return;
    c_character_inventory& inventory = record->inventory_data;
    c_scene_object_character* character = m_world.find_live_character(record->id);
    if (character != nullptr)
        character->logic_state.sway = {};
    const std::uint32_t current = inventory.get_active_index(false);
    c_inventory_slot& slot = inventory.get_slot(current);
    // An empty slot has nothing to stop, and an item flagged to stay active when stowed keeps its
    // state across the change.
    if (slot.item != 0 &&
        (inventory_item_get_definition(slot.item).flags & item_flag_active_when_stowed) == 0)
    {
        // `slot` is a reference into the record, so the cleared flag is stored before the copy for
        // the request is taken. The request therefore carries the item as already stopped.
        slot.is_active = false;
        auto request = vx_make_owned<c_client_to_server_request_on_use_inventory_equipment>();
        request->slot_index = current;
        request->item = slot;
        m_world.push_request(std::move(request));
        if (record->is_local_player)
            apply_item_use_state(events, record, current, slot);
    }
    auto request = vx_make_owned<c_client_to_server_request_set_active_inventory_slot>();
    request->slot_index = new_index;
    m_world.push_request(std::move(request));
    if (record->is_local_player)
    {
        // The local player's index changes at once, without waiting for the server. The write must
        // precede the view refresh, which is handed the same inventory.
        inventory.active_index = new_index;
        refresh_inventory_view(events, inventory);
        if (character != nullptr)
        {
            // Timers and hold pose belong to the item just put away. Left alone, they would carry
            // over to the next one.
            character->logic_state.equipment_timers = {};
            character->logic_state.hold_pose_kind = 0;
        }
    }
    // The index is read again because it may have changed above: for the local player this is now
    // the new slot. An empty slot makes no swap sound.
    const c_inventory_slot& active = inventory.get_slot(inventory.get_active_index(false));
    if (active.item != 0)
    {
        auto sfx = vx_make_owned<c_client_to_server_request_play_equipment_sfx>();
        sfx->item_type = static_cast<std::uint32_t>(active.item);
        sfx->sound_name = vx_string("swap");
        sfx->flag = true;
        sfx->value_a = 1.0f;
        sfx->value_b = 1.0f;
        m_world.push_request(std::move(sfx));
    }
}

// Only asks for the drop: the slot in the record is not emptied here. Most of the work is choosing
// where the item appears, and the category rule is tested before the active slot rule, so it wins
// for a held item too.
void inventory_logic::discard_inventory_slot(c_object_record* record, std::uint32_t slot_index,
                                             const c_inventory_slot& slot)
{
    if (record == nullptr || slot_index >= c_character_inventory::slot_count)
        return;
    // Used as it stands when the character is not live, or when the slot is neither active nor of
    // the feet category.
    vx_mat4d transform = record->transform;
    vx_vec3 velocity;
    if (const c_scene_object_character* character = m_world.find_live_character(record->id))
    {
        velocity = character->velocity;
        if (inventory_item_get_definition(slot.item).category == drop_at_feet_category)
        {
            // Builds a turn about the y axis from the yaw alone, so looking up or down does not
            // tilt the item. At yaw 0 the third column is (0, 0, 1) and the item lies 0.05 along
            // -z; at a quarter turn the column is (1, 0, 0) and the shift is along -x.
            const double yaw = character->logic_state.look_yaw;
            const double c = std::cos(yaw);
            const double s = std::sin(yaw);
            transform = vx_mat4d{};
            transform.column(0)[0] = c;
            transform.column(0)[2] = -s;
            transform.column(2)[0] = s;
            transform.column(2)[2] = c;
            transform.set_translation(character->position() + vx_vec3d(-s, 0.0, -c) * 0.05);
        }
        else if (slot_index == record->inventory_data.get_active_index(false))
        {
            // The active item leaves from the eye, with the full look rotation and 0.1 along the
            // look direction.
            const vx_mat3 look = character->look_rotation(false);
            transform = vx_mat4d{};
            transform.set_rotation(look);
            const vx_vec3 forward = look.column(2);
            transform.set_translation(character->logic_state.eye_position +
                                      vx_vec3d(forward.x, forward.y, forward.z) * 0.1);
        }
    }
    auto request = vx_make_owned<c_client_to_server_request_discard_inventory_item>();
    request->slot_index = slot_index;
    request->item = slot;
    request->value = record->id;
    request->transform = transform;
    request->velocity = velocity;
    m_world.push_request(std::move(request));
}

// Stores the slot first and then applies what the change means for that kind of item. The kinds
// differ in who may act: some cases need the local player, some the authority, some a live
// character, and one process can be several of these at once.
void inventory_logic::apply_item_use_state(logic_to_game_queue& events, c_object_record* record,
                                           std::uint32_t slot_index, const c_inventory_slot& slot)
{
    if (record == nullptr || slot_index >= c_character_inventory::slot_count)
        return;
    // Taken by value before the store below overwrites it, because the whistle case compares the
    // old content with the new.
    const c_inventory_slot previous = record->inventory_data.get_slot(slot_index);
    record->inventory_data.get_slot(slot_index) = slot;
    const bool in_use = slot.is_active;
    const bool is_local = record->is_local_player;
    c_scene_object_character* character = m_world.find_live_character(record->id);
    switch (slot.item)
    {
    case 4: // Parachute
        // The factor restarts only on the change from closed to open, so a repeated in-use event
        // does not reset a parachute that is already out. The character's own flag is cleared only
        // on the change from open to closed.
        if (!record->is_parachute_open && in_use)
            record->parachute_factor = 0.0f;
        else if (record->is_parachute_open && !in_use && character != nullptr)
            character->parachute_open = false;
        record->is_parachute_open = in_use;
        break;
    case 6:  // Binoculars
    case 17: // Night Vision Binoculars
        // Zoom belongs to the local view, so another player's binoculars must not touch it.
        // Returning here skips nothing else, since the refresh at the end is for the local player
        // too.
        if (!is_local)
            return;
        m_zoom.is_zoomed = in_use;
        m_zoom.is_zoom_overlay = in_use;
        m_zoom.zoom_rate = slot.item == 6 ? 0.1f : 0.2f;
        if (slot.item == 17)
        {
            // Only item 17 touches night vision, and its time restarts at zero both on switching
            // on and on switching off.
            m_zoom.is_night_vision = in_use;
            m_zoom.night_vision_time = 0.0f;
        }
        break;
    case 15: // Flashlight
        record->is_flashlight = in_use;
        break;
    case 19: // Radio
        if (is_local)
            push_new_event<c_event_logic_to_game_set_voice_chat>(events,
                                                                 [&](auto& e) { e.is_active = in_use; });
        if (m_role.is_authority && character != nullptr)
            set_radio_state(*character, slot);
        break;
    case 21: // Remote Control Unit
        if (character != nullptr)
        {
            // Without a handheld world the seat change still runs, with a null definition.
            handheld_world* world = m_world.handheld();
            set_remote_seat(*character, world != nullptr ? world->remote_seat_definition() : nullptr,
                            record->id, in_use);
        }
        if (m_role.is_authority && character != nullptr)
            set_radio_state(*character, slot);
        break;
    case 73: // Dog Whistle
        // A blow counts only when the server's record held the whistle, in use, in that slot.
        if (m_role.is_authority && character != nullptr && !in_use)
        {
            if (previous.item == handheld_item::dog_whistle && previous.is_active)
            {
                // The blow's length is handed over before it is zeroed below; the other way round
                // each blow would be recorded with no length.
                append_whistle_blow(character->whistle_blows, character->whistle_blow_seconds);
                character->whistle_gap_seconds = 0.0f;
            }
            character->whistle_blow_seconds = 0.0f;
        }
        break;
    case 33: // Speargun
        if (in_use && character != nullptr)
        {
            // Both draws advance the character's seed, so their order decides which axis gets
            // which number. The y kick lies between -0.05 and -0.1, the z kick between -0.02 and
            // 0.02, and both add to the kick already there.
            const float first = recoil_draw(character->kick_seed);
            const float second = recoil_draw(character->kick_seed);
            character->kick_offset.y += (second * 0.1f + 0.1f) * -0.5f;
            character->kick_offset.z += (first * 0.2f - 0.1f) * 0.2f;
        }
        break;
    case 35: // Pistol
        if (in_use && character != nullptr)
        {
            // The pistol also sets a cooldown of 6 ticks. Its y kick lies between -0.025 and
            // -0.05, half the speargun's, while its z kick reaches 0.05 either way.
            character->logic_state.weapon_fire_cooldown_ticks = 6;
            const float first = recoil_draw(character->kick_seed);
            const float second = recoil_draw(character->kick_seed);
            character->kick_offset.y += (second * 0.05f + 0.05f) * -0.5f;
            character->kick_offset.z += first * 0.1f - 0.05f;
        }
        break;
    default:
        break;
    }
    // Runs after the switch so that the refresh comes after the stored slot and the record's flags
    // are up to date.
    if (is_local)
        refresh_inventory_view(events, record->inventory_data);
}

void inventory_logic::set_radio_state(c_scene_object_character& character, const c_inventory_slot& slot)
{
    const float capacity = inventory_item_get_definition(slot.item).max_charge;
    // A kind without capacity gets power 0 rather than a division by zero. A charge of 50 in a
    // capacity of 200 gives 0.25.
    const float power = capacity > 0.0f ? slot.oxygen / capacity : 0.0f;
    character.radio_link.transmitting = slot.is_active ? 1 : 0;
    character.radio_link.channel = slot.uses;
    // The finite test comes first because a clamp would let a NaN through.
    character.radio_link.power = std::isfinite(power) ? std::clamp(power, 0.0f, 1.0f) : 0.0f;
}

// Fires for the local player only: it spawns the projectile here at once and sends the server a
// request with the same velocity, so the shot is seen without waiting for an answer.
void inventory_logic::fire_handheld_weapon(logic_to_game_queue& events, c_scene_object_character& character,
                                           const vx_vec3& muzzle_offset, float speed, float spread,
                                           std::int32_t kind)
{
    // A speed or spread that is not finite would spread into the velocity and the request, so the
    // shot is dropped before the seed moves.
    if (!character.is_local_player || !std::isfinite(speed) || !std::isfinite(spread))
        return;
    const vx_mat3 eye_rotation = character.look_rotation(false);
    const vx_vec3 offset = eye_rotation * muzzle_offset;
    const vx_vec3d muzzle = character.logic_state.eye_position + vx_vec3d(offset.x, offset.y, offset.z);
    // The largest deviation on each axis: half the kick's length plus the weapon's spread. A kick
    // of length 0.1 with a spread of 0.02 gives 0.07.
    const float e = character.kick_offset.length() * 0.5f + spread;
    const float a = recoil_draw(character.kick_seed);
    const float b = recoil_draw(character.kick_seed);
    // Maps each draw from 0..1 to -e..e, so a draw of 0.5 aims straight ahead. With no kick and no
    // spread both angles are 0.
    const vx_mat3 aim = vx_mat3_from_euler(b * 2.0f * e - e, a * 2.0f * e - e, 0.0f);
    const vx_vec3 direction = aim.column(2);
    const vx_vec3 velocity = eye_rotation * (direction * speed);
    m_world.spawn_projectile(kind, muzzle, velocity, character.char_network_peer_id);
    auto request = vx_make_owned<c_client_to_server_request_spawn_projectile>();
    request->kind = static_cast<std::uint32_t>(kind);
    request->variant = 0;
    // The request holds the muzzle relative to the character's position, whereas the local spawn
    // above takes it in world space. Likewise `direction` is still in the eye's space, and only
    // `velocity` has been turned by the eye rotation.
    request->position = muzzle - character.position();
    request->velocity = velocity;
    request->vector = direction;
    request->owner_peer_id = character.char_network_peer_id;
    m_world.push_request(std::move(request));
    push_new_event<c_event_logic_to_game_add_camera_shake>(events,
                                                           [](auto& e)
                                                           {
                                                               e.amount = 0.05f;
                                                               e.is_additive = true;
                                                           });
}
