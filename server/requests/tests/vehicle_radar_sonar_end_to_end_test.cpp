// The real server program: an admin spawns the radar mast with a block tower 500 m away, and two
// sonar buoys 100 m apart along the listening one's forward axis, the other pinging. Over 20 s the
// client hears event 145 for the tower in every 3 s, never for the mast and never twice in one
// tick; two saves 10 s apart show the sweep turning 0.05 a tick, the listening sonar hearing the
// pinging one straight ahead and the pinging one hearing nothing; after a restart the sweep goes
// on from the saved angle.

#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace
{

constexpr std::chrono::milliseconds radar_sonar_answer_limit{20000};
const vx_vec3d radar_mast_at{230.0, 0.0, 40.0};
const vx_vec3d radar_target_at{730.0, 0.0, 40.0};
const vx_vec3d sonar_listen_at{230.0, 0.0, -200.0};
// 100 m along the listening sonar's forward axis (+z).
const vx_vec3d sonar_ping_at{230.0, 0.0, -100.0};
constexpr std::uint32_t ticks_per_window = 180;

// The value of `key="..."` in the text after `at`, or NaN.
double radar_sonar_number(const std::string& text, const std::string& key, std::size_t at = 0)
{
    const std::string look = " " + key + "=\"";
    const std::size_t found = text.find(look, at);
    if (found == std::string::npos)
        return std::nan("");
    return std::stod(text.substr(found + look.size()));
}

// The child element `child` of a record (up to its end tag, or the rest).
std::string radar_sonar_child(const std::string& record, const char* child)
{
    const std::size_t at = record.find(std::string("<") + child + " ");
    const std::size_t bare = record.find(std::string("<") + child + ">");
    const std::size_t from = std::min(at, bare);
    if (from == std::string::npos)
        return {};
    const std::size_t end = record.find(std::string("</") + child + ">", from);
    return record.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Number channel n (from 1) of a composite child; 0 when left out.
double radar_sonar_channel(const std::string& record, const char* child, int n)
{
    char key[4];
    std::snprintf(key, sizeof key, "%02d", n);
    const double value = radar_sonar_number(radar_sonar_child(record, child), key);
    return std::isnan(value) ? 0.0 : value;
}

std::uint32_t radar_sonar_bools(const std::string& record, const char* child)
{
    const double value = radar_sonar_number(radar_sonar_child(record, child), "bools");
    return std::isnan(value) ? 0u : static_cast<std::uint32_t>(value);
}

class ServerRadarSonar : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerRadarSonar() : vehicle_end_to_end_server(radar_sonar_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_radar_sonar_");
        admin = std::make_unique<c_server_test_client>(m_folder + "a.key");
        write_config(admin->player_id());
        start();
        join(*admin, "Keeper");
    }
    void spawn(const char* file, const vx_vec3d& at)
    {
        admin->queue_requests(
            [file = std::string(file), at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(file.c_str());
                requests.push(std::move(request));
            });
    }
    // The radar detections heard so far, per server tick, for one vehicle id.
    std::map<std::uint32_t, std::uint32_t> detections_of(std::uint32_t id)
    {
        std::map<std::uint32_t, std::uint32_t> per_tick;
        for (const auto& update : admin->rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_activate_radar_detector::kind_id)
                    continue;
                const auto& seen =
                    static_cast<const c_server_to_client_event_activate_radar_detector&>(*event);
                if (seen.vehicle_id == id)
                    ++per_tick[static_cast<std::uint32_t>(update->tick)];
            }
        }
        return per_tick;
    }
    std::string record(std::size_t vehicle, const char* marker)
    {
        return server_test::component_record(state_file(spawned_id(vehicle)), marker);
    }

    std::unique_ptr<c_server_test_client> admin;
};

TEST_F(ServerRadarSonar, RadarSeesTheTowerAndTheSonarHearsThePing)
{
    spawn("data/debris/radar_mast.xml", radar_mast_at);
    spawn("data/debris/radar_target.xml", radar_target_at);
    spawn("data/debris/sonar_buoy_listen.xml", sonar_listen_at);
    spawn("data/debris/sonar_buoy_ping.xml", sonar_ping_at);
    ASSERT_TRUE(all_added(*admin, 4)) << m_server->output();
    const std::uint32_t mast = spawned_id(0);
    const std::uint32_t tower = spawned_id(1);
    const std::uint32_t first_tick = heard_tick(*admin);

    ASSERT_TRUE(save(*admin)) << m_server->output();
    const double first_angle = radar_sonar_number(record(0, "m_sweep_angle"), "m_sweep_angle");
    const double first_saved = saved_tick();
    ASSERT_TRUE(pump_server_ticks(*admin, ticks_in(std::chrono::seconds(10))));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    const double second_saved = saved_tick();
    const std::string radar = record(0, "m_sweep_angle");
    const double second_angle = radar_sonar_number(radar, "m_sweep_angle");
    RecordProperty("sweep_growth", std::to_string(second_angle - first_angle));
    RecordProperty("saved_ticks_apart", std::to_string(second_saved - first_saved));
    // The server runs its ticks back to back: the saves come at least 10 s of game time apart,
    // and the sweep turned 0.05 in each tick between them (30 in 10 s).
    EXPECT_GE(second_saved - first_saved, 600.0);
    EXPECT_NEAR(second_angle - first_angle, 0.05 * (second_saved - first_saved), 0.05) << radar;

    const std::string listening = record(2, "output_composite");
    ASSERT_FALSE(listening.empty()) << state_file(spawned_id(2));
    EXPECT_EQ(radar_sonar_bools(listening, "output_composite") & 1u, 1u) << listening;
    EXPECT_NEAR(radar_sonar_channel(listening, "output_composite", 1), 0.0, 0.01) << listening;
    EXPECT_NEAR(radar_sonar_channel(listening, "output_composite", 2), 0.0, 0.01) << listening;
    const std::string pinging = record(3, "input_on_off_2");
    ASSERT_FALSE(pinging.empty()) << state_file(spawned_id(3));
    EXPECT_EQ(radar_sonar_bools(pinging, "output_composite"), 0u) << pinging;

    ASSERT_TRUE(pump_server_ticks(*admin, ticks_in(std::chrono::seconds(10))));
    const std::uint32_t last_tick = heard_tick(*admin);
    ASSERT_GE(last_tick, first_tick + ticks_in(std::chrono::seconds(20)));
    const std::map<std::uint32_t, std::uint32_t> seen = detections_of(tower);
    EXPECT_TRUE(detections_of(mast).empty()) << "the mast's own radar never reports it";
    std::uint32_t most_in_a_tick = 0;
    for (const auto& [tick, count] : seen)
        most_in_a_tick = std::max(most_in_a_tick, count);
    EXPECT_EQ(most_in_a_tick, 1u);
    for (std::uint32_t from = first_tick; from + ticks_per_window <= last_tick; from += ticks_per_window)
    {
        const auto in_window = seen.lower_bound(from);
        EXPECT_TRUE(in_window != seen.end() && in_window->first < from + ticks_per_window)
            << "no detection of the tower in ticks " << from << " to " << from + ticks_per_window;
    }
    RecordProperty("tower_detections", std::to_string(seen.size()));
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_FALSE(server_test::holds_nan(state_file(spawned_id(v)))) << state_file(spawned_id(v));

    // After a restart on that save the sweep goes on from the saved angle.
    admin.reset();
    stop();
    // What the program left on disk when it stopped.
    const double stopped_at = radar_sonar_number(record(0, "m_sweep_angle"), "m_sweep_angle");
    EXPECT_GE(stopped_at, second_angle);
    admin = std::make_unique<c_server_test_client>(m_folder + "a.key");
    start();
    join(*admin, "Keeper");
    ASSERT_TRUE(all_added(*admin, 4)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(*admin, 30));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    const double restarted = radar_sonar_number(record(0, "m_sweep_angle"), "m_sweep_angle");
    EXPECT_GT(restarted, stopped_at);
    EXPECT_LT(restarted, stopped_at + 15.0);
    for (std::size_t v = 0; v < 4; ++v)
        EXPECT_FALSE(server_test::holds_nan(state_file(spawned_id(v)))) << state_file(spawned_id(v));
}

} // namespace
