// The real server program: an admin spawns the camera mast and, 40 m along its fixed camera's
// view, the wall. The save shows the range to the wall and the laser's hit on it, the pivoting
// camera's head at half a turn and the monitor's resolution; presses on the monitor from the deck
// become touch points, a press from 300 m away is refused with one console line, and after a
// restart the angles and the resolution are as saved.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace
{

constexpr std::chrono::milliseconds camera_mast_answer_limit{20000};
const vx_vec3d camera_mast_at{230.0, 0.0, 40.0};
// The fixed camera's eye: 3 blocks up and 2 along z, 0.1 m above its centre.
const vx_vec3d camera_mast_eye{230.0, 0.85, 40.5};
const vx_vec3i camera_mast_monitor{-1, 1, 0};
// The monitor's picture centre and right edge in its own space (3 x 2 blocks, border 0.02 m).
const vx_vec3 camera_mast_centre{0.25f, 0.1f, 0.125f};
const vx_vec3 camera_mast_right_edge{0.25f + 0.355f, 0.1f, 0.125f};

// The value of `key="..."` in the record after `at`, or NaN.
double camera_mast_number(const std::string& record, const std::string& key, std::size_t at = 0)
{
    const std::string look = " " + key + "=\"";
    const std::size_t found = record.find(look, at);
    if (found == std::string::npos)
        return std::nan("");
    return std::stod(record.substr(found + look.size()));
}

// A composite value's number channel n (from 1) inside the child element `child` of the record.
double camera_mast_channel(const std::string& record, const char* child, int n)
{
    const std::size_t at = record.find(std::string("<") + child);
    if (at == std::string::npos)
        return std::nan("");
    const std::size_t end = record.find(std::string("</") + child + ">", at);
    char key[4];
    std::snprintf(key, sizeof key, "%02d", n);
    const std::string part = record.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const double value = camera_mast_number(part, key);
    return std::isnan(value) ? 0.0 : value;
}

std::uint32_t camera_mast_bools(const std::string& record, const char* child)
{
    const std::size_t at = record.find(std::string("<") + child);
    const double value = at == std::string::npos ? std::nan("") : camera_mast_number(record, "bools", at);
    return std::isnan(value) ? 0u : static_cast<std::uint32_t>(value);
}

class ServerCameraMast : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCameraMast() : vehicle_end_to_end_server(camera_mast_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_camera_mast_");
        start_and_join();
    }
    void start_and_join()
    {
        admin = std::make_unique<c_server_test_client>(m_folder + "a.key");
        far = std::make_unique<c_server_test_client>(m_folder + "b.key");
        // Both are admins: each is put in place by a teleport.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin->player_id()) << "\"/><id value=\""
            << static_cast<std::int64_t>(far->player_id()) << "\"/></admins></server_data>";
        start();
        join(*admin, "Keeper");
        join(*far, "Faraway");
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
    static void teleport(c_server_test_client& client, const vx_vec3d& at)
    {
        client.queue_requests(
            [at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_teleport>();
                request->position = at;
                requests.push(std::move(request));
            });
    }
    void press(c_server_test_client& client, const vx_vec3& point)
    {
        client.queue_requests(
            [point, id = spawned_id(0)](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
                request->vehicle_id = id;
                request->body_index = 0;
                request->voxel = camera_mast_monitor;
                request->is_pressed = true;
                request->position = point;
                requests.push(std::move(request));
            });
    }
    // Both clients pumped for a stretch.
    void pump_both(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            (void)admin->pump_until([] { return false; }, std::chrono::milliseconds(20));
            (void)far->pump_until([] { return false; }, std::chrono::milliseconds(20));
        }
    }
    std::string record(const char* marker)
    {
        return server_test::component_record(state_file(spawned_id(0)), marker);
    }

    std::unique_ptr<c_server_test_client> admin;
    std::unique_ptr<c_server_test_client> far;
};

TEST_F(ServerCameraMast, CamerasRangeTurnAndTheMonitorTakesTouches)
{
    spawn("data/debris/camera_mast.xml", camera_mast_at);
    spawn("data/debris/camera_wall.xml", {camera_mast_eye.x, camera_mast_eye.y, camera_mast_eye.z + 40.0});
    ASSERT_TRUE(all_added(*admin, 2)) << m_server->output();
    pump_both(std::chrono::seconds(5));
    ASSERT_TRUE(save(*admin)) << m_server->output();

    const std::string state = state_file(spawned_id(0));
    EXPECT_FALSE(server_test::holds_nan(state)) << state;
    const std::string fixed = record("composite_out");
    const std::string pivot = record("rot_y_internal");
    const std::string monitor = record("<active");
    ASSERT_FALSE(fixed.empty()) << state;
    ASSERT_FALSE(pivot.empty()) << state;
    ASSERT_FALSE(monitor.empty()) << state;
    const double near_face = camera_mast_eye.z + 40.0 - 0.125;
    const std::size_t dist_at = fixed.find("<dist");
    // The figures, in the test's XML report.
    RecordProperty("dist", std::to_string(camera_mast_number(fixed, "value", dist_at)));
    RecordProperty("hit", std::to_string(camera_mast_channel(fixed, "composite_out", 1)) + " " +
                              std::to_string(camera_mast_channel(fixed, "composite_out", 2)) + " " +
                              std::to_string(camera_mast_channel(fixed, "composite_out", 3)));
    RecordProperty("rot_y_internal", std::to_string(camera_mast_number(pivot, "rot_y_internal")));
    EXPECT_NEAR(camera_mast_number(fixed, "value", dist_at), near_face - camera_mast_eye.z, 0.3) << fixed;
    EXPECT_NEAR(camera_mast_channel(fixed, "composite_out", 1), camera_mast_eye.x, 0.2) << fixed;
    EXPECT_NEAR(camera_mast_channel(fixed, "composite_out", 2), camera_mast_eye.y, 0.2) << fixed;
    EXPECT_NEAR(camera_mast_channel(fixed, "composite_out", 3), near_face, 0.2) << fixed;
    EXPECT_NEAR(camera_mast_number(pivot, "rot_y_internal"), 3.14159, 0.001) << pivot;
    EXPECT_TRUE(std::isnan(camera_mast_number(pivot, "rot_x_internal"))) << "pitch 0 is left out" << pivot;
    EXPECT_EQ(camera_mast_channel(monitor, "composite", 1), 96.0) << monitor;
    EXPECT_EQ(camera_mast_channel(monitor, "composite", 2), 64.0) << monitor;

    // On the deck, a press at the picture's centre, then a second touch at its right edge.
    teleport(*admin, camera_mast_at + vx_vec3d(0.0, 1.0, -0.25));
    pump_both(std::chrono::seconds(1));
    press(*admin, camera_mast_centre);
    pump_both(std::chrono::seconds(1));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    std::string touched = record("<active");
    EXPECT_EQ(camera_mast_bools(touched, "composite") & 1u, 1u) << touched;
    EXPECT_EQ(camera_mast_channel(touched, "composite", 3), 48.0) << touched;
    EXPECT_EQ(camera_mast_channel(touched, "composite", 4), 32.0) << touched;
    press(*admin, camera_mast_right_edge);
    pump_both(std::chrono::seconds(1));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    touched = record("<active");
    EXPECT_EQ(camera_mast_bools(touched, "composite"), 3u) << touched;
    EXPECT_EQ(camera_mast_channel(touched, "composite", 5), 95.0) << touched;
    EXPECT_EQ(camera_mast_channel(touched, "composite", 6), 32.0) << touched;

    // 300 m away the same press is refused, with one line, and changes nothing.
    teleport(*far, camera_mast_at + vx_vec3d(300.0, 1.0, 0.0));
    pump_both(std::chrono::seconds(1));
    press(*far, {0.1f, 0.1f, 0.05f});
    pump_both(std::chrono::seconds(1));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    const std::string after = record("<active");
    EXPECT_EQ(camera_mast_channel(after, "composite", 3), 48.0) << after;
    EXPECT_EQ(camera_mast_channel(after, "composite", 5), 95.0) << after;
    const std::string output = m_server->output();
    const std::string refusal = "vehicle button use of peer";
    std::size_t lines = 0;
    for (std::size_t at = output.find(refusal); at != std::string::npos; at = output.find(refusal, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << output;
    EXPECT_NE(output.find("out of reach"), std::string::npos) << output;

    // After a restart the angles and the resolution are as saved.
    admin.reset();
    far.reset();
    stop();
    start_and_join();
    ASSERT_TRUE(all_added(*admin, 2)) << m_server->output();
    pump_both(std::chrono::milliseconds(500));
    ASSERT_TRUE(save(*admin)) << m_server->output();
    const std::string again = state_file(spawned_id(0));
    EXPECT_FALSE(server_test::holds_nan(again)) << again;
    EXPECT_NEAR(camera_mast_number(record("rot_y_internal"), "rot_y_internal"), 3.14159, 0.001);
    EXPECT_EQ(camera_mast_channel(record("<active"), "composite", 1), 96.0);
    EXPECT_EQ(camera_mast_channel(record("<active"), "composite", 2), 64.0);
}

} // namespace
