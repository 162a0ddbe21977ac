// Binding players to their character records.

#include "net/messages/network_roles.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_physics_binding.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/character_detach_ops.h"

#include <limits>

namespace
{

// Whether a connected peer other than `self` plays the record.
bool played_by_other_peer(const c_scene_peer_session& session, const c_scene_peer& self,
                          const c_object_record& record)
{
    for (std::uint32_t i = 0; i < session.peer_count(); ++i)
    {
        const c_scene_peer& peer = session.peer_at(i);
        if (&peer != &self && peer.is_connected() && peer.character() == &record)
            return true;
    }
    return false;
}

// Frees the live character of a record that a player takes over.
void wake_live_character(vx_physics_scene& physics, c_object_record& record)
{
    if (record.live_object)
    {
        record.live_object->without_player = 0;
        record.live_object->offline_asleep = false;
        record.live_object->offline_settled = false;
        record.live_object->offline_still_checks = 0;
        record.live_object->offline_rest_from = vx_vec3d(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
        character_detach_all(physics, *record.live_object);
    }
}

// A live character follows its record's type and peer.
void sync_live_character(c_object_record& record)
{
    if (!record.live_object)
        return;
    if (c_scene_object_character* character = record.live_object->as_character())
    {
        character->char_type = record.char_type;
        character->char_network_peer_id = record.char_network_peer_id;
    }
}

} // namespace

c_object_record* find_peer_character(c_scene_peer_session& session, std::uint16_t peer_id)
{
    const c_scene_peer* peer = session.find_peer(peer_id);
    return peer != nullptr ? peer->character() : nullptr;
}

c_object_record* find_peer_character_alt(c_scene_peer_session& session, std::uint16_t peer_id)
{
    const c_scene_peer* peer = session.find_peer_alt(peer_id);
    return peer != nullptr ? peer->character() : nullptr;
}

c_object_record* c_scene::find_reusable_character(const c_scene_peer_session& session,
                                                  const c_scene_peer& peer, bool dedicated,
                                                  std::uint64_t player_id) const
{
    for (const vx_owned_ptr<c_object_record>& record : objects.records())
    {
        if (!record->is_character() || played_by_other_peer(session, peer, *record))
            continue;
        if (dedicated)
        {
            // Only a verified id reclaims, and only a record kept for exactly that id; a record
            // made for no player (all bits set) is never reclaimed.
            if (is_reclaiming_player_id(player_id) && record->without_player != 0 &&
                record->char_steam_id == player_id)
                return record.get();
        }
        else if (record->without_player == 0)
        {
            return record.get();
        }
    }
    return nullptr;
}

void c_scene::bind_local_player(c_scene_peer_session& session, c_object_record& record)
{
    local_player = &record;
    session.set_local_character(&record);
    record.is_local_player = true;
}

c_object_record* c_scene::attach_peer_character(c_scene_peer_session& session, std::uint16_t peer_id,
                                                const vx_vec3d& spawn_position)
{
    c_scene_peer* peer = session.find_peer(peer_id);
    if (peer == nullptr)
        return nullptr;

    const bool dedicated = is_dedicated_server();
    // The verified id, or 0 when there is none (or it could not tell one player from another).
    std::uint64_t player_id = peer->verified_player_id().value_or(0);
    if (!is_reclaiming_player_id(player_id))
        player_id = 0;
    c_object_record* record = find_reusable_character(session, *peer, dedicated, player_id);
    if (record == nullptr)
    {
        vx_mat4d transform;
        transform[12] = spawn_position.x;
        transform[13] = spawn_position.y;
        transform[14] = spawn_position.z;
        record = &objects.create_character_record(transform, {}, 0, 0, 0);
        record->char_steam_id = player_id;
    }
    record->char_network_peer_id = peer_id;
    if (dedicated)
    {
        record->visit_state = {};
        record->without_player = 0;
        wake_live_character(physics, *record);
    }
    if (peer_id == session.local_peer_id())
        bind_local_player(session, *record);
    peer->set_character(record);
    record->network_name = peer->name();
    // A player's character is live while its player plays and never streams out.
    record->char_type = 0;
    sync_live_character(*record);
    // Its player moves it now: a proxy unless that player is this process's own.
    character_physics_rebind(physics, *record, !record->is_local_player);
    if (record->state != 4)
    {
        objects.unindex_record(*record);
        objects.spawn_object(*record);
    }
    if (peer->is_host())
        record->second_flag = false;
    return record;
}

c_object_record* c_scene::apply_peer_character(c_scene_peer_session& session, std::uint16_t peer_id,
                                               std::uint32_t object_id,
                                               std::span<const std::uint8_t> spawn_data)
{
    c_scene_peer* peer = session.find_peer_alt(peer_id);
    if (peer == nullptr)
        return nullptr;
    // An id the server gave to something else never becomes a player's character.
    if (const c_object_record* existing = objects.find_record(object_id);
        existing && !existing->is_character())
        return nullptr;

    c_object_record& record = objects.get_or_create_record(object_id, spawn_data);
    // A record the event's bytes describe as something else is kept as that.
    if (!record.is_character())
        return nullptr;
    record.char_network_peer_id = peer_id;
    record.without_player = 0;
    wake_live_character(physics, record);
    sync_live_character(record);
    if (peer_id == session.local_peer_id())
        bind_local_player(session, record);
    character_physics_rebind(physics, record, !record.is_local_player);
    if (!record.live_object)
        objects.spawn_object_client(record);
    record.network_name = peer->name();
    peer->set_character(&record);
    return &record;
}
