/*
 * Translates script calls into session operations. Peers are read from the full peer list as
 * copied-out descriptions, while chat and events are appended to the joined peers' open updates,
 * so they reach only peers whose update is open when the call is made. Moderation calls pass
 * straight to the session, with the caller's file lock where one is taken.
 */
#include "server/session/c_script_session_adapter.h"

#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "world/objects/c_object_record.h"
#include "world/objects/c_scene_object.h"

namespace
{

constexpr std::uint32_t script_console_lines = 20;

} // namespace

c_script_session_adapter::c_script_session_adapter(c_network_session& session,
                                                   c_client_to_server_request_queue* requests)
    : m_session(session), m_requests(requests), m_console(session.log(), script_console_lines)
{
}

void c_script_session_adapter::send_chat(std::string_view sender, std::string_view text)
{
    // The strings are built anew for each update, so every event gets its own.
    m_session.for_each_joined_update(
        [&](c_server_to_client_event_list& events)
        { queue_event_chat_message(events, vx_string(sender), vx_string(text)); });
}

std::uint32_t c_script_session_adapter::peer_count() const
{
    return m_session.peers().size();
}

// The index runs over all records, not just the joined ones, so a script has to look at is_joined
// before treating a peer as in play. It must be below peer_count().
script_peer c_script_session_adapter::peer_at(std::uint32_t index) const
{
    const c_network_peer& record = *m_session.peers().at(index);
    script_peer peer;
    peer.peer_id = record.peer_id;
    peer.name = record.name().view();
    peer.is_admin = record.admin_flag != 0;
    peer.is_auth = record.authorised_flag != 0;
    peer.steam_id = record.steam_id;
    peer.world_position = record.world_position;
    peer.is_joined = record.state == e_peer_state::joined;
    // A record can exist without its live object. has_player is then true and the id is set, but
    // the character pointer is null, so the pointer needs its own check.
    if (const c_object_record* character = record.character)
    {
        peer.has_player = true;
        peer.character_id = character->id;
        peer.character = character->live_object ? character->live_object->as_character() : nullptr;
    }
    return peer;
}

void c_script_session_adapter::visit_joined_updates(const update_visit& visit)
{
    for (c_network_peer* peer : m_session.joined())
    {
        // Joined peers without an open update are skipped, so the visitor may see fewer peers than
        // are joined.
        if (peer->update_message != nullptr)
            visit(peer->peer_id, peer->update_message->events);
    }
}

void c_script_session_adapter::kick_peer(std::uint16_t peer_id)
{
    m_session.kick_peer(peer_id);
}

void c_script_session_adapter::ban_peer(vx_fair_mutex& file_lock, std::uint16_t peer_id)
{
    m_session.ban_peer(file_lock, peer_id);
}

void c_script_session_adapter::add_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id)
{
    m_session.add_admin(file_lock, peer_id);
}

void c_script_session_adapter::remove_admin(vx_fair_mutex& file_lock, std::uint16_t peer_id)
{
    m_session.remove_admin(file_lock, peer_id);
}

void c_script_session_adapter::add_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id)
{
    m_session.add_auth(file_lock, peer_id);
}

void c_script_session_adapter::remove_auth(vx_fair_mutex& file_lock, std::uint16_t peer_id)
{
    m_session.remove_auth(file_lock, peer_id);
}

// The result is discarded, so a script isn't told when the limit holds a line back.
void c_script_session_adapter::console_line(std::string_view line)
{
    (void)m_console.write("addon_admin", line);
}

bool c_script_session_adapter::queue_script_save(std::string_view name)
{
    // True means that the request was handed to the save function, not that a save has finished.
    if (!m_save)
        return false;
    m_save(vx_string(name));
    return true;
}
