// The moved event application reaches the joined peers only through the sink the authority's own
// client hands it: a client's applier, sink or not, sends nothing on.

#include "server/events/tests/event_application_rig.h"
#include "world/environment/c_scene_weather.h"

#include <gtest/gtest.h>

namespace
{

class counting_peers final : public weather_peer_events
{
public:
    void send_weather_parameters(float, float, float, float) override { ++sent; }
    int sent = 0;
};

TEST(WeatherPeerRoute, OnlyTheAuthorityHandsTheWeatherToItsPeers)
{
    for (const bool authority : {true, false})
    {
        SCOPED_TRACE(authority ? "authority" : "client");
        event_application_rig rig;
        rig.state.is_authority = authority;
        auto& weather = rig.add<c_server_to_client_event_set_weather_parameters>();
        weather.value_a = 0.5f;
        weather.value_b = 0.25f;
        weather.value_c = 0.75f;
        rig.add<c_server_to_client_event_set_wind_direction>().direction = 1.0f;
        counting_peers peers;
        apply_server_events(rig.state, nullptr, static_cast<c_client_session&>(rig.network), rig.deferred,
                            rig.events, rig.application, &peers);
        EXPECT_EQ(peers.sent, authority ? 2 : 0);
        EXPECT_FLOAT_EQ(rig.scene.weather.rain_target, 0.5f);
        EXPECT_FLOAT_EQ(rig.scene.weather.fog_target, 0.25f);
    }
}

} // namespace
