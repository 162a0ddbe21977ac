// What the world hands vehicle sensors: event 145 once per seen vehicle a tick to every joined
// peer however many radars see it, and the sonar noise and laser lists as the tick before left
// them, so that what a sensor finds does not depend on the order the vehicles tick in.
#include "net/messages/server_to_client_events.h"
#include "world/environment/c_world_layers.h"
#include "world/scene/scene_vehicle_peers.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<std::uint32_t> detected_ids(const fake_peer& peer)
{
    std::vector<std::uint32_t> ids;
    for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
        if (event->type_id == c_server_to_client_event_activate_radar_detector::kind_id)
            ids.push_back(
                static_cast<const c_server_to_client_event_activate_radar_detector&>(*event).vehicle_id);
    return ids;
}

TEST(SceneSensorLists, RadarDetectionsGoOutOncePerVehicleATick)
{
    fake_session session;
    fake_peer& host = session.add(0, "host");
    fake_peer& guest = session.add(1, "guest");
    fake_peer& waiting = session.add(2, "waiting");
    waiting.joined = false;
    vx_ring_array<std::uint32_t> detections;
    {
        scene_vehicle_peers peers(&session, true, &detections);
        // Three radars see vehicle 7, two see vehicle 9.
        for (std::uint32_t id : {7u, 9u, 7u, 7u, 9u})
            peers.push_radar_detection(id);
    }
    EXPECT_EQ(detected_ids(host), (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(detected_ids(guest), (std::vector<std::uint32_t>{7, 9}));
    EXPECT_TRUE(detected_ids(waiting).empty());
    // The next tick starts afresh.
    {
        scene_vehicle_peers peers(&session, true, &detections);
        peers.push_radar_detection(7);
    }
    EXPECT_EQ(detected_ids(host), (std::vector<std::uint32_t>{7, 9, 7}));
    // Without a session nothing goes out and nothing breaks.
    scene_vehicle_peers alone(nullptr, true, &detections);
    alone.push_radar_detection(7);
}

TEST(SceneSensorLists, SensorsReadTheListsOfTheTickBefore)
{
    c_world_layers layers;
    layers.tick_list.push_back({{1.0, -3.0, 2.0}, 235.0f});
    layers.laser_points.push_back({{4.0, 5.0, 6.0}, 3, true});
    layers.start_tick_lists();
    // This tick's lists start empty; what the last tick completed is kept for the sensors.
    EXPECT_EQ(layers.tick_list.size(), 0u);
    EXPECT_EQ(layers.laser_points.size(), 0u);
    ASSERT_EQ(layers.previous_tick_list.size(), 1u);
    EXPECT_EQ(layers.previous_tick_list.at(0).strength, 235.0f);
    ASSERT_EQ(layers.previous_laser_points.size(), 1u);
    EXPECT_EQ(layers.previous_laser_points.at(0).channel, 3);
    EXPECT_TRUE(layers.previous_laser_points.at(0).infrared);
    // A vehicle ticking now adds to the new list; the sensors still read the finished one.
    layers.tick_list.push_back({{0.0, 0.0, 0.0}, 1.0f});
    EXPECT_EQ(layers.previous_tick_list.size(), 1u);
    layers.start_tick_lists();
    ASSERT_EQ(layers.previous_tick_list.size(), 1u);
    EXPECT_EQ(layers.previous_tick_list.at(0).strength, 1.0f);
    EXPECT_EQ(layers.previous_laser_points.size(), 0u);
}

} // namespace
