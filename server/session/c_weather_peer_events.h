#pragma once
// c_weather_peer_events: where the weather's override changes go on the authority: event 87
// (rain, fog, wind targets and the wind direction) to every joined peer that is not the
// server's own local client and has an update this tick.

#include "world/environment/c_scene_weather.h"

class c_network_session;

class c_weather_peer_events final : public weather_peer_events
{
public:
    explicit c_weather_peer_events(c_network_session& session) : m_session(session) {}

    void send_weather_parameters(float rain, float fog, float wind, float direction) override;

private:
    c_network_session& m_session;
};
