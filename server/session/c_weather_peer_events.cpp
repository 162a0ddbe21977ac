#include "server/session/c_weather_peer_events.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "server/session/c_network_session.h"

void c_weather_peer_events::send_weather_parameters(float rain, float fog, float wind, float direction)
{
    for (c_network_peer* peer : m_session.joined())
    {
        // Never the server's own peer 0: it applies its update's 87 through this again, and would
        // send itself the same event every tick from then on.
        if (peer->peer_id != 0 && peer->local_connection_flag == 0 && peer->update_message != nullptr)
            queue_event_set_weather_parameters(peer->update_message->events, rain, fog, wind, direction);
    }
}
