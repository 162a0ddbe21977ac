// The sky's requests on the real server over the protocol: a plain player's are refused with one
// console line each and reach nobody; an admin's clock stepping, daylight hours, meteor shower and
// radiation clearing reach both clients and the server's own world, as its saves show.

#include "server/requests/tests/sky_end_to_end_server.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{

using server_test::received;
using server_test::saved_items;
using server_test::saved_meteors;
using server_test::sky_scene_file;

constexpr std::chrono::milliseconds sky_answer_limit{20000};

// One block of the join snapshot read back through its own serialiser.
template <typename Read>
bool read_block(const vx_array<std::uint8_t>& bytes, const Read& read)
{
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(bytes))
        return false;
    read(archive, archive.root());
    return true;
}

class ServerSkyRequests : public server_test::sky_end_to_end_server
{
protected:
    ServerSkyRequests() : sky_end_to_end_server(sky_answer_limit) {}

    void SetUp() override { open_sky_folder("mv_server_sky_requests_"); }

    double saved_minutes()
    {
        const std::string scene = saved_scene();
        return server_test::attribute_after(scene, 0, "game_data", "hour") * 60 +
               server_test::attribute_after(scene, 0, "game_data", "minute");
    }
};

TEST_F(ServerSkyRequests, APlainPlayersRequestsAreRefusedAndAnAdminsReachEveryone)
{
    start();
    c_server_test_client admin(m_admin_key);
    c_server_test_client plain;
    m_admin = &admin;
    m_plain = &plain;
    join(admin, "Keeper");
    join(plain, "Diver");
    ASSERT_TRUE(pump_all([&] { return admin.own_character() != 0 && plain.own_character() != 0; }));

    // The plain player (the creative menu locked to admins by default): one line each, nothing sent.
    send<c_client_to_server_request_set_time_of_day_stepping>(plain, [](auto& r) { r.stepping = false; });
    send<c_client_to_server_request_spawn_meteor>(plain, [](auto& r) { r.magnitude = 0.5f; });
    send<c_client_to_server_request_set_daylight_hours>(plain,
                                                        [](auto& r)
                                                        {
                                                            r.sunrise = 0.3f;
                                                            r.sunset = 0.7f;
                                                            r.value = 30;
                                                        });
    for (const char* request : {"request 48", "request 61", "request 73"})
    {
        const std::string line = std::string("Dropped ") + request + " of peer";
        EXPECT_TRUE(pump_all([&] { return count_of(m_server->output(), line) >= 1; })) << m_server->output();
    }
    pump_for(std::chrono::milliseconds(500));
    for (const char* request : {"request 48", "request 61", "request 73"})
        EXPECT_EQ(count_of(m_server->output(), std::string("Dropped ") + request + " of peer"), 1u)
            << request;
    for (c_server_test_client* client : {&admin, &plain})
    {
        EXPECT_TRUE(received<c_server_to_client_event_spawn_meteor>(*client).empty());
        EXPECT_TRUE(received<c_server_to_client_event_set_daylight_hours>(*client).empty());
    }

    // The admin stops the clock: both hear it and the server's clock stands.
    const std::size_t steppings = received<c_server_to_client_event_set_time_of_day_stepping>(plain).size();
    send<c_client_to_server_request_set_time_of_day_stepping>(admin, [](auto& r) { r.stepping = false; });
    ASSERT_TRUE(both_received<c_server_to_client_event_set_time_of_day_stepping>(steppings + 1));
    EXPECT_FALSE(received<c_server_to_client_event_set_time_of_day_stepping>(plain).back()->stepping);

    // Daylight hours: both hear the values and the next save holds them; a day of 0 minutes is
    // refused with one line.
    send<c_client_to_server_request_set_daylight_hours>(admin,
                                                        [](auto& r)
                                                        {
                                                            r.sunrise = 0.3f;
                                                            r.sunset = 0.7f;
                                                            r.value = 1;
                                                        });
    ASSERT_TRUE(both_received<c_server_to_client_event_set_daylight_hours>(1));
    const auto* daylight = received<c_server_to_client_event_set_daylight_hours>(plain).back();
    EXPECT_FLOAT_EQ(daylight->sunrise, 0.3f);
    EXPECT_FLOAT_EQ(daylight->sunset, 0.7f);
    EXPECT_EQ(daylight->day_night_length, 1u);
    EXPECT_EQ(saved_game_value("game_mode_settings", "day_night_length"), 1.0);
    EXPECT_NEAR(saved_game_value("game_mode_settings", "sunrise"), 0.3, 1e-6);
    send<c_client_to_server_request_set_daylight_hours>(admin,
                                                        [](auto& r)
                                                        {
                                                            r.sunrise = 0.3f;
                                                            r.sunset = 0.7f;
                                                            r.value = 0;
                                                        });
    EXPECT_TRUE(
        pump_all([&] { return count_of(m_server->output(), "Dropped daylight hours of peer") >= 1; }));

    // A day of one real minute: a game minute passes every 42 ms, so 1.5 s moves a stepping clock.
    const double stopped = saved_minutes();
    pump_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(saved_minutes(), stopped);
    send<c_client_to_server_request_set_time_of_day_stepping>(admin, [](auto& r) { r.stepping = true; });
    ASSERT_TRUE(both_received<c_server_to_client_event_set_time_of_day_stepping>(steppings + 2));
    pump_for(std::chrono::milliseconds(1500));
    EXPECT_NE(saved_minutes(), stopped);

    // A meteor shower of magnitude 0.5: a main meteor and 5 fragments to each client, the
    // fragments' sizes drawn for each.
    send<c_client_to_server_request_spawn_meteor>(admin,
                                                  [](auto& r)
                                                  {
                                                      r.position = {1000.0, 0.0, 1000.0};
                                                      r.magnitude = 0.5f;
                                                  });
    ASSERT_TRUE(both_received<c_server_to_client_event_spawn_meteor>(6));
    pump_for(std::chrono::milliseconds(200));
    const auto a = received<c_server_to_client_event_spawn_meteor>(admin);
    const auto b = received<c_server_to_client_event_spawn_meteor>(plain);
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    bool differ = false;
    for (std::size_t i = 1; i < a.size(); ++i)
        differ = differ || a[i]->size != b[i]->size;
    EXPECT_TRUE(differ);
    EXPECT_TRUE(save(admin));
    EXPECT_EQ(saved_meteors(file_text(m_folder + sky_scene_file)), 6u);

    // Radiation cleared: both hear it.
    send<c_client_to_server_request_clear_radiation>(admin, [](auto&) {});
    ASSERT_TRUE(both_received<c_server_to_client_event_clear_radiation>(1));
    EXPECT_TRUE(save(admin));
    const std::string scene = file_text(m_folder + sky_scene_file);
    EXPECT_EQ(count_of(scene, "nan"), 0u);
    EXPECT_EQ(count_of(scene, "inf\""), 0u);

    // A third player's join snapshot: its blocks read back whole, with the world's counts.
    c_server_test_client third(m_folder + "third.key");
    join(third, "Angler");
    ASSERT_TRUE(third.pump_until(
        [&] { return !received<c_server_to_client_event_load_env_state>(third).empty(); }, sky_answer_limit));
    const auto snapshot_entry =
        server_test::received_with_ticks<c_server_to_client_event_load_env_state>(third).front();
    const auto* snapshot = snapshot_entry.event;
    c_scene world{c_scene::without_workers};
    EXPECT_TRUE(
        read_block(snapshot->layers_state, [&](vx_archive& a, vx_xml_node* n) { world.layers.sync(a, n); }));
    EXPECT_TRUE(read_block(snapshot->volcanoes_state,
                           [&](vx_archive& a, vx_xml_node* n) { world.sync_volcano_list(a, n); }));
    EXPECT_TRUE(read_block(snapshot->scene_state,
                           [&](vx_archive& a, vx_xml_node* n) { world.minerals.serialise(a, n); }));
    EXPECT_TRUE(read_block(snapshot->birds_state,
                           [&](vx_archive& a, vx_xml_node* n) { world.wildlife.serialise(a, n); }));
    EXPECT_EQ(world.volcanoes.records.size(), saved_items(scene, "volcanos", "volcano"));
    EXPECT_GT(world.volcanoes.records.size(), 0u);
    EXPECT_EQ(world.minerals.rocks.size(), saved_items(scene, "minerals", "r"));
    EXPECT_GT(world.minerals.rocks.size(), 0u);
    // The shower's first fragments land some 1,000 ticks after it falls: a slow join may see fewer
    // than six, never fewer than the impacts heard before the snapshot's tick (a landing in the
    // snapshot's own tick comes after it).
    ASSERT_TRUE(pump_all([&] { return heard_tick(admin) >= snapshot_entry.tick; }));
    std::size_t landed = 0;
    for (const auto& impact : server_test::received_with_ticks<c_server_to_client_event_meteor_impact>(admin))
        landed += impact.tick < snapshot_entry.tick ? 1 : 0;
    EXPECT_EQ(world.layers.meteors.size(), 6u - landed);
}

} // namespace
