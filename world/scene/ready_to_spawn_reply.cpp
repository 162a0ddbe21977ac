/*
 * Visits the peers of the session, skips those that cannot be answered yet, and for the others
 * queues the event and then clears the flag, so the next call does not answer the same wait twice.
 */
#include "world/scene/ready_to_spawn_reply.h"

#include "net/messages/server_to_client_events.h"
#include "world/scene/c_scene_peer_session.h"

void answer_waiting_to_spawn(c_scene_peer_session& session)
{
    for_each_peer(session,
                  [](c_scene_peer& peer)
                  {
                      if (!peer.is_waiting_to_spawn() || (peer.peer_id() != 0 && peer.character() == nullptr))
                      {
                          return;
                      }
                      peer.append_update_event(
                          vx_make_owned<c_server_to_client_event_notify_ready_to_spawn>());
                      peer.clear_waiting_to_spawn();
                  });
}
