// The character, player and inventory events: player spawns and the replicated inputs, poses and
// animation are applied here; the others go to the game logic's appliers.

#include "engine/core/math/finite_or.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_world.h"
#include "game/server_events/c_server_event_applier.h"
#include "game/session/c_client_session.h"
#include "net/messages/server_to_client_events.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/events/c_event_logic_to_game.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace
{

// Axis indices 0 to 7 are accepted by apply_input_axis; 8 is the first one refused.
constexpr std::uint32_t input_axis_count = 8;

// The ladder and seat attach events carry their voxel in a position field of three raw values,
// which are read here as signed integers so that negative voxel coordinates survive.
vx_vec3i voxel_of(const vx_x32_3& values)
{
    return {values[0].as<std::int32_t>(), values[1].as<std::int32_t>(), values[2].as<std::int32_t>()};
}

// The player's character record and its live character (null when it has none).
struct player_character
{
    // The character is set only after the record, so a non-null character implies a non-null
    // record. The reverse does not hold, and callers that can work on a record alone test the two
    // separately.
    c_object_record* record = nullptr;
    c_scene_object_character* character = nullptr;
};

// There are three outcomes. An unknown peer, or one without a character, gives two nulls. A record
// that is not live, a missing logic world or a failed lookup gives the record alone. Otherwise
// both are set.
player_character find_player_character(server_event_context& context, std::uint16_t peer_id)
{
    player_character found;
    c_network_player* player = context.network.find_player(peer_id);
    if (player == nullptr || player->character == nullptr)
    {
        return found;
    }
    found.record = player->character;
    if (found.record->live_object && context.state.logic_world != nullptr)
    {
        // The live character is looked up by the record's id on each call and not cached, so a
        // character that has gone since the last event is not reached through an old pointer.
        found.character = context.state.logic_world->find_live_character(found.record->id);
    }
    return found;
}

void request_spawning_state(server_event_context& context)
{
    // Without a state switch the request is dropped, so callers need no check of their own.
    if (context.state.state_switch != nullptr)
    {
        context.state.state_switch->request(e_game_state_index::spawning);
    }
}

// Returns the record the peer now plays, or null when the scene or the peer list is missing or the
// authority has no list entry for the peer. apply_spawn_player tests the result before it touches
// the record.
c_object_record* spawn_player_record(server_event_context& context,
                                     const c_server_to_client_event_spawn_player& e)
{
    c_server_event_state& state = context.state;
    if (state.scene == nullptr || state.scene_peers == nullptr)
    {
        return nullptr;
    }
    // On the authority the join already bound the peer: its player-list entry takes the same
    // record, and the live character keeps what it holds.
    if (state.is_authority)
    {
        c_scene_peer* joined = state.scene_peers->find_peer(e.peer_id);
        c_object_record* bound = joined != nullptr ? joined->character() : nullptr;
        // The bound record counts only if its id is the one the event names. With no bound
        // character, or one with another id, the authority goes on to the same path as a client
        // below.
        if (bound != nullptr && bound->id == e.object_id)
        {
            c_scene_peer* entry = state.scene_peers->find_peer_alt(e.peer_id);
            if (entry == nullptr)
            {
                return nullptr;
            }
            // The event's character_record bytes are not read on this path, which is what leaves
            // the authority's own character data as it is.
            entry->set_character(bound);
            return bound;
        }
    }
    // The scene gets a pointer and a size into the event's own buffer, so the bytes belong to the
    // event and last only as long as it does.
    return state.scene->apply_peer_character(*state.scene_peers, e.peer_id, e.object_id,
                                             {e.character_record.data(), e.character_record.size()});
}

// The work falls into two independent parts. The first sets up camera, inventory and game state
// when the spawned player is the local one. The second announces the player's name, and it runs
// for remote players and after a null record too.
void apply_spawn_player(server_event_context& context, const c_server_to_client_event_spawn_player& e)
{
    c_server_event_state& state = context.state;
    c_object_record* record = spawn_player_record(context, e);
    const std::uint16_t local_peer_id = context.network.local_peer_id();
    if (record != nullptr && e.peer_id == local_peer_id)
    {
        // The spawning state is requested for the local peer alone; another player's spawn must
        // not change this client's state.
        request_spawning_state(context);
        if (state.logic_to_game_events != nullptr)
        {
            queue_logic_event_set_camera_orientation(*state.logic_to_game_events, record->char_orientation.x,
                                                     record->char_orientation.y);
        }
        c_character_inventory& inventory = record->inventory_data;
        // The sort has to run before the update is queued, because the update passes
        // inventory.slots. It is also done without a queue, since the record itself needs its
        // items in their slots.
        inventory.sort_into_slots();
        if (state.logic_to_game_events != nullptr)
        {
            // A hidden inventory reports index 0 whatever its real active slot is: with
            // active_index 3 and is_hidden set, the interface is told 0, while the record keeps 3.
            queue_logic_event_update_inventory_ui(*state.logic_to_game_events,
                                                  inventory.is_hidden ? 0u : inventory.active_index,
                                                  inventory.slots);
        }
    }
    // The player is looked up by peer id and not through the record, so a name can be announced
    // even when no record was made. The authority and players with a host_flag other than 0 are
    // left out.
    const c_network_player* player = context.network.find_player(e.peer_id);
    if (!state.is_authority && player != nullptr && player->host_flag == 0 &&
        state.logic_to_game_events != nullptr)
    {
        // The last argument is 1 for a remote player and 0 for the local one.
        queue_logic_event_add_peer_name(*state.logic_to_game_events, player->name(), e.peer_id,
                                        e.peer_id != local_peer_id ? 1 : 0);
    }
}

// A live character takes the whole input and the look angles. A player with only a record gets
// just the look angles, stored as the record's orientation.
void apply_set_input(server_event_context& context, const c_server_to_client_event_set_input& e)
{
    const player_character found = find_player_character(context, e.peer_id);
    if (found.record == nullptr)
    {
        return;
    }
    c_scene_object_character* character = found.character;
    // The local client keeps its own input unless a controller drives its character.
    if (e.peer_id == context.network.local_peer_id() && character != nullptr &&
        !character->logic_state.ai_controller && !character->logic_state.has_input_controller)
    {
        // This return needs a live character. A local player that has only a record passes the
        // test and still gets its orientation written below.
        return;
    }
    // Both branches store these angles, so they are cleaned once here; a NaN yaw becomes 0 and
    // does not spread into the orientation.
    const float yaw = finite_or_zero(e.input.look.x);
    const float pitch = finite_or_zero(e.input.look.y);
    if (character != nullptr)
    {
        character_input_copy(character->logic_state.input, e.input);
        character->logic_state.look_yaw = yaw;
        character->logic_state.look_pitch = pitch;
        // The look is written to the logic state and also handed to the character as replicated.
        // Both take the same cleaned values, as in apply_input_move.
        character->set_look_replicated(yaw, pitch);
    }
    else
    {
        found.record->char_orientation = {yaw, pitch};
    }
}

// The position is not applied at once. It becomes the new target of an interpolation that starts
// from the previous target.
void apply_peer_transform(server_event_context& context, const c_server_to_client_event_set_peer_transform& e)
{
    // Behind a teleport of the same peer it would ease the character back to where it was.
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || !std::isfinite(e.position.z) ||
        std::ranges::find(context.teleported_peers, e.peer_id) != context.teleported_peers.end())
    {
        // The teleported peers are added by the teleport case of apply_logic_inventory_event,
        // through the same context. The test therefore affects transforms applied after the
        // teleport; one applied before it has already set its target.
        return;
    }
    const player_character found = find_player_character(context, e.peer_id);
    if (found.character == nullptr)
    {
        return;
    }
    c_scene_object_character& character = *found.character;
    // The old target has to be saved before the next line overwrites it. If targets A and then B
    // arrive, previous is A and the current one is B; in the other order both would be B and there
    // would be nothing to interpolate.
    character.replicated_position_previous = character.replicated_position;
    // The position is stored together with the vehicle and body ids from the same event, so the
    // three cannot get out of step.
    character.replicated_position = {e.position, e.vehicle_id, e.body_index};
    // Each new target restarts the count at step 0 of transform_period ticks, even if the last
    // interpolation had not finished.
    character.interpolation_step = 0;
    character.interpolation_ticks = context.state.transform_period;
}

// Animation exists only on a live character, so the event is dropped for a player with just a
// record and nothing is saved for later.
void apply_animation_state(server_event_context& context,
                           const c_server_to_client_event_set_animation_state& e)
{
    const player_character found = find_player_character(context, e.peer_id);
    if (found.character == nullptr)
    {
        return;
    }
    // state_a is the speed level, state_b the locomotion mode; both read as signed 16-bit values.
    c_animation_controller& animation = found.character->animation_controller;
    // The cast keeps the low 16 bits and reads them as signed, so 65535 arrives as -1.
    animation.set_speed_level(static_cast<std::int16_t>(e.state_a));
    animation.set_locomotion_mode(static_cast<std::int16_t>(e.state_b));
    animation.set_carrying(e.overlay);
    animation.set_crouching(e.flag_a);
    animation.set_underwater(e.flag_b);
    animation.is_grounded = e.flag_c;
}

// This event names an object and not a peer, so the character is found through the logic world.
// One without an AI controller ignores the event.
void apply_input_ai(server_event_context& context, const c_server_to_client_event_set_input_ai& e)
{
    if (context.state.logic_world == nullptr)
    {
        return;
    }
    const applier_character found = applier_find_character(*context.state.logic_world, e.object_id);
    if (!found || !found.character->logic_state.ai_controller)
    {
        return;
    }
    character_ai_controller& controller = *found.character->logic_state.ai_controller;
    // The controller's flag array sets the loop count, and the line after the loop reads one value
    // more. The event's values must therefore hold at least input_flags.size() + 1 entries.
    for (std::size_t i = 0; i < controller.input_flags.size(); ++i)
    {
        controller.input_flags[i] = e.buttons.values[i];
    }
    // With N input flags, values 0 to N-1 fill the flags and value N becomes the mode, 1 or 0.
    controller.mode = e.buttons.values[controller.input_flags.size()] ? 1 : 0;
}

// The whole button array is replaced, so a button missing from the event counts as released. Axes,
// move and look stay as they were.
void apply_input_buttons(server_event_context& context, const c_server_to_client_event_set_input_buttons& e)
{
    const player_character found = find_player_character(context, e.peer_id);
    if (found.character != nullptr)
    {
        // The copy below takes its length from the event. Compilation stops here if the
        // character's button array ever has another size, which would otherwise make the copy
        // overrun it or fill only part of it.
        static_assert(sizeof(e.buttons) == sizeof(found.character->logic_state.input.buttons));
        std::memcpy(found.character->logic_state.input.buttons.data(), e.buttons.data(), sizeof(e.buttons));
    }
}

void apply_input_axis(server_event_context& context, const c_server_to_client_event_set_input_axis& e)
{
    const player_character found = find_player_character(context, e.peer_id);
    // The index is tested before it is used to write. An index of 8 or more drops the event, while
    // a value that is not finite is still applied, as 0.
    if (found.character != nullptr && e.axis_index < input_axis_count)
    {
        found.character->logic_state.input.axes[e.axis_index] = finite_or_zero(e.value);
    }
}

void apply_input_move(server_event_context& context, const c_server_to_client_event_set_input_move& e)
{
    const player_character found = find_player_character(context, e.peer_id);
    if (found.record == nullptr)
    {
        return;
    }
    // The entries at 2 and 3 are yaw and pitch. Cleaning all four into a local array first means
    // the input, the look angles and the record below receive identical values.
    const std::array<float, 4> move = {finite_or_zero(e.move[0]), finite_or_zero(e.move[1]),
                                       finite_or_zero(e.move[2]), finite_or_zero(e.move[3])};
    if (found.character != nullptr)
    {
        found.character->logic_state.input.move = move;
        found.character->logic_state.look_yaw = move[2];
        found.character->logic_state.look_pitch = move[3];
        found.character->set_look_replicated(move[2], move[3]);
    }
    // The record's orientation follows every move event, with or without a live character, whereas
    // apply_set_input writes it only when there is no live one. The local peer gets no exemption
    // here either.
    found.record->char_orientation = {move[2], move[3]};
}

// The events the logic's appliers take. The seat and ladder events name the character in their
// first id field and the vehicle, body and voxel in the fields after it.
void apply_logic_character_event(server_event_context& context, c_game_logic& logic,
                                 c_server_to_client_event& event)
{
    c_server_event_state& state = context.state;
    // The queue and the peer session may both be null. Each case tests just the ones its applier
    // takes, and without them the event is dropped; cases whose applier takes neither run
    // unguarded.
    logic_to_game_queue* events = state.logic_to_game_events;
    c_logic_peer_session* peers = state.logic_peers;
    switch (event.type_id)
    {
    case c_server_to_client_event_character_follow_character::kind_id:
        if (events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_character_follow_character>(event);
            logic.character_events().apply_character_follow_character(*events, e.character_id, e.target_id);
        }
        break;
    case c_server_to_client_event_attach_character_to_character::kind_id:
        if (events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_attach_character_to_character>(event);
            logic.character_events().apply_attach_character_to_character(*events, e.character_id,
                                                                         e.target_id);
        }
        break;
    case c_server_to_client_event_attach_character_to_ladder::kind_id:
    {
        // The field names do not match their use here: vehicle_id is the character, body_index the
        // vehicle, value_a the body and position the voxel. Passing them by name, in what looks
        // like the right order, would attach the wrong object.
        const auto& e = server_event_as<c_server_to_client_event_attach_character_to_ladder>(event);
        logic.character_events().apply_attach_character_to_ladder(
            e.vehicle_id, e.body_index, e.value_a.as<std::uint32_t>(), voxel_of(e.position), e.value_b);
        break;
    }
    case c_server_to_client_event_detach_character_from_ladder::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_detach_character_from_ladder>(event);
        // The character id again travels in vehicle_id. The position goes on as it is, without
        // voxel_of.
        logic.character_events().apply_detach_character_from_ladder(e.vehicle_id, e.position);
        break;
    }
    case c_server_to_client_event_attach_to_handle::kind_id:
        if (peers != nullptr)
        {
            // This event is addressed by peer, so its fields are not shifted as in the seat and
            // ladder events, and its voxel needs no conversion.
            const auto& e = server_event_as<c_server_to_client_event_attach_to_handle>(event);
            logic.character_events().apply_attach_to_handle(*peers, e.peer_id, e.vehicle_id, e.body_index,
                                                            e.voxel, e.flag_1, e.flag_2, e.flag_3);
        }
        break;
    case c_server_to_client_event_attach_character_to_seat::kind_id:
        if (events != nullptr)
        {
            // The fields are shifted as for the ladder: vehicle_id is the character, body_index
            // the vehicle, value_a the body and position the voxel.
            const auto& e = server_event_as<c_server_to_client_event_attach_character_to_seat>(event);
            logic.character_events().apply_attach_character_to_seat(
                *events, e.vehicle_id, e.body_index, e.value_a.as<std::uint32_t>(), voxel_of(e.position));
        }
        break;
    case c_server_to_client_event_detach_character_from_seat::kind_id:
        if (events != nullptr)
        {
            // As with the ladder, vehicle_id holds the character to detach.
            logic.character_events().apply_detach_character_from_seat(
                *events,
                server_event_as<c_server_to_client_event_detach_character_from_seat>(event).vehicle_id);
        }
        break;
    case c_server_to_client_event_use_interactable::kind_id:
        if (peers != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_use_interactable>(event);
            logic.character_events().apply_use_interactable(*peers, e.peer_id, e.object_id, e.state ? 1 : 0);
        }
        break;
    case c_server_to_client_event_pickup_movable_object::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_pickup_movable_object>(event);
        logic.character_events().apply_pickup_movable_object(e.id_a, e.id_b, e.flag);
        break;
    }
    case c_server_to_client_event_set_throwing::kind_id:
        if (peers != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_set_throwing>(event);
            logic.character_events().apply_set_throwing(*peers, e.peer_id, e.is_throwing);
        }
        break;
    case c_server_to_client_event_set_parachute_open::kind_id:
        if (peers != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_set_parachute_open>(event);
            logic.character_events().apply_set_parachute_open(*peers, e.peer_id, e.is_open);
        }
        break;
    case c_server_to_client_event_set_character_data::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_set_character_data>(event);
        logic.character_events().apply_set_character_data(e.character_id, e.value, e.flag_a, e.flag_b);
        break;
    }
    case c_server_to_client_event_play_emote_index::kind_id:
        if (peers != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_play_emote_index>(event);
            logic.character_events().apply_play_emote_index(*peers, e.peer_id,
                                                            static_cast<std::int32_t>(e.emote_index));
        }
        break;
    case c_server_to_client_event_respawn_character::kind_id:
        // The applier needs both the peer session and the queue. The local player's change to the
        // spawning state does not depend on them; apply_character_event requests it afterwards.
        if (peers != nullptr && events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_respawn_character>(event);
            logic.character_events().apply_respawn_character(*peers, *events, e.peer_id, e.position);
        }
        break;
    case c_server_to_client_event_kill_character::kind_id:
        logic.character_events().apply_kill_character(
            server_event_as<c_server_to_client_event_kill_character>(event).character_id);
        break;
    case c_server_to_client_event_recover_character::kind_id:
        if (events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_recover_character>(event);
            logic.character_events().apply_recover_character(*events, e.character_id, e.amount, e.flag);
        }
        break;
    case c_server_to_client_event_damage_character::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_damage_character>(event);
        logic.character_events().apply_damage_character(e.character_id, e.amount, e.flag_a, e.flag_b,
                                                        e.flag_c, e.vector_a, e.vector_b);
        break;
    }
    case c_server_to_client_event_sync_character_health::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_sync_character_health>(event);
        logic.character_events().apply_sync_character_health(
            e.character_id, e.flag, e.health, static_cast<std::int32_t>(e.value_a), e.value_b, e.value_c);
        break;
    }
    default:
        // Inventory events end here untouched, because apply_character_event hands the same event
        // to both logic appliers.
        break;
    }
}

// The inventory, equipment sound, teleport, fast-travel, wardrobe and unlock events, handed to
// the logic's inventory and world appliers with their fields in the appliers' order.
void apply_logic_inventory_event(server_event_context& context, c_game_logic& logic,
                                 c_server_to_client_event& event)
{
    // No event type has a case both here and in apply_logic_character_event, so handing an event
    // to the two in turn applies it once. A type added to both switches would be applied twice.
    c_server_event_state& state = context.state;
    logic_to_game_queue* events = state.logic_to_game_events;
    c_logic_peer_session* peers = state.logic_peers;
    switch (event.type_id)
    {
    case c_server_to_client_event_set_inventory_item::kind_id:
        if (events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_set_inventory_item>(event);
            logic.inventory().apply_set_inventory_item(*events, e.character_id, e.slot_index, e.slot, e.flag);
        }
        break;
    case c_server_to_client_event_set_active_inventory_slot::kind_id:
        if (events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_set_active_inventory_slot>(event);
            logic.inventory().apply_set_active_inventory_slot(*events, e.character_id, e.slot_index);
        }
        break;
    case c_server_to_client_event_on_use_inventory_equipment::kind_id:
        // Only a record with a live object uses the item.
        if (events != nullptr && state.logic_world != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_on_use_inventory_equipment>(event);
            // The logic world is needed only for this check; the applier gets the character id and
            // not the record.
            const c_object_record* record = applier_find_record(*state.logic_world, e.character_id);
            if (record != nullptr && record->live_object)
                logic.inventory().apply_on_use_inventory_equipment(*events, e.character_id, e.slot_index,
                                                                   e.slot);
        }
        break;
    case c_server_to_client_event_play_equipment_sfx::kind_id:
    {
        const auto& e = server_event_as<c_server_to_client_event_play_equipment_sfx>(event);
        logic.inventory().apply_play_equipment_sfx(e.character_id, static_cast<std::int32_t>(e.value),
                                                   e.sound_name, e.flag, e.value_a, e.value_b);
        break;
    }
    case c_server_to_client_event_teleport_player::kind_id:
        if (peers != nullptr && events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_teleport_player>(event);
            logic.apply_teleport_player(*peers, *events, e.peer_id, e.position, e.flag ? 1 : 0);
            // The peer is noted only after the teleport was handed on, so a teleport dropped for a
            // missing session or queue does not block the peer's transforms. A peer teleported
            // twice is listed twice, which is harmless because apply_peer_transform only asks
            // whether it is present.
            context.teleported_peers.push_back(e.peer_id);
        }
        break;
    case c_server_to_client_event_fast_travel::kind_id:
        if (events != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_fast_travel>(event);
            // Only the travel itself happens here. The change to the spawning state comes from the
            // end of apply_character_event, also when the queue is missing.
            logic.apply_fast_travel(*events, e.position, e.flag ? 1 : 0);
        }
        break;
    case c_server_to_client_event_use_wardrobe::kind_id:
        if (peers != nullptr)
        {
            const std::uint16_t peer_id =
                server_event_as<c_server_to_client_event_use_wardrobe>(event).peer_id;
            // The applier runs for any peer, so remote players are seen using the wardrobe too.
            // The state request below it is for the local player alone.
            logic.inventory().apply_use_wardrobe(*peers, peer_id);
            // The local player's wardrobe opens.
            if (peer_id == context.network.local_peer_id() && state.state_switch != nullptr)
                state.state_switch->request(e_game_state_index::character_editor);
        }
        break;
    case c_server_to_client_event_leave_wardrobe::kind_id:
        if (peers != nullptr)
        {
            const auto& e = server_event_as<c_server_to_client_event_leave_wardrobe>(event);
            const bool local = e.peer_id == context.network.local_peer_id();
            // The span is a view of the event's data and not a copy, so it is valid only while the
            // event lives.
            logic.inventory().apply_leave_wardrobe(
                *peers, e.peer_id, std::span<const std::uint8_t>(e.data.data(), e.data.size()));
            // The local player leaves the wardrobe for the world.
            if (local && state.state_switch != nullptr &&
                state.state_switch->current ==
                    static_cast<std::int32_t>(e_game_state_index::character_editor))
                state.state_switch->request(e_game_state_index::simulation);
        }
        break;
    case c_server_to_client_event_set_inventory::kind_id:
    {
        // The wire's list rule bounds the items; the names are copied once per event.
        const auto& e = server_event_as<c_server_to_client_event_set_inventory>(event);
        std::vector<c_game_logic::inventory_unlock> unlocks;
        // The item count is known, so one reservation avoids moving the entries while the list
        // grows.
        unlocks.reserve(e.items.size());
        for (std::uint32_t i = 0; i < e.items.size(); ++i)
            unlocks.push_back({e.items.at(i).name, e.items.at(i).flag});
        // An empty item list still reaches the applier, as an empty vector, so the event is not
        // lost.
        logic.inventory().apply_set_inventory(unlocks);
        break;
    }
    default:
        break;
    }
}

} // namespace

// An event takes one of two ways. Types in the first switch are applied here and return at once,
// without needing the logic. The rest go through both logic appliers and then to the state change
// at the end; a type known to none of them has no effect.
void apply_character_event(server_event_context& context, c_server_to_client_event& event)
{
    switch (event.type_id)
    {
    case c_server_to_client_event_spawn_player::kind_id:
        apply_spawn_player(context, server_event_as<c_server_to_client_event_spawn_player>(event));
        return;
    case c_server_to_client_event_set_input::kind_id:
        apply_set_input(context, server_event_as<c_server_to_client_event_set_input>(event));
        return;
    case c_server_to_client_event_set_peer_transform::kind_id:
        apply_peer_transform(context, server_event_as<c_server_to_client_event_set_peer_transform>(event));
        return;
    case c_server_to_client_event_set_animation_state::kind_id:
        apply_animation_state(context, server_event_as<c_server_to_client_event_set_animation_state>(event));
        return;
    case c_server_to_client_event_set_input_ai::kind_id:
        apply_input_ai(context, server_event_as<c_server_to_client_event_set_input_ai>(event));
        return;
    case c_server_to_client_event_set_input_buttons::kind_id:
        apply_input_buttons(context, server_event_as<c_server_to_client_event_set_input_buttons>(event));
        return;
    case c_server_to_client_event_set_input_axis::kind_id:
        apply_input_axis(context, server_event_as<c_server_to_client_event_set_input_axis>(event));
        return;
    case c_server_to_client_event_set_input_move::kind_id:
        apply_input_move(context, server_event_as<c_server_to_client_event_set_input_move>(event));
        return;
    default:
        break;
    }
    // Without a logic the event is not applied, but control goes on to the state change below.
    c_game_logic* logic = context.state.logic;
    if (logic != nullptr)
    {
        apply_logic_character_event(context, *logic, event);
        apply_logic_inventory_event(context, *logic, event);
    }
    // The state changes that follow the logic's work happen without a logic too.
    if (event.type_id == c_server_to_client_event_fast_travel::kind_id ||
        (event.type_id == c_server_to_client_event_respawn_character::kind_id &&
         server_event_as<c_server_to_client_event_respawn_character>(event).peer_id ==
             context.network.local_peer_id()))
    {
        // Fast travel sends each client that receives it to the spawning state, since the event is
        // not tested for a peer. A respawn does so only for its own player: a respawn of peer 4 on
        // a client whose local id is 7 reaches the applier but leaves that client's state alone.
        request_spawning_state(context);
    }
}
