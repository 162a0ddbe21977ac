// Server events that move characters and objects where the authority put them: fast travel and
// teleports. Moves are assigned, so the server's own client applying them again leaves the world
// as it was. The other events applied to the world are world_event_appliers'.

#include "engine/core/math/vx_vec.h"
#include "game/logic/applier_lookups.h"
#include "game/logic/c_game_logic.h"

#include "engine/core/random.h"
#include "engine/core/rate_limited_log.h"
#include "game/application/c_addon_notifications.h"
#include "net/messages/client_to_server_requests.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_dynamic_base.h"
#include "vehicle/components/c_scene_vehicle_component_seat.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/character_attachment_ops.h"
#include "world/tiles/tile_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace
{

// Walks the session's peers for the id. The peer is written to found only on a match, so the
// caller must start it at null.
c_object_record* record_of_peer(c_logic_peer_session& session, std::uint16_t peer_id, c_logic_peer** found)
{
    const std::uint32_t count = session.peer_count();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        c_logic_peer& peer = session.peer_at(i);
        if (peer.peer_id() == peer_id)
        {
            *found = &peer;
            return peer.character_record();
        }
    }
    return nullptr;
}

} // namespace

// Moves a character where the authority put it: seat callbacks, every attachment freed, placed
// with both interpolation targets at the position, motion and input stopped. The local player
// tells the server its new transform and loses its seat labels.
void c_game_logic::move_character(logic_to_game_queue& events, c_object_record& record,
                                  c_scene_object_character& character, const vx_vec3d& position,
                                  std::int32_t value)
{
    character.logic_state.fast_travel_value = value;
    // The scripts are told before the detach below, while the character still points to the seat
    // whose name and vehicle id they are given.
    if (const c_scene_vehicle_component_seat* seat = character.seat)
    {
        if (c_addon_notifications* addons = m_world.addons())
        {
            const vx_string name = seat->get_display_name();
            const auto vehicle = static_cast<std::int32_t>(m_world.component_place(*seat).vehicle_id);
            // Kind 0 triggers both callbacks, the player's and the character's; other kinds
            // trigger just the character's.
            if (character.kind() == 0)
                addons->playlists_on_player_unsit(character.char_network_peer_id, vehicle, name);
            addons->playlists_on_character_unsit(character.logic_state.object_id, vehicle, name);
        }
    }
    // Done before the new position is written, so the character is not placed while still tied to
    // a seat, ladder or vehicle.
    if (character_attachment_ops* ops = m_world.attachment_ops())
        ops->detach_all(record, character);
    // The character gets a fresh matrix, so its old rotation is not carried over. The record below
    // keeps its rotation and changes only its translation.
    vx_mat4d placed;
    placed.set_translation(position);
    character.transform = placed;
    // Its bodies go with it, stopped, or the next read-back would put it back.
    if (c_scene* scene = m_world.scene())
        character.set_position(scene->physics, position);
    // Set to the destination so that a distance measured from the last tick's position does not
    // include the jump.
    character.logic_state.last_tick_position = position;
    // With both poses equal, any blend between them gives the destination; a leftover older pose
    // would make the character glide across the map.
    character.replicated_position = {position, 0, 0};
    character.replicated_position_previous = character.replicated_position;
    record.transform.set_translation(position);
    record.stamp_server_placement(position);
    character.stop_motion();
    character.logic_state.movement_input = 0;
    // A counter rather than a flag, so two clears in a row can still be told apart.
    ++character.logic_state.input_clears;
    if (record.is_local_player)
    {
        push_new_event<c_event_logic_to_game_update_pilot_seat_labels>(events,
                                                                       [](auto& e) { e.is_shown = 0; });
        auto request = vx_make_owned<c_client_to_server_request_set_authoritative_transform>();
        request->world_position = position;
        request->local_position = position;
        m_world.push_request(std::move(request));
    }
}

// ---- forced moves

void c_game_logic::apply_fast_travel(logic_to_game_queue& events, const vx_vec3d& position,
                                     std::int32_t value)
{
    // Rejected before anything changes: a NaN written here would spread to the transform, the
    // physics bodies and the request to the server.
    if (!vx_vec3_is_finite(position))
        return;
    const applier_character local = applier_find_local_player(m_world);
    if (local)
    {
        move_character(events, *local.record, *local.character, position, value);
    }
    else if (c_scene* scene = m_world.scene(); scene != nullptr && scene->local_player != nullptr)
    {
        // Without a live character there is no seat, body or motion to deal with, so the player's
        // record alone is moved.
        scene->local_player->transform.set_translation(position);
    }
    // Runs whether or not a player was found to move, so the map closes and the fade starts in any
    // case.
    push_new_event<c_event_logic_to_game_hide_map>(events, [](auto&) {});
    m_presentation.start_fade(events, 1.0f, 0.0f, 120);
}

void c_game_logic::apply_teleport_player(c_logic_peer_session& session, logic_to_game_queue& events,
                                         std::uint16_t peer_id, const vx_vec3d& position, std::int32_t value)
{
    if (!vx_vec3_is_finite(position))
        return;
    c_logic_peer* peer = nullptr;
    c_object_record* record = record_of_peer(session, peer_id, &peer);
    // A client's session lists no peers: its own player is the one it moves.
    if (record == nullptr && !m_role.is_authority)
    {
        const applier_character local = applier_find_local_player(m_world);
        if (local && local.record->char_network_peer_id == peer_id)
            record = local.record;
    }
    if (record == nullptr)
        return;
    // The live character is looked up only if the record says it has a live object; otherwise the
    // record alone takes the position, and neither time_alive nor the peer is touched.
    c_scene_object_character* character =
        record->live_object ? m_world.find_live_character(record->id) : nullptr;
    if (character == nullptr)
    {
        record->transform.set_translation(position);
        return;
    }
    move_character(events, *record, *character, position, value);
    record->time_alive = 0;
    // The peer stays null when the record came from the local-player lookup above.
    if (m_role.is_authority && peer != nullptr)
        peer->set_teleported(position);
}

void c_game_logic::apply_teleport_dynamic_object(logic_to_game_queue& events, std::uint32_t object_id,
                                                 const vx_vec3d& position, std::int32_t value)
{
    if (!vx_vec3_is_finite(position))
        return;
    c_object_record* record = applier_find_record(m_world, object_id);
    if (record == nullptr)
        return;
    // Only a character with a live object gets the full move with its detaching and stopping; for
    // other records just the translation is written.
    c_scene_object_character* character = record->type == dynamic_object_type_character && record->live_object
                                              ? m_world.find_live_character(object_id)
                                              : nullptr;
    if (character != nullptr)
        move_character(events, *record, *character, position, value);
    else
        record->transform.set_translation(position);
    // Follows either kind of move, but is not reached for an unknown id or a position that is not
    // finite.
    if (m_role.is_authority)
    {
        if (c_scene* scene = m_world.scene())
            scene->tile_drop_hold = 0;
    }
}
