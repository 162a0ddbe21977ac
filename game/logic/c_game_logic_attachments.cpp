// The live character follows its record's attachments: detaching first, then attaching. A target
// that is missing (vehicle not ready, body, component or tile absent) is skipped this tick and
// tried again on the next.

#include "game/logic/c_game_logic.h"
#include "world/events/event_queues.h"

#include "game/application/c_addon_notifications.h"
#include "game/logic/seat_control_labels.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_handle.h"
#include "vehicle/components/c_scene_vehicle_component_ladder.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/character_attachment_ops.h"

namespace
{

// Kind 0 is a player whichever process owns it, so remote players count too.
bool is_player(const c_scene_object_character& character)
{
    return character.kind() == 0;
}

// Narrower than is_player: this process's own player only. It gates what belongs on one screen,
// such as seat labels and the seat hat.
bool is_local_player(const c_scene_object_character& character)
{
    return character.kind() == 0 && character.is_local_player;
}

} // namespace

// The record says what should be attached and the live character says what is; each step acts only
// where the two disagree, so a settled character goes through untouched. Only attached or not is
// compared, not which target. Detaching runs first so that a move from a ladder to a seat frees
// the ladder before the seat is taken, within one call.
void c_game_logic::sync_character_attachments(c_object_record& record, c_scene_object_character& character,
                                              logic_to_game_queue& events)
{
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops == nullptr)
        return;
    c_character_attach_state& state = record.attach_state;

    // ---- detach
    if (!state.scene_ladder.is_attached && !state.vehicle_ladder.is_attached && character.ladder != nullptr)
        detach_character_from_ladder(record, character, {});
    // A throw in progress keeps its object here, so the throw is not turned into a plain drop.
    if (!state.carrying_object.is_attached && character.logic_state.carried_object_id != 0 &&
        !character.is_throwing)
        ops->drop_held_object(record, character, false);
    // One attachment covers both kinds of holder. The live character keeps a separate id for each,
    // and the last argument tells release_character which kind lets go: true for an animal, false
    // for a creature.
    if (!state.animal.is_attached)
    {
        if (character.logic_state.held_by_animal_id != 0)
            ops->release_character(record, character, true);
        if (!state.animal.is_attached && character.logic_state.held_by_creature_id != 0)
            ops->release_character(record, character, false);
    }
    // Goes through the method rather than straight to leave_seat, because the look, the seat hat
    // and the pilot labels have to be undone as well.
    if (!state.vehicle_seat.is_attached && character.seat != nullptr)
        detach_character_from_seat(record, character, events);
    if (!state.vehicle_handle_left.is_attached && character.held_handle(0) != nullptr)
        ops->release_handle(record, character, 0);
    if (!state.vehicle_handle_right.is_attached && character.held_handle(1) != nullptr)
        ops->release_handle(record, character, 1);

    // ---- attach
    if (state.scene_ladder.is_attached && character.ladder == nullptr)
    {
        // A tile's ladder is looked up from the character's position together with the object id.
        // It belongs to no vehicle, so -1 is passed as the vehicle and the place stays empty.
        if (c_scene_object* ladder =
                m_world.find_tile_object(character.position(), state.scene_ladder.scene_object_id))
            attach_character_to_ladder(record, character, nullptr, ladder, -1, {});
    }
    if (state.carrying_object.is_attached && character.logic_state.carried_object_id == 0)
    {
        // The target must be another record with a live object. Without the test against &record,
        // a character could be told to carry itself.
        c_object_record* target = m_world.find_object_record(state.carrying_object.scene_object_id);
        if (target != nullptr && target != &record && target->live_object)
        {
            // For a character record the live object must really be a character; other types need
            // only have a live object.
            const bool is_live_character = target->type != dynamic_object_type_character ||
                                           target->live_object->as_character() != nullptr;
            if (is_live_character)
                ops->carry(record, character, *target);
        }
    }
    // Both ids must be clear, since a character held by either an animal or a creature already has
    // its holder.
    if (state.animal.is_attached && character.logic_state.held_by_animal_id == 0 &&
        character.logic_state.held_by_creature_id == 0)
    {
        // The holder's record type decides the last argument of hold_character, matching the flag
        // used on release. A holder of another type is ignored.
        c_object_record* holder = m_world.find_object_record(state.animal.scene_object_id);
        if (holder != nullptr && holder->live_object &&
            (holder->type == dynamic_object_type_animal || holder->type == dynamic_object_type_creature))
            ops->hold_character(*holder, record, character, holder->type == dynamic_object_type_animal);
    }
    if (state.vehicle_seat.is_attached && character.seat == nullptr)
    {
        // A copy, not a reference: the calls below receive the record as mutable along with this
        // place, so the place must not change under them if attach_state does.
        const c_vehicle_attachment place = state.vehicle_seat;
        c_scene_vehicle_component_base* component =
            m_world.find_vehicle_component(place.vehicle_id, place.body_index, place.voxel_position);
        // The component at that voxel may be missing or of another type. Both give null here and
        // leave the character standing.
        if (c_scene_vehicle_component_seat* seat = component != nullptr ? component->as_seat() : nullptr)
        {
            // Add-ons hear of the sitting only once the seat has accepted the character, so a
            // refused attempt, repeated each tick, sends them nothing.
            if (attach_character_to_seat(record, character, *seat, place, events))
            {
                const vx_string name = seat->get_display_name();
                if (c_addon_notifications* addons = m_world.addons())
                {
                    const auto vehicle_id = static_cast<std::int32_t>(place.vehicle_id);
                    if (is_player(character))
                        addons->playlists_on_player_sit(character.char_network_peer_id, vehicle_id, name);
                    // Sent for players too: a player produces the player call first and then this
                    // one, while an AI character produces only this one.
                    addons->playlists_on_character_sit(character.logic_state.object_id, vehicle_id, name);
                }
            }
        }
    }
    // If the scene ladder above was attached in this same call, character.ladder is already set
    // and this step is skipped, so the scene ladder wins when both are marked.
    if (state.vehicle_ladder.is_attached && character.ladder == nullptr)
    {
        const c_vehicle_attachment place = state.vehicle_ladder;
        c_scene_vehicle_component_base* component =
            m_world.find_vehicle_component(place.vehicle_id, place.body_index, place.voxel_position);
        if (c_scene_vehicle_component_ladder* ladder =
                component != nullptr ? component->as_ladder() : nullptr)
            attach_character_to_ladder(record, character, ladder, nullptr,
                                       static_cast<std::int32_t>(place.vehicle_id), place);
    }
    for (std::uint32_t hold = 0; hold < 2; ++hold)
    {
        const c_vehicle_attachment place = hold == 0 ? state.vehicle_handle_left : state.vehicle_handle_right;
        // The hands are independent: hold 0 is left and hold 1 is right, and a full or unwanted
        // hand moves on to the other instead of ending the loop.
        if (!place.is_attached || character.held_handle(hold) != nullptr)
            continue;
        c_scene_vehicle_component_base* component =
            m_world.find_vehicle_component(place.vehicle_id, place.body_index, place.voxel_position);
        if (component != nullptr && component->as_handle() != nullptr)
            ops->grab_handle(record, character, hold, *component, place);
    }
}

// Serves both ladder types. The callers here pass either a vehicle ladder with its place or a tile
// ladder with vehicle -1, and null for the other.
void c_game_logic::attach_character_to_ladder(c_object_record& record, c_scene_object_character& character,
                                              c_scene_vehicle_component_ladder* ladder,
                                              c_scene_object* tile_ladder, std::int32_t vehicle_id,
                                              const c_vehicle_attachment& place)
{
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops == nullptr)
        return;
    ops->attach_to_ladder(record, character, ladder, tile_ladder, vehicle_id, place);
    // The attach call's outcome is read from the character: with no ladder set, it did not take
    // hold and add-ons are not told.
    if (character.ladder == nullptr)
        return;
    if (c_addon_notifications* addons = m_world.addons())
    {
        if (is_player(character))
            addons->playlists_on_player_sit(character.char_network_peer_id, vehicle_id, vx_string());
        addons->playlists_on_character_sit(character.logic_state.object_id, vehicle_id, vx_string());
    }
}

void c_game_logic::detach_character_from_ladder(c_object_record& record, c_scene_object_character& character,
                                                const vx_vec3& exit_offset)
{
    character_attachment_ops* ops = m_world.attachment_ops();
    // A character on no ladder returns early, so a repeated call sends no second notification.
    if (ops == nullptr || character.ladder == nullptr)
        return;
    // Read before the detach, which receives the record and may change its attachment.
    const auto vehicle_id = static_cast<std::int32_t>(record.attach_state.vehicle_ladder.vehicle_id);
    ops->detach_from_ladder(record, character, exit_offset);
    if (c_addon_notifications* addons = m_world.addons())
    {
        if (is_player(character))
            addons->playlists_on_player_unsit(character.char_network_peer_id, vehicle_id, vx_string());
        addons->playlists_on_character_unsit(character.logic_state.object_id, vehicle_id, vx_string());
    }
}

// Returns true once the character sits, also for remote and AI characters; false means no
// attachment operations or a refused seat. The caller relies on this to decide whether to notify
// add-ons.
bool c_game_logic::attach_character_to_seat(c_object_record& record, c_scene_object_character& character,
                                            c_scene_vehicle_component_seat& seat,
                                            const c_vehicle_attachment& place, logic_to_game_queue& events)
{
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops == nullptr || !ops->sit_in_seat(record, character, seat, place))
        return false;
    if (!is_local_player(character))
        return true;
    // has_seat_hat remembers that the hat came from the seat, so leaving removes only such a hat.
    // The override is set before the outfit is written to bytes, or the request would carry the
    // old look.
    if (seat.hat != 0)
    {
        record.visual_data.hat_mesh_override = seat.hat;
        character.logic_state.has_seat_hat = true;
        auto request = vx_make_owned<c_client_to_server_request_leave_wardrobe>();
        character_outfit_to_bytes(record.visual_data, request->outfit_data);
        m_world.push_request(std::move(request));
    }
    const seat_control_labels labels =
        build_seat_control_labels(seat, m_presentation.state().is_seat_label_plain);
    push_new_event<c_event_logic_to_game_update_pilot_seat_labels>(events,
                                                                   [&](auto& e)
                                                                   {
                                                                       e.is_shown = labels.has_labels ? 1 : 0;
                                                                       e.label_1 = labels.seat_name;
                                                                       e.label_2 = labels.labels;
                                                                   });
    return true;
}

// Works even when character.seat is already null: the look copy is skipped, but the hat and labels
// are still cleaned up for the local player.
void c_game_logic::detach_character_from_seat(c_object_record& record, c_scene_object_character& character,
                                              logic_to_game_queue& events)
{
    character_attachment_ops* ops = m_world.attachment_ops();
    if (ops == nullptr)
        return;
    if (character.seat != nullptr)
    {
        // The seat's look is kept as the current one.
        character.logic_state.target_look_yaw = character.logic_state.look_yaw;
        character.logic_state.target_look_pitch = character.logic_state.look_pitch;
    }
    if (is_local_player(character))
    {
        if (character.logic_state.has_seat_hat)
        {
            // Cleared before the outfit is serialised, so the request sends the look without the
            // seat's hat.
            record.visual_data.hat_mesh_override = 0;
            character.logic_state.has_seat_hat = false;
            auto request = vx_make_owned<c_client_to_server_request_leave_wardrobe>();
            character_outfit_to_bytes(record.visual_data, request->outfit_data);
            m_world.push_request(std::move(request));
        }
        push_new_event<c_event_logic_to_game_update_pilot_seat_labels>(events,
                                                                       [](auto& e) { e.is_shown = 0; });
    }
    // Comes last, as the steps above still need to see the seat on the character.
    ops->leave_seat(record, character);
}

void c_game_logic::eject_characters_from_vehicle(std::uint32_t vehicle_id)
{
    // The vehicle's own components know who is on them: no scan of the characters.
    if (character_attachment_ops* ops = m_world.attachment_ops())
        ops->eject_vehicle(vehicle_id);
}
