/*
 * Puts script chat and events into the updates of the session's peers; chat is one event maker run
 * through the same walk as other events.
 */
#include "world/scene/scene_script_peers.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "world/scene/c_scene_peer_session.h"

namespace
{

// Every peer id reaches all joined peers.
constexpr std::uint16_t script_peers_everyone = 0xFFFF;

} // namespace

void scene_script_peers::send_chat(std::string_view sender, std::string_view text)
{
    // Copied once before the walk, as the maker below reads both strings by reference for each
    // peer.
    const vx_string sender_text(sender);
    const vx_string message(text);
    send_events(script_peers_everyone, [&](c_server_to_client_event_list& events)
                { queue_event_chat_message(events, sender_text, message); });
}

void scene_script_peers::send_events(std::uint16_t peer_id, const script_event_maker& make)
{
    if (m_session == nullptr || !make)
        return;
    for_each_peer(*m_session,
                  [&](c_scene_peer& peer)
                  {
                      // With id 3, peers 1 and 2 are skipped; with 0xFFFF nobody is.
                      if (peer_id != script_peers_everyone && peer.peer_id() != peer_id)
                          return;
                      // Made afresh for each matching peer, because the events are moved into its
                      // update.
                      c_server_to_client_event_list made;
                      make(made);
                      for (vx_owned_ptr<c_server_to_client_event>& event : made)
                          peer.append_update_event(std::move(event));
                  });
}
