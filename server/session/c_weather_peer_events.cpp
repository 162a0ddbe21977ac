#include "server/session/c_weather_peer_events.h"

#include "net/messages/server_to_client_event_pushes.h"
#include "server/session/c_network_session.h"

void c_weather_peer_events::send_weather_parameters(float rain, float fog, float wind, float direction)
{
    for (c_network_peer* peer : m_session.joined())
    {
        if (peer->local_connection_flag == 0 && peer->update_message != nullptr)
            queue_event_set_weather_parameters(peer->update_message->events, rain, fog, wind, direction);
    }
}
