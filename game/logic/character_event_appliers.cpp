// Server events applied to characters. Every applier looks its targets up again; when one is
// missing, or a value it would store is not finite, it changes nothing. Assigning appliers run a
// second time on the server's own client after the request work, so each leaves the world as it
// was when applied again; damage and pending healing add, and act only on the process that
// simulates the character.

#include "game/logic/character_event_appliers.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/character_damage.h"

#include "definitions/c_component_definition.h"
#include "game/application/c_addon_notifications.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_connector.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/creatures/c_scene_object_creature.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_attachment_ops.h"
#include "world/scene/character_carry_ops.h"

#include <algorithm>
#include <cmath>

namespace
{

// The flags every applied health change of an animal sets: just died on the change that took it
// from alive to dead (the death sound may go out again after any other), alive while health lasts.
void set_animal_health_flags(c_scene_object_animal& animal, bool was_alive, float health)
{
    // Written as not above 0, so a health that is not a number counts as dead as well. Going from
    // alive to 0 gives just_died 1 and alive 0 and leaves death_sound_sent as it is; one more
    // change on the dead animal gives just_died 0 and clears death_sound_sent.
    animal.just_died = was_alive && !(health > 0.0f) ? 1 : 0;
    if (animal.just_died == 0)
        animal.death_sound_sent = 0;
    animal.alive = health > 0.0f ? 1 : 0;
}

// Guard for offsets and directions. One component that is infinite or not a number fails the whole
// vector, and the appliers call it before their first write, so a refused event leaves no
// half-made change.
bool finite3(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The same guard in double precision, for world positions.
bool finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Definition flag of connectors that keep trying to couple while held.
constexpr std::uint32_t connector_hold_flag = 0x100000;
// Most links walked when looking for a loop in a follow chain.
constexpr std::uint32_t follow_chain_limit = 4096;

// Emote index 1 to 8 to the animation controller's named slot; any other index the default
// action (emote_wave).
std::uint32_t emote_action_slot(std::int32_t index)
{
    // Index 1 reads slots[0] and gives slot 4, index 3 gives 7, index 8 gives 9. The range test
    // comes before the table read, so 0, a negative index or 9 gives slot 1 and never reads past
    // the eight entries.
    static constexpr std::uint32_t slots[8] = {4, 5, 7, 3, 8, 6, 0, 9};
    return index >= 1 && index <= 8 ? slots[index - 1] : 1;
}

// The well state every respawn starts from.
void reset_vitals(c_object_record& record)
{
    // Respawn sends several of these values on straight after the call, so they have to be set
    // before its request is filled. A revive in apply_recover_character does not come through
    // here: it starts at health 10 and leaves oxygen, dryness, temperature and radiation alone.
    record.pseudo_debuffs = 0;
    record.pseudo_health = 100.0f;
    record.pseudo_oxygen = 100.0f;
    record.pseudo_dryness = 100.0f;
    record.pseudo_temp = 15.0f;
    record.pseudo_radiation = 0.0f;
    record.pseudo_incapacitated_ticks = 36000;
}

// Anything holds the character or is held by it.
bool is_attached(const c_object_record& record, const c_scene_object_character& character)
{
    // Both sides are asked because they can differ: the record keeps a seat, ladder or handle
    // whose component was not found, while the live character has no pointer for it. Testing the
    // character alone would miss such a waiting place, and detach_all would then leave it in the
    // record.
    return record.attach_state != c_character_attach_state{} ||
           character.attach_mode != e_character_attach_mode::attach_none || character.seat != nullptr ||
           character.ladder != nullptr || character.held_handle(0) != nullptr ||
           character.held_handle(1) != nullptr || character.logic_state.carried_object_id != 0 ||
           character.logic_state.held_by_animal_id != 0 || character.logic_state.held_by_creature_id != 0;
}

// Frees the character from every attachment; nothing when it has none.
void detach_all(character_attachment_ops* ops, c_object_record& record, c_scene_object_character& character)
{
    // The is_attached test makes a repeated call do nothing once the first has freed the
    // character. A world without attachment operations leaves everything as it is.
    if (ops != nullptr && is_attached(record, character))
        ops->detach_all(record, character);
}

// The world's physics scene; null for a world without one.
vx_physics_scene* physics_of(c_logic_world& world)
{
    // Callers pass the null on to place_character, which then uses the overload of set_position
    // that takes no physics scene.
    c_scene* scene = world.scene();
    return scene != nullptr ? &scene->physics : nullptr;
}

// Its bodies go with it where there are any, or the next read-back would put it back.
void place_character(vx_physics_scene* physics, c_object_record& record, c_scene_object_character* character,
                     const vx_vec3d& position)
{
    // The record is moved first and needs no live character, so a respawn also works for a player
    // whose character is not live; the rest is then skipped.
    record.transform.set_translation(position);
    record.stamp_server_placement(position);
    if (character != nullptr)
    {
        if (physics != nullptr)
            character->set_position(*physics, position);
        else
            character->set_position(position);
        // The last tick's position and both replicated positions get the same value, so comparing
        // or blending old and new yields the new place and not a path across the jump.
        character->logic_state.last_tick_position = position;
        character->replicated_position = {position, 0, 0};
        character->replicated_position_previous = character->replicated_position;
    }
}

} // namespace

// ---- seats

void character_event_appliers::apply_attach_character_to_seat(logic_to_game_queue& events,
                                                              std::uint32_t object_id,
                                                              std::uint32_t vehicle_id,
                                                              std::uint32_t body_index, const vx_vec3i& voxel)
{
    // Vehicle id 0 stands for no vehicle and is refused before the record is touched.
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || !record->live_object || vehicle_id == 0)
        return;
    // The last member marks the place as set; an empty c_vehicle_attachment, as the detach
    // appliers store, means none. The same value goes to the record and to the attach call, so the
    // two cannot name different seats.
    const c_vehicle_attachment place{vehicle_id, body_index, voxel, true};
    if (record->type == dynamic_object_type_creature)
    {
        // Seated by the creature's own step once creatures are simulated.
        record->attach_state.vehicle_seat = place;
        return;
    }
    c_scene_object_character* character =
        record->type == dynamic_object_type_character ? m_world.find_live_character(object_id) : nullptr;
    if (character == nullptr)
        return;
    // Stored before the seat is looked up. When the vehicle or its seat cannot be found yet, the
    // applier ends below with the wanted place kept in the record.
    record->attach_state.vehicle_seat = place;
    c_scene_vehicle_component_seat* seat = applier_find_component(m_world, vehicle_id, body_index, voxel,
                                                                  &c_scene_vehicle_component_base::as_seat);
    if (seat == nullptr)
        return;
    if (character->seat != nullptr)
    {
        // The second run on the server's own client ends here, so the character is not seated
        // twice and the addons hear of one sit.
        if (character->seat == seat)
            return;
        // Changing seats goes through a full detach from the old one. The detach is handed the
        // record too, so the new place is written again afterwards, whatever the detach left
        // there.
        m_links.owner.detach_character_from_seat(*record, *character, events);
        record->attach_state.vehicle_seat = place;
    }
    character_attachment_ops* ops = m_world.attachment_ops();
    // Hands are emptied before sitting down. Nothing has to be dropped when carried_object_id is
    // 0.
    if (ops != nullptr && character->logic_state.carried_object_id != 0)
        ops->drop_held_object(*record, *character, false);
    // A refused attach returns before the notifications, so addons are not told of a sit that did
    // not take place.
    if (!m_links.owner.attach_character_to_seat(*record, *character, *seat, place, events))
        return;
    if (c_addon_notifications* addons = m_world.addons())
    {
        // A player's sit is announced twice, once by peer id and once by object id; any other
        // character's only by object id. Scripts that listen for characters therefore see players
        // too.
        const vx_string name = seat->get_display_name();
        const auto vehicle = static_cast<std::int32_t>(vehicle_id);
        if (character->kind() == 0)
            addons->playlists_on_player_sit(character->char_network_peer_id, vehicle, name);
        addons->playlists_on_character_sit(character->logic_state.object_id, vehicle, name);
    }
}

void character_event_appliers::apply_detach_character_from_seat(logic_to_game_queue& events,
                                                                std::uint32_t object_id)
{
    // Unlike the attach applier this takes no seat or vehicle: the character leaves whichever seat
    // it is in.
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || !record->live_object)
        return;
    if (record->type == dynamic_object_type_creature)
    {
        // For a creature the record alone is changed, as in the attach applier.
        record->attach_state.vehicle_seat = {};
        return;
    }
    c_scene_object_character* character =
        record->type == dynamic_object_type_character ? m_world.find_live_character(object_id) : nullptr;
    if (character == nullptr)
        return;
    if (const c_scene_vehicle_component_seat* seat = character->seat)
    {
        // Vehicle id and seat name are taken from the seat while the character still points to it.
        // The addons are also told before the detach, so their callbacks run with the character
        // still seated.
        const auto vehicle = static_cast<std::int32_t>(m_world.component_place(*seat).vehicle_id);
        const vx_string name = seat->get_display_name();
        if (c_addon_notifications* addons = m_world.addons())
        {
            if (character->kind() == 0)
                addons->playlists_on_player_unsit(character->char_network_peer_id, vehicle, name);
            addons->playlists_on_character_unsit(character->logic_state.object_id, vehicle, name);
        }
        // The record lets go before the owner detaches the character, so during the detach it no
        // longer asks for the seat.
        record->attach_state.vehicle_seat = {};
        m_links.owner.detach_character_from_seat(*record, *character, events);
    }
    // A seat still waiting for its vehicle is forgotten too.
    record->attach_state.vehicle_seat = {};
}

// ---- ladders

void character_event_appliers::apply_attach_character_to_ladder(std::uint32_t object_id,
                                                                std::uint32_t vehicle_id,
                                                                std::uint32_t body_index,
                                                                const vx_vec3i& voxel,
                                                                std::int32_t tile_ladder_id)
{
    const applier_character found = applier_find_character(m_world, object_id);
    if (!found)
        return;
    c_object_record& record = *found.record;
    c_scene_object_character& character = *found.character;
    // The id picks the kind of ladder: -1 means a ladder on a vehicle, a positive id one in the
    // tile. With -1 and vehicle 12 the component at the voxel is used; with 7 the tile's object 7;
    // 0 or -2 changes nothing.
    if (tile_ladder_id == -1)
    {
        if (vehicle_id == 0)
            return;
        const c_vehicle_attachment place{vehicle_id, body_index, voxel, true};
        // As with seats, the place is kept even when no ladder is found there.
        record.attach_state.vehicle_ladder = place;
        c_scene_vehicle_component_ladder* ladder = applier_find_component(
            m_world, vehicle_id, body_index, voxel, &c_scene_vehicle_component_base::as_ladder);
        // A character already on a ladder is not attached again, which makes the second run
        // harmless. Of the two ladder pointers given to the owner exactly one is set; the vehicle
        // id and place go with the component.
        if (ladder != nullptr && character.ladder == nullptr)
            m_links.owner.attach_character_to_ladder(record, character, ladder, nullptr,
                                                     static_cast<std::int32_t>(vehicle_id), place);
        return;
    }
    if (tile_ladder_id <= 0)
        return;
    const auto ladder_id = static_cast<std::uint32_t>(tile_ladder_id);
    // The tile ladder has its own field in the record, apart from vehicle_ladder, and the detach
    // applier therefore has to clear both.
    record.attach_state.scene_ladder = {ladder_id, true};
    // The ladder must lie in the character's own tile.
    c_scene_object* ladder = applier_find_tile_object(m_world, character.position(), ladder_id);
    // The object with this id may be something other than a ladder, so as_ladder is asked too.
    // Vehicle -1 and an empty place tell the owner that no vehicle is involved.
    if (ladder != nullptr && ladder->as_ladder() != nullptr && character.ladder == nullptr)
        m_links.owner.attach_character_to_ladder(record, character, nullptr, ladder, -1, {});
}

void character_event_appliers::apply_detach_character_from_ladder(std::uint32_t object_id,
                                                                  const vx_vec3& exit_offset)
{
    if (!finite3(exit_offset))
        return;
    const applier_character found = applier_find_character(m_world, object_id);
    if (!found)
        return;
    // The exit offset matters only to a character really on a ladder. The record's places are
    // cleared either way, so a ladder that was never found is forgotten as well.
    if (found.character->ladder != nullptr)
        m_links.owner.detach_character_from_ladder(*found.record, *found.character, exit_offset);
    found.record->attach_state.scene_ladder = {};
    found.record->attach_state.vehicle_ladder = {};
}

// ---- handles

void character_event_appliers::apply_attach_to_handle(c_logic_peer_session& session, std::uint16_t peer_id,
                                                      std::uint32_t vehicle_id, std::uint32_t body_index,
                                                      const vx_vec3i& voxel, bool is_secondary,
                                                      bool is_attach, bool is_hold)
{
    // Both are needed for letting go as much as for grabbing, so without attachment operations
    // even a release leaves the record unchanged.
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    character_attachment_ops* ops = m_world.attachment_ops();
    if (!found || ops == nullptr)
        return;
    c_object_record& record = *found.record;
    c_scene_object_character& character = *found.character;
    // The primary hand is hold 0, the secondary hold 1.
    const std::uint32_t hold = is_secondary ? 1 : 0;
    // A reference into the record, so that the writes to state below reach the chosen hand and
    // leave the other hand's place alone.
    c_vehicle_attachment& state =
        hold == 0 ? record.attach_state.vehicle_handle_left : record.attach_state.vehicle_handle_right;
    if (!is_attach)
    {
        // Clearing the place, the handle and the grip are three separate steps: a hand that holds
        // nothing still loses its remembered place and its grip, and a repeated release finds
        // nothing more to do.
        state = {};
        if (character.held_handle(hold) != nullptr)
            ops->release_handle(record, character, hold);
        character.logic_state.hold_grips[hold] = false;
        return;
    }
    if (vehicle_id == 0)
        return;
    // Any component is fetched here, not just a handle, because the same object is asked below
    // whether it is a connector and whether it is a handle. Null is allowed: the place is then
    // remembered without a grab.
    c_scene_vehicle_component_base* component =
        applier_find_any_component(m_world, vehicle_id, body_index, voxel);
    // Rails and carriages (connector kinds 6 and 5) are never held.
    if (const c_scene_vehicle_component_connector* piece =
            component != nullptr ? component->as_connector() : nullptr;
        piece != nullptr && (piece->kind() == 5 || piece->kind() == 6))
        return;
    const c_vehicle_attachment place{vehicle_id, body_index, voxel, true};
    // Written after the rail and carriage test, so a component found to be one of those never gets
    // into the record.
    state = place;
    if (component == nullptr || component->as_handle() == nullptr)
        return;
    // Set before the test for a new grab, so an event for a handle already in the hand can change
    // the grip without grabbing it again.
    character.logic_state.hold_grips[hold] = is_hold;
    if (character.held_handle(hold) != component->as_handle())
        ops->grab_handle(record, character, hold, *component, place);
    // A component can be handle and connector at once. For one with the hold flag each attach
    // event with is_hold starts the release timer again from release_ticks; an event without
    // is_hold leaves the timer alone.
    if (c_scene_vehicle_component_connector* connector = component->as_connector())
    {
        if (is_hold && connector->definition != nullptr &&
            (connector->definition->flags & connector_hold_flag) != 0)
            connector->release_timer = c_scene_vehicle_component_connector::release_ticks;
    }
}

// ---- characters on characters

void character_event_appliers::apply_attach_character_to_character(logic_to_game_queue& events,
                                                                   std::uint32_t carrier_id,
                                                                   std::uint32_t carried_id)
{
    // A character cannot carry itself; equal ids are refused before any lookup.
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops == nullptr || carrier_id == carried_id)
        return;
    const applier_character carrier = applier_find_character(m_world, carrier_id);
    c_object_record* carried = applier_find_record(m_world, carried_id);
    if (!carrier || carried == nullptr || !carried->live_object)
        return;
    // Already carrying this one: the second run stops here, before the target is made limp-free,
    // unseated or picked up again.
    if (carrier.character->logic_state.carried_object_id == carried_id)
        return;
    if (carried->type == dynamic_object_type_character)
    {
        c_scene_object_character* target = m_world.find_live_character(carried_id);
        if (target == nullptr)
            return;
        // One carrier at a time: nothing happens to a carried, carrying or held character.
        if (character_is_carry_bound(*target))
            return;
        // The order counts: the target stops being limp, then leaves its seat, then is carried.
        // Leaving the seat goes through the applier above, so the record is cleared and the addons
        // hear of it as for any other detach.
        applier_set_character_limp(m_world, *target, false);
        if (target->logic_state.carried_object_id == 0 &&
            target->attach_mode == e_character_attach_mode::attach_seated)
            apply_detach_character_from_seat(events, carried_id);
        ops->carry(*carrier.record, *carrier.character, *carried);
        return;
    }
    if (carried->type == dynamic_object_type_creature)
    {
        // A live creature leaves its seat through the carry; the record's seat goes in any case.
        carried->attach_state.vehicle_seat = {};
        // The carry gets the record and not a live character, so the same call serves characters
        // and creatures.
        ops->carry(*carrier.record, *carrier.character, *carried);
    }
}

// ---- following

void character_event_appliers::apply_character_follow_character(logic_to_game_queue& events,
                                                                std::uint32_t leader_id,
                                                                std::uint32_t follower_id)
{
    if (leader_id == follower_id)
        return;
    const applier_character leader = applier_find_character(m_world, leader_id);
    const applier_character follower = applier_find_character(m_world, follower_id);
    if (!leader || !follower)
        return;
    c_scene_object_character& c = *follower.character;
    // The event works as a switch. For a character that already follows someone it ends that,
    // whichever leader is named; a character with attach mode none starts to follow; in any other
    // mode neither character changes and just the label event is sent.
    if (c.attach_mode == e_character_attach_mode::attach_following)
    {
        m_links.owner.end_following(*follower.record, c);
    }
    else if (c.attach_mode == e_character_attach_mode::attach_none)
    {
        // A leader that already follows the follower, however far down, would close a loop.
        std::uint32_t link = leader.character->logic_state.leader_id;
        // Example: 9 follows 7 and 7 follows 3. If 3 is now to follow 9, the walk goes from 7 to
        // 3, meets the follower and returns with nothing changed. The step limit ends the walk
        // should a chain loop without passing the follower.
        for (std::uint32_t steps = 0; link != 0 && steps < follow_chain_limit; ++steps)
        {
            if (link == follower_id)
                return;
            const c_scene_object_character* up = m_world.find_live_character(link);
            // A leader that is not live ends the walk, as nothing further up can be read.
            link = up != nullptr ? up->logic_state.leader_id : 0;
        }
        c_scene_object_character& b = *leader.character;
        c.attach_mode = e_character_attach_mode::attach_following;
        c.logic_state.leader_id = leader_id;
        // Trail, lost mark and stuck count belong to following an earlier leader and would mislead
        // the new one, so they start afresh.
        c.logic_state.trail.destroy();
        c.logic_state.is_lost = false;
        c.logic_state.stuck_ticks = 0;
        // The newcomer is put directly behind the leader and the former follower moves behind the
        // newcomer. With 20 behind 10, 30 following 10 gives the order 10, 30, 20. If the leader
        // already names this follower, 0 is stored so that it does not become its own follower.
        c.logic_state.follower_id = b.logic_state.follower_id != follower_id ? b.logic_state.follower_id : 0;
        // This reads the leader's old follower_id, so it has to run before the assignment below
        // replaces it. Otherwise the former follower would go on pointing at the leader and not at
        // the newcomer.
        if (c_scene_object_character* previous = m_world.find_live_character(b.logic_state.follower_id);
            previous != nullptr && b.logic_state.follower_id != follower_id)
            previous->logic_state.leader_id = follower_id;
        b.logic_state.follower_id = follower_id;
        // The ladder pointer is tested separately from the attach mode, as is_attached does too.
        // The empty exit offset moves the follower by nothing.
        if (c.ladder != nullptr)
            m_links.owner.detach_character_from_ladder(*follower.record, c, {});
    }
    // The leader's label is built by the look-at text; it goes out empty until then.
    push_new_event<c_event_logic_to_game_set_interactable_label>(events, [](auto&) {});
}

// ---- interactables, carried objects, throwing, parachutes, emotes

void character_event_appliers::apply_use_interactable(c_logic_peer_session& session, std::uint16_t peer_id,
                                                      std::uint32_t interactable_id, std::int32_t value)
{
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (!found)
        return;
    // The lookup starts from the character's own position, so an interactable is found in the tile
    // the character stands in and an id from another tile has no effect.
    c_scene_object* object = applier_find_tile_object(m_world, found.character->position(), interactable_id);
    if (object == nullptr || object->as_interactable() == nullptr)
        return;
    // Any value other than 0, negative ones included, is the normal trigger.
    if (value != 0)
        object->trigger();
    else
        object->trigger_alt();
}

namespace
{

// A creature's pick-up (the end of its fetch) or drop: only its record's carrying state, which the
// creature step's attachment sync follows with the carry operations.
void apply_creature_pickup(c_logic_world& world, std::uint32_t creature_id, std::uint32_t movable_id,
                           bool is_pickup)
{
    // Type, live object and as_creature are all tested, because the caller sends every carrier
    // here that is not a live character, even an id that names nothing at all.
    c_object_record* record = applier_find_record(world, creature_id);
    c_scene_object_creature* creature =
        record != nullptr && record->type == dynamic_object_type_creature && record->live_object
            ? record->live_object->as_creature()
            : nullptr;
    if (creature == nullptr)
        return;
    if (!is_pickup)
    {
        record->attach_state.carrying_object = {};
        return;
    }
    // The target must be another object than the creature itself, be live and be movable. A
    // movable already held by this same creature passes the test below, so a repeated event stores
    // the same state again.
    c_object_record* target = applier_find_record(world, movable_id);
    c_scene_object_movable* movable = target != nullptr && target != record && target->live_object
                                          ? target->live_object->as_movable()
                                          : nullptr;
    // Held by someone else, or stuck to something: left alone.
    if (movable == nullptr || movable->holder_character != nullptr ||
        (movable->holder_creature != nullptr && movable->holder_creature != creature) ||
        movable->attachment != nullptr)
        return;
    record->attach_state.carrying_object = {movable_id, true};
}

} // namespace

void character_event_appliers::apply_pickup_movable_object(std::uint32_t carrier_id, std::uint32_t movable_id,
                                                           bool is_pickup)
{
    // The operations are fetched first but tested after the creature branch, which writes nothing
    // but the record and works without them.
    character_attachment_ops* ops = m_world.attachment_ops();
    const applier_character carrier = applier_find_character(m_world, carrier_id);
    if (!carrier)
    {
        apply_creature_pickup(m_world, carrier_id, movable_id, is_pickup);
        return;
    }
    if (ops == nullptr)
        return;
    c_scene_object_character& character = *carrier.character;
    if (!is_pickup)
    {
        // The drop needs something in the hands, but the record is cleared in any case, so a wish
        // to carry an object that was never picked up goes too.
        if (character.logic_state.carried_object_id != 0)
            ops->drop_held_object(*carrier.record, character, true);
        carrier.record->attach_state.carrying_object = {};
        return;
    }
    c_object_record* movable = applier_find_record(m_world, movable_id);
    // Characters and creatures are carried through apply_attach_character_to_character, which
    // knows about seats and limp bodies; animals are not picked up here.
    if (movable == nullptr || movable_id == carrier_id || !movable->live_object ||
        movable->type == dynamic_object_type_character || movable->type == dynamic_object_type_creature ||
        movable->type == dynamic_object_type_animal)
        return;
    // Already in the hands: a repeated event ends before the attachment test and the carry.
    if (character.logic_state.carried_object_id == movable_id)
        return;
    // Held by someone else: left alone.
    if (movable->live_object->attachment != nullptr)
        return;
    // The record is set ahead of the carry, so it already names the object while the operations
    // run.
    carrier.record->attach_state.carrying_object = {movable_id, true};
    ops->carry(*carrier.record, character, *movable);
}

void character_event_appliers::apply_set_throwing(c_logic_peer_session& session, std::uint16_t peer_id,
                                                  bool throwing)
{
    const applier_character found = applier_find_peer_character(m_world, session, peer_id);
    if (!found)
        return;
    c_scene_object_character& character = *found.character;
    // Read before the new value is stored, because the release depends on the change from throwing
    // to not throwing. A second event with false finds false here and drops nothing more.
    const bool was_throwing = character.is_throwing != 0;
    character.is_throwing = throwing;
    // A throw wound up long enough lets go of the carried object (the release throws it); after a
    // short press the client asks for a put-down itself.
    character_attachment_ops* ops = m_world.attachment_ops();
    // All conditions must hold: the button was just let go, the character is in the carrying mode
    // with an object, and the charge is strictly above the threshold. A charge equal to it is
    // still a short press.
    if (!throwing && was_throwing && ops != nullptr &&
        character.attach_mode == e_character_attach_mode::attach_carrying_object &&
        character.logic_state.carried_object_id != 0 && character.throw_charge > carry_throw_charge_threshold)
        ops->drop_held_object(*found.record, character, true);
}

void character_event_appliers::apply_set_parachute_open(c_logic_peer_session& session, std::uint16_t peer_id,
                                                        bool is_open)
{
    if (const applier_character found = applier_find_peer_character(m_world, session, peer_id))
        found.character->parachute_open = is_open;
}

void character_event_appliers::apply_play_emote_index(c_logic_peer_session& session, std::uint16_t peer_id,
                                                      std::int32_t emote_index)
{
    if (const applier_character found = applier_find_peer_character(m_world, session, peer_id))
    {
        // The index goes through the table above to a slot, and the controller turns the slot into
        // its action. An unknown index therefore still plays the default action.
        c_animation_controller& animation = found.character->animation_controller;
        animation.set_action(animation.named_slot(emote_action_slot(emote_index)));
    }
}

// ---- character data, death, respawn, recovery

void character_event_appliers::apply_set_character_data(std::uint32_t object_id, float health,
                                                        bool is_ai_flag, bool is_ai_value)
{
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || record->type != dynamic_object_type_character || !std::isfinite(health))
        return;
    // Stored before the player test, so the health applies to players too while the type and AI
    // changes below do not. It also needs no live object.
    record->pseudo_health = health;
    // A player's record never becomes an AI character.
    if (record->char_type == 0)
        return;
    // Two separate inputs: is_ai_flag chooses the type, 1 or 2, while is_ai_value is the AI mark
    // itself. The live character gets copies of both, so record and character agree.
    record->is_ai = is_ai_value;
    record->char_type = is_ai_flag ? 1 : 2;
    c_scene_object_character* character =
        record->live_object ? m_world.find_live_character(object_id) : nullptr;
    if (character == nullptr)
        return;
    character->char_type = record->char_type;
    character->logic_state.is_ai_controlled = is_ai_value;
    // Type 1 keeps its seat, ladder or carrier; type 2 goes on to be freed from everything.
    if (record->char_type != 2)
        return;
    // Following ends first, through the owner, since is_attached counts a follower as attached as
    // well. What remains is then left to the attachment operations.
    if (character->attach_mode == e_character_attach_mode::attach_following)
        m_links.owner.end_following(*record, *character);
    detach_all(m_world.attachment_ops(), *record, *character);
}

void character_event_appliers::apply_kill_character(std::uint32_t object_id)
{
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || record->type != dynamic_object_type_character)
        return;
    // Set whether or not the character is live, so a character that is not in the world is dead in
    // its record too.
    record->pseudo_health = 0.0f;
    c_scene_object_character* character =
        record->live_object ? m_world.find_live_character(object_id) : nullptr;
    // A started ragdoll means the fall was already handled, so a repeated kill does not make it
    // limp or detach it again. A carried character stays with its carrier and just has its health
    // set to 0.
    if (character != nullptr && character->ragdoll_started == 0 &&
        character->attach_mode != e_character_attach_mode::attach_carried)
    {
        applier_set_character_limp(m_world, *character, true);
        detach_all(m_world.attachment_ops(), *record, *character);
    }
    // The wardrobe is switched to mode 0 when the one killed is this process's own player and the
    // spawn menu is in state 1 or 2. Other characters' deaths leave it alone.
    const applier_character local = applier_find_local_player(m_world);
    if (record->char_type == 0 && local && local.record == record &&
        (m_spawn_menu_state == 1 || m_spawn_menu_state == 2))
        m_links.inventory.set_wardrobe_mode(0);
}

void character_event_appliers::apply_respawn_character(c_logic_peer_session& session,
                                                       logic_to_game_queue& events, std::uint16_t peer_id,
                                                       const vx_vec3d& position)
{
    if (!finite3(position))
        return;
    c_object_record* record = nullptr;
    // The record is taken from the session's peer directly, as the character need not be live. An
    // unknown peer leaves the record null and the event without effect.
    for (std::uint32_t i = 0, n = session.peer_count(); i < n; ++i)
    {
        if (session.peer_at(i).peer_id() == peer_id)
        {
            record = session.peer_at(i).character_record();
            break;
        }
    }
    if (record == nullptr || record->type != dynamic_object_type_character)
        return;
    reset_vitals(*record);
    c_scene_object_character* character =
        record->live_object ? m_world.find_live_character(record->id) : nullptr;
    if (character != nullptr)
    {
        // Freed before it is placed, so that no seat, ladder or carrier still holds the character
        // when it is moved.
        detach_all(m_world.attachment_ops(), *record, *character);
        applier_set_character_limp(m_world, *character, false);
        character->logic_state.movement_input = 0;
        // A count and not a flag: each clear changes the value, so two in a row can be told from
        // one.
        ++character->logic_state.input_clears;
    }
    const applier_character local = applier_find_local_player(m_world);
    // For everyone but the local player the respawn ends with the placement. The death screen, the
    // pending respawn request and the health report belong to the process whose player this is.
    if (!local || local.record != record)
    {
        // Teleported to the position.
        place_character(physics_of(m_world), *record, character, position);
        return;
    }
    // The wait for a respawn is over before the screen closes, so no request is left standing for
    // a player who is already back.
    m_is_respawn_requested = false;
    m_links.owner.presentation().set_death_screen(character, false, events);
    // Fast-travelled to the position.
    place_character(physics_of(m_world), *record, character, position);
    // apply_sync_character_health ignores events about the local player, so the new vitals have to
    // go out from here. They are read from the record after reset_vitals: health 100, oxygen 100,
    // temperature 15 and 36000 ticks.
    auto request = vx_make_owned<c_client_to_server_request_sync_character_health>();
    request->character_id = record->id;
    request->flag = record->pseudo_damaged;
    request->health = record->pseudo_health;
    // The plainly named members carry the rest of the vitals: value the incapacitated ticks,
    // value_a the oxygen and value_b the temperature.
    request->value = static_cast<std::uint32_t>(record->pseudo_incapacitated_ticks);
    request->value_a = record->pseudo_oxygen;
    request->value_b = record->pseudo_temp;
    m_world.push_request(std::move(request));
}

void character_event_appliers::apply_recover_character(logic_to_game_queue& events, std::uint32_t object_id,
                                                       float amount, bool is_revive)
{
    if (!std::isfinite(amount))
        return;
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || !record->live_object)
        return;
    if (record->type == dynamic_object_type_creature)
    {
        // A revive needs a creature that is down with ticks left. It sets the health to 10, so a
        // second run fails the first condition and changes nothing.
        if (is_revive && record->pseudo_health <= 0.0f && record->pseudo_incapacitated_ticks > 0)
        {
            record->attach_state.clear();
            record->pseudo_incapacitated_ticks = 36000;
            record->pseudo_health = 10.0f;
        }
        else if (!is_revive && record->pseudo_health > 0.0f && m_role.is_authority)
        {
            // Healing is added to a pending amount and not to the health. Because it adds, it runs
            // on the authority alone; on each process it would count several times.
            record->pseudo_health_factor += amount;
        }
        return;
    }
    if (record->type != dynamic_object_type_character)
        return;
    c_scene_object_character* character = m_world.find_live_character(object_id);
    if (character == nullptr)
        return;
    if (!is_revive)
    {
        // The same rule for characters, but with the process that simulates the character in place
        // of the authority. Someone already down gets no healing this way and needs a revive.
        if (record->pseudo_health > 0.0f && logic_simulates_character(m_role, *character))
            record->pseudo_health_factor += amount;
        return;
    }
    // Someone still up, or with no ticks left, cannot be revived. After a revive the health is 10,
    // so the second run stops here and does not lift the character again.
    if (record->pseudo_health > 0.0f || record->pseudo_incapacitated_ticks <= 0)
        return;
    // Kept now because the record's ticks are set back to 36000 before the end, while the fade
    // depends on how many were left.
    const std::int32_t ticks = record->pseudo_incapacitated_ticks;
    applier_set_character_limp(m_world, *character, false);
    if (character->attach_mode == e_character_attach_mode::attach_seated && character->seat != nullptr)
    {
        // The place is read while the character still has its seat. It is freed from everything
        // and seated anew, with the seat looked up again after the detach; if it is gone, the
        // character stays free.
        const c_vehicle_attachment place = m_world.component_place(*character->seat);
        detach_all(m_world.attachment_ops(), *record, *character);
        if (c_scene_vehicle_component_seat* seat =
                applier_find_component(m_world, place.vehicle_id, place.body_index, place.voxel_position,
                                       &c_scene_vehicle_component_base::as_seat))
            m_links.owner.attach_character_to_seat(*record, *character, *seat, place, events);
    }
    else
    {
        // Outside a seat the character is freed and set down 0.8 higher than its record says, so
        // one lying at a height of 2.0 stands up from 2.8.
        detach_all(m_world.attachment_ops(), *record, *character);
        place_character(physics_of(m_world), *record, character,
                        record->position() + vx_vec3d(0.0, 0.8, 0.0));
    }
    const bool is_local = character->is_local_player && character->kind() == 0;
    // The fade starts from a strength that depends on the ticks left: 300 gives 0, 150 gives 0.5
    // and 30 gives 0.9. Above 300 the formula would go below 0, so no fade is started.
    if (is_local && ticks <= 300)
        m_links.owner.presentation().start_fade(events, 1.0f - static_cast<float>(ticks) / 300.0f, 0.0f, 120);
    record->time_alive = 0;
    record->pseudo_health = 10.0f;
    record->pseudo_incapacitated_ticks = 36000;
    if (is_local)
        m_links.owner.presentation().set_death_screen(character, false, events);
}

// ---- damage and health

void character_event_appliers::apply_damage_character(std::uint32_t object_id, float amount, bool is_direct,
                                                      bool flag_1, bool flag_2,
                                                      const vx_vec3& local_hit_position,
                                                      const vx_vec3& hit_direction)
{
    // Checked before any sum, because a single value that is not a number would stay in the health
    // or the pending damage from then on.
    if (!std::isfinite(amount) || !finite3(local_hit_position) || !finite3(hit_direction))
        return;
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || !record->live_object)
        return;
    if (record->type == dynamic_object_type_character)
    {
        c_scene_object_character* character = m_world.find_live_character(object_id);
        if (character == nullptr)
            return;
        // Players follow one setting and all other characters the other. When it is off, the hit
        // has no effect at all, not even the burst.
        const c_difficulty_settings& difficulty = game_settings_difficulty();
        if (record->char_type == 0 ? !difficulty.player_damage : !difficulty.npc_damage)
            return;
        // Counted before the test for the simulating process, so every process that applies the
        // event shows the burst. With size 1 an amount of 25 has the strength 24 / 49, about 0.49,
        // while 1 or less gives 0 and no burst.
        if (emit_damage_effect(amount, 1.0f, is_direct, 0))
            ++character->logic_state.blood_bursts;
        // From here on the hit is added to stored values, so a single process may do it; others
        // would count it again.
        if (!logic_simulates_character(m_role, *character))
            return;
        if (is_direct)
        {
            // Direct damage comes off the health at once, passing by the vest, and is not held at
            // 0.
            record->pseudo_health -= amount;
            return;
        }
        // Other damage is scaled by the vest and gathered in hit_damage; the health itself does
        // not change here. Several hits before that sum is used add up.
        const std::int32_t vest = record->inventory_data.get_slot(c_character_inventory::outfit_slot).item;
        character->logic_state.hit_damage += vest_damage_multiplier(vest, flag_1, flag_2) * amount;
        return;
    }
    // Animals and creatures are the authority's to change; elsewhere their health arrives through
    // apply_sync_character_health.
    if (!m_role.is_authority)
        return;
    if (record->type == dynamic_object_type_animal)
    {
        // A dead animal takes no further hits. That is why the flags below can be set with
        // was_alive true, and why just_died is raised by the one hit that kills.
        if (!(record->pseudo_health > 0.0f))
            return;
        c_scene_object_animal* animal = record->live_object->as_animal();
        // A hit puts an ordinary shark into state 5 with a timer of 180, and each further hit
        // starts the timer again. Megalodons share the kind but are left out.
        if (animal != nullptr && animal->kind == animal_kind_shark && !animal->is_megalodon())
        {
            animal->behaviour_state = 5;
            animal->state_timer = 180;
        }
        // Held at 0: 45 damage to an animal with 30 left gives 0 and not -15.
        record->pseudo_health = std::max(record->pseudo_health - amount, 0.0f);
        if (animal != nullptr)
        {
            set_animal_health_flags(*animal, true, record->pseudo_health);
            // Pain grows with the square of the hit: 20 adds 2 and 40 adds 8, so one heavy hit
            // counts for more than several light ones of the same total.
            if (animal->kind == animal_kind_kraken)
                animal->pain += amount * amount / 200.0f;
        }
    }
    else if (record->type == dynamic_object_type_creature)
    {
        // Not held at 0, so tests for a creature that is down compare with less than or equal to
        // 0.
        record->pseudo_health -= amount;
    }
}

void character_event_appliers::apply_sync_character_health(std::uint32_t object_id, bool is_damaged,
                                                           float health, std::int32_t incapacitated_ticks,
                                                           float oxygen, float temperature)
{
    // All three are tested first, so a bad temperature also stops a good health from being stored,
    // and the record never takes half an event.
    if (!std::isfinite(health) || !std::isfinite(oxygen) || !std::isfinite(temperature))
        return;
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr || !record->live_object)
        return;
    // The local player owns its health.
    const applier_character local = applier_find_local_player(m_world);
    if (local && local.record == record)
        return;
    if (record->type == dynamic_object_type_character)
    {
        // Has to come before the new health is stored, since it compares the old value with the
        // new. A change from 0 to above 0 means the character is up again and must stop being
        // limp.
        if (c_scene_object_character* character = m_world.find_live_character(object_id);
            character != nullptr && record->pseudo_health == 0.0f && health > 0.0f)
            applier_set_character_limp(m_world, *character, false);
        record->pseudo_oxygen = oxygen;
        record->pseudo_temp = temperature;
        record->pseudo_health = health;
        record->pseudo_incapacitated_ticks = incapacitated_ticks;
        record->pseudo_damaged = is_damaged;
    }
    else if (record->type == dynamic_object_type_animal)
    {
        // Read before the health is replaced, or the change from alive to dead could no longer be
        // seen. Ticks, oxygen and temperature of the event are not used for animals.
        const bool was_alive = record->pseudo_health > 0.0f;
        record->pseudo_health = health;
        if (c_scene_object_animal* animal = record->live_object->as_animal())
            set_animal_health_flags(*animal, was_alive, health);
    }
    else if (record->type == dynamic_object_type_creature)
    {
        record->pseudo_health = health;
        // A creature that is down lets go of everything its record names: seat, carried object and
        // holder.
        if (health <= 0.0f)
            record->attach_state.clear();
    }
}

// ---- animals and creatures

void character_event_appliers::apply_set_animal_dragging(std::uint32_t object_id, std::uint32_t other_id,
                                                         bool is_dragging)
{
    c_object_record* holder = applier_find_record(m_world, object_id);
    if (holder == nullptr || !holder->live_object ||
        (holder->type != dynamic_object_type_animal && holder->type != dynamic_object_type_creature))
        return;
    const bool is_animal = holder->type == dynamic_object_type_animal;
    c_scene_object_animal* animal = is_animal ? holder->live_object->as_animal() : nullptr;
    // For a large animal other_id names a vehicle and not a character, so this branch handles the
    // event completely and always returns.
    if (is_animal && animal_is_large(holder->animal_type, holder->animal_scale))
    {
        // Megalodons and krakens hold vehicles.
        c_scene* scene = m_world.scene();
        if (animal == nullptr || scene == nullptr)
            return;
        if (!is_dragging)
        {
            // Lets go of whatever is held; other_id is not looked at.
            animal->release_hold(scene->physics);
            return;
        }
        const vehicle_local_entry* entry = scene->vehicles.get_entry(other_id);
        // The first body is what gets grabbed, so the vehicle must be ready and that body must
        // already have its physics object. Until then the event does nothing.
        if (entry == nullptr || !entry->is_ready_with_bodies() ||
            entry->vehicle->bodies.at(0)->physics_object == nullptr)
            return;
        animal->grab_vehicle(scene->physics, *entry->vehicle->bodies.at(0)->physics_object,
                             entry->vehicle.get());
        return;
    }
    // A release without a target lets go of whatever the animal holds.
    if (!is_dragging && other_id == 0 && animal != nullptr)
        other_id = animal->held_character_id;
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops == nullptr)
        return;
    // May be empty without ending the event: a release still has to clear the animal's own fields
    // when the character is gone.
    const applier_character held = applier_find_character(m_world, other_id);
    if (is_dragging)
    {
        if (!held || held.record == holder)
            return;
        if (is_animal)
            held.character->logic_state.hit_damage_rate = -1200.0f;
        held.record->attach_state.animal = {object_id, true};
        // Tells whether this holder already has the character. On the second run the hold is not
        // made again, while the assignments around it just repeat the same values.
        const bool holds_it = is_animal ? held.character->logic_state.held_by_animal_id == object_id
                                        : held.character->logic_state.held_by_creature_id == object_id;
        if (!holds_it)
            ops->hold_character(*holder, *held.record, *held.character, is_animal);
        if (animal != nullptr)
        {
            // The pointer and the id are set together here and cleared together on release; the id
            // is what a release is compared with.
            animal->held_character = held.character;
            animal->held_character_id = other_id;
        }
        return;
    }
    // Cleared only when the release names the character really held, so one for another character
    // does not free the present one. It comes before the test for a missing character, or the
    // animal would keep a pointer to one that no longer exists.
    if (animal != nullptr && animal->held_character_id == other_id)
    {
        animal->held_character = nullptr;
        animal->held_character_id = 0;
    }
    if (!held)
        return;
    // Taken before the release, which ends the hold. It decides both whether to release and
    // whether a creature's victim gets set down.
    const bool was_held = is_animal ? held.character->logic_state.held_by_animal_id == object_id
                                    : held.character->logic_state.held_by_creature_id == object_id;
    std::optional<vx_vec3d> drop;
    if (!is_animal && was_held)
    {
        // Dropped on what lies under the character, 0.8 m above it.
        const vx_vec3d origin = held.character->position();
        // The ray runs from 0.8 above the character to 0.8 below. At a height of 10 it covers 10.8
        // to 9.2; a hit at 9.5 places the character at 10.3. Without a hit it stays where it was
        // let go.
        const vx_vec3d up(0.0, 0.8, 0.0);
        if (std::optional<vx_vec3d> hit = m_world.ray_cast_closest(origin + up, origin - up))
            drop = *hit + up;
    }
    held.record->attach_state.animal = {};
    if (was_held)
        ops->release_character(*held.record, *held.character, is_animal);
    // Done last, so that the character is moved when the holder no longer has it.
    if (drop)
        place_character(physics_of(m_world), *held.record, held.character, *drop);
}

// ---- the workbench message

bool character_event_appliers::apply_use_workbench_message(c_logic_peer_session& session,
                                                           std::uint16_t peer_id, const vx_vec3d& position,
                                                           std::uint32_t edit_grid_id,
                                                           std::span<const std::uint8_t> compressed)
{
    // The message is meant for the peer it names: on any other process this returns false and the
    // editor stays closed.
    const applier_character local = applier_find_local_player(m_world);
    if (!local || local.character->char_network_peer_id != peer_id || !finite3(position))
        return false;
    if (!applier_find_peer_character(m_world, session, peer_id))
        return false;
    // The named edit grid has to exist at the given position, since its id is what the editor
    // request keeps.
    if (!m_world.has_edit_grid(position, edit_grid_id))
        return false;
    // Unpacked into a local array first. If that fails, the bytes and grid id of an earlier
    // message stay as they were.
    vx_array<std::uint8_t> bytes;
    if (!byte_array_decompress(compressed, bytes))
        return false;
    // From here nothing can fail, so the bytes, the grid id and the request to open are set
    // together and belong to the same message.
    m_workbench_vehicle_bytes = std::move(bytes);
    m_workbench_edit_grid_id = edit_grid_id;
    m_is_editor_open_requested = true;
    // The player's movement is stopped as on respawn, so input from before the editor opens does
    // not carry on.
    local.character->logic_state.movement_input = 0;
    ++local.character->logic_state.input_clears;
    return true;
}
