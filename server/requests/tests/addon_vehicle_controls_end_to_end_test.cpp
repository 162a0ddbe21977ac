// The real server program with the add-on "helm_probe" (rom/data/missions/helm_probe, our own): it
// spawns a raft and a buoy, and once both have loaded sets the raft's tank, battery and keypad,
// presses its horn, drives its helm and ties a rope to the buoy. A joined admin's client hears the
// changes as events 24 to 28; a second add-on setting a tank by voxel 100,000 times a tick is held
// to its share and leaves the first one's press its way. "?save" writes the script's reads.

#include "engine/core/tests/file_text.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds probe_answer_limit{45000};
const vx_vec3d probe_stand{300.0, 1.0, 34.0};

// Sets the tank of the first vehicle it hears of loading, by voxel, 100,000 times every tick.
constexpr const char* flood_script = R"(
function onVehicleLoad(vehicle_id)
    if g_target == nil then g_target = vehicle_id end
end
function onTick()
    if g_target == nil then return end
    for i = 1, 100000 do server.setVehicleTank(g_target, 2, 2, 2, 1, 1) end
end
)";

template <typename Kind>
std::vector<const Kind*> heard(c_server_test_client& client)
{
    std::vector<const Kind*> found;
    for (const auto& update : client.rings().server_updates)
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            if (event->type_id == Kind::kind_id)
                found.push_back(static_cast<const Kind*>(event.get()));
    return found;
}

// The server tick of each update that carried an event of `Kind`, once per event.
template <typename Kind>
std::vector<std::uint32_t> heard_ticks(c_server_test_client& client)
{
    std::vector<std::uint32_t> ticks;
    for (const auto& update : client.rings().server_updates)
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            if (event->type_id == Kind::kind_id)
                ticks.push_back(static_cast<std::uint32_t>(update->tick));
    return ticks;
}

class ServerAddonVehicleControls : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerAddonVehicleControls() : vehicle_end_to_end_server(probe_answer_limit) {}

    void install(bool with_flood)
    {
        open_folder("mv_server_helm_probe_");
        const std::filesystem::path target = m_folder + "data/missions/helm_probe";
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/missions/helm_probe", target);
        std::ofstream config(m_folder + "server_config.xml", std::ios::binary);
        config << "<server_data port=\"" << m_port
               << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
               << static_cast<std::int64_t>(admin.player_id())
               << "\"/></admins><playlists><path path=\"data/missions/helm_probe\"/>";
        if (with_flood)
        {
            std::filesystem::create_directories(m_folder + "data/missions/flood");
            std::ofstream(m_folder + "data/missions/flood/playlist.xml") << "<playlist name=\"Flood\"/>";
            std::ofstream(m_folder + "data/missions/flood/script.lua") << flood_script;
            config << "<path path=\"data/missions/flood\"/>";
        }
        config << "</playlists></server_data>";
        config.close();
        start();
        ASSERT_NO_FATAL_FAILURE(join(admin, "Admin"));
    }

    // Pumps the admin, standing near the raft, until `done` holds.
    template <typename Done>
    bool pump_near_raft(Done&& done)
    {
        auto next_claim = std::chrono::steady_clock::now();
        return admin.pump_until(
            [&]
            {
                if (std::chrono::steady_clock::now() >= next_claim)
                {
                    server_test::queue_position_claim(admin, probe_stand);
                    next_claim += std::chrono::milliseconds(250);
                }
                m_server->read_available();
                return done();
            },
            m_answer_limit);
    }

    c_server_test_client admin;
};

TEST_F(ServerAddonVehicleControls, ScriptedChangesReachThePlayerAndTheSave)
{
    ASSERT_NO_FATAL_FAILURE(install(false));
    ASSERT_TRUE(pump_near_raft(
        [&] { return heard<c_server_to_client_event_set_vehicle_battery_level>(admin).size() >= 1; }))
        << test_output();
    ASSERT_TRUE(pump_server_ticks(admin, 12));
    // The horn, powered by the cell, is pressed and let go six ticks later.
    const auto presses = heard<c_server_to_client_event_use_vehicle_button>(admin);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_TRUE(presses[0]->flag_a);
    EXPECT_FALSE(presses[1]->flag_a);
    const std::vector<std::uint32_t> press_ticks = heard_ticks<c_server_to_client_event_use_vehicle_button>(admin);
    EXPECT_EQ(press_ticks[1] - press_ticks[0], 6u);
    for (const auto* press : presses)
    {
        EXPECT_EQ(press->peer_id, 65535);
        EXPECT_EQ(press->voxel.x, -3);
        EXPECT_EQ(press->voxel.z, 0);
    }
    const auto keypad = heard<c_server_to_client_event_set_vehicle_button_float_input>(admin);
    ASSERT_EQ(keypad.size(), 2u) << "a two-number keypad: channels 0 and 1";
    EXPECT_EQ(keypad[0]->value, 5.0f);
    EXPECT_EQ(keypad[0]->index, 0u);
    EXPECT_EQ(keypad[1]->value, 6.0f);
    EXPECT_EQ(keypad[1]->index, 1u);
    const auto tanks = heard<c_server_to_client_event_set_vehicle_tank_level>(admin);
    ASSERT_EQ(tanks.size(), 1u);
    EXPECT_FLOAT_EQ(tanks[0]->level, 5.0f);
    EXPECT_EQ(tanks[0]->index, 1u);
    const auto batteries = heard<c_server_to_client_event_set_vehicle_battery_level>(admin);
    ASSERT_EQ(batteries.size(), 1u);
    EXPECT_FLOAT_EQ(batteries[0]->level, 0.25f);

    ASSERT_TRUE(pump_server_ticks(admin, 90));
    ASSERT_TRUE(save(admin));
    const std::string data = file_text(m_folder + "saves/autosave_server/script_data/0.xml");
    EXPECT_NE(data.find("second"), std::string::npos) << data;
    EXPECT_EQ(data.find("nan"), std::string::npos);
    EXPECT_EQ(data.find("inf"), std::string::npos);
    const std::string scene = file_text(m_folder + "saves/autosave_server/scene.xml");
    EXPECT_NE(scene.find("rope_length=\"12\""), std::string::npos) << "the rope to the buoy is saved";
    std::ofstream("/tmp/h205b_data.xml") << data;
    std::ofstream("/tmp/h205b_scene.xml") << scene;
}

TEST_F(ServerAddonVehicleControls, AFloodingAddOnIsHeldToItsShare)
{
    ASSERT_NO_FATAL_FAILURE(install(true));
    ASSERT_TRUE(
        pump_near_raft([&] { return heard<c_server_to_client_event_use_vehicle_button>(admin).size() >= 1; }))
        << test_output();
    ASSERT_TRUE(pump_server_ticks(admin, 60));
    EXPECT_EQ(heard<c_server_to_client_event_set_vehicle_battery_level>(admin).size(), 1u)
        << "the first add-on's changes arrive beside the flood";
    // What one update carries of the flood: at most the add-on's quarter of the action list.
    std::size_t most = 0;
    for (const auto& update : admin.rings().server_updates)
    {
        std::size_t tanks = 0;
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            tanks += event->type_id == c_server_to_client_event_set_vehicle_tank_level::kind_id ? 1 : 0;
        most = std::max(most, tanks);
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 1024u + 1u);
    EXPECT_NE(test_output().find("\"data/missions/flood\""), std::string::npos) << test_output();
}

} // namespace
