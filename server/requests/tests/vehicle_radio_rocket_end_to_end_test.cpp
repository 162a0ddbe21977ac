// The real server program with its default settings: an admin spawns the radio buoy pair 800 m
// apart on the open water of the island's tile and then the sounding rocket on the island's flat
// top. A save shows the receiver hearing the transmitter at the strength its ranges and batteries
// give and the transmitter's registry record kept awake; a save 2 s after the rocket is in the
// scene shows it lit, burning its one charge and climbing, and one after the burn shows the charge
// spent. Nothing saved is not a number.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

namespace
{

constexpr std::chrono::milliseconds radio_answer_limit{20000};

// The saved height of body `index`.
double saved_body_height(const std::string& state, int index)
{
    const std::size_t body = state.find("<b_" + std::to_string(index) + ">");
    return body == std::string::npos ? std::nan("") : server_test::attribute_after(state, body, "pos", "y");
}

class ServerRadioRocket : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerRadioRocket() : vehicle_end_to_end_server(radio_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_radio_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    void spawn(const char* file, const vx_vec3d& at)
    {
        // The queue runs the filler at the next pump: it keeps its own copies.
        admin.queue_requests(
            [path = std::string(file), at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(at);
                request->file_path = vx_string(path.c_str());
                requests.push(std::move(request));
            });
    }

    // Every saved file outside the vehicles' own folder, one after another.
    std::string world_files()
    {
        std::string all;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(m_folder + "saves/autosave_server"))
        {
            if (entry.is_regular_file() && entry.path().parent_path().filename() != "vehicles")
                all += file_text(entry.path().string());
        }
        return all;
    }

    c_server_test_client admin;
};

TEST_F(ServerRadioRocket, TheBuoysPairAndTheRocketBurnsItsChargeOnce)
{
    spawn("data/debris/radio_buoy_rx.xml", {230.0, 0.0, -360.0});
    spawn("data/debris/radio_buoy_tx.xml", {230.0, 0.0, 440.0});
    ASSERT_TRUE(all_added(admin, 2)) << m_server->output();
    pump_for(admin, std::chrono::seconds(3));
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string listener = state_file(spawned_id(0));
    const std::string sender = state_file(spawned_id(1));
    EXPECT_FALSE(server_test::holds_nan(listener)) << listener;
    EXPECT_FALSE(server_test::holds_nan(sender)) << sender;
    // 1 - 800 / (2000 x both power factors), the batteries nearly full.
    const double strength = server_test::attribute_after(listener, 0, "signal_strength", "value");
    EXPECT_GE(strength, 0.55) << listener;
    EXPECT_LE(strength, 0.63) << listener;
    const std::string world = world_files();
    EXPECT_NE(world.find("is_no_sleep=\"true\""), std::string::npos) << world;

    spawn("data/debris/sounding_rocket.xml", {-40.0, 2.0, 40.0});
    ASSERT_TRUE(all_added(admin, 3)) << m_server->output();
    pump_for(admin, std::chrono::seconds(2));
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string lit = state_file(spawned_id(2));
    EXPECT_FALSE(server_test::holds_nan(lit)) << lit;
    EXPECT_NE(lit.find("triggered=\"true\""), std::string::npos) << lit;
    EXPECT_GT(server_test::attribute_after(lit, 0, "r_island_0", "fuel_burned"), 0.0) << lit;
    EXPECT_GE(saved_body_height(lit, 0), 12.0) << lit;

    pump_for(admin, std::chrono::seconds(6));
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string spent = state_file(spawned_id(2));
    EXPECT_FALSE(server_test::holds_nan(spent)) << spent;
    const double capacity = server_test::attribute_after(spent, 0, "r_island_0", "fuel_capacity");
    EXPECT_GT(capacity, 0.0) << spent;
    EXPECT_EQ(server_test::attribute_after(spent, 0, "r_island_0", "fuel_burned"), capacity) << spent;
}

} // namespace
