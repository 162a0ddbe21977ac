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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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

// The value of script variable `name` in the first table `table` at or after `from` (the top level
// when `table` is empty), among that table's own variables; empty when there is none.
std::string script_value(const std::string& text, std::size_t from, const std::string& table,
                         const std::string& name)
{
    const std::size_t at =
        table.empty() ? text.find("<var>", from) : text.find("<t name=\"" + table + "\">", from);
    if (at == std::string::npos)
        return {};
    const std::size_t end = text.find("</var>", at);
    const std::string key = " name=\"" + name + "\" value=\"";
    const std::size_t found = text.find(key, at);
    if (found == std::string::npos || found > end)
        return {};
    const std::size_t first = found + key.size();
    return text.substr(first, text.find('"', first) - first);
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
    const std::vector<std::uint32_t> press_ticks =
        heard_ticks<c_server_to_client_event_use_vehicle_button>(admin);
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
    const std::string saved = m_folder + "saves/autosave_server/";
    const std::string data = file_text(saved + "script_data/0.xml");
    EXPECT_FALSE(server_test::holds_nan(data));

    // The script's second reads, 60 ticks after the changes.
    const std::size_t second = data.find("<t name=\"second\">");
    ASSERT_NE(second, std::string::npos) << data;
    EXPECT_EQ(script_value(data, second, "fuel", "value"), "50.0");
    EXPECT_EQ(script_value(data, data.find("<t name=\"fuel\">", second), "values", "1"), "50.0");
    const std::string charge = script_value(data, second, "cell", "charge");
    ASSERT_FALSE(charge.empty()) << data;
    EXPECT_NEAR(std::stod(charge), 0.25, 0.01);
    EXPECT_EQ(script_value(data, second, "code", "value"), "5.0");
    EXPECT_EQ(script_value(data, second, "code", "value2"), "6.0");
    EXPECT_EQ(script_value(data, second, "horn", "on"), "false");
    const std::string raft = script_value(data, 0, "", "raft");
    const std::string buoy = script_value(data, 0, "", "buoy");
    ASSERT_FALSE(raft.empty() || buoy.empty()) << data;

    // The raft's saved state: its components in the order of vehicle_1.xml, after the 64 deck
    // blocks (the seat 64, the tank 69, the battery 70).
    const std::string state = file_text(saved + "vehicles/" + raft + "_state.xml");
    EXPECT_FALSE(server_test::holds_nan(state));
    const std::size_t fuel = state.find("<c_69 ");
    ASSERT_NE(fuel, std::string::npos) << state;
    EXPECT_EQ(server_test::attribute_after(state, fuel, "contained_volume", "vol_1"), 5.0) << "diesel";
    EXPECT_EQ(server_test::attribute_after(state, fuel, "contained_volume", "vol_total"), 5.0);
    EXPECT_NEAR(server_test::attribute_after(state, state.find("<c_70>"), "electric_a", "p_charge"), 0.25,
                0.01);
    const double axes[] = {-1.0, 1.0, 0.0, 0.5};
    for (int axis = 0; axis < 4; ++axis)
    {
        // A zero input is left out of the save.
        const double stored =
            server_test::attribute_after(state, 0, "c_64", "axis_input_" + std::to_string(axis));
        EXPECT_EQ(std::isnan(stored) ? 0.0 : stored, axes[axis]) << "axis " << axis + 1;
    }

    // The rope from the raft's bow to the buoy's ring.
    const std::string scene = file_text(saved + "scene.xml");
    EXPECT_FALSE(server_test::holds_nan(scene));
    const std::size_t ropes = scene.find("<active_ropes>");
    ASSERT_NE(ropes, std::string::npos);
    EXPECT_EQ(server_test::attribute_after(scene, ropes, "r", "rope_length"), 12.0);
    const double ends[] = {server_test::attribute_after(scene, ropes, "anchor_a", "vehicle_id"),
                           server_test::attribute_after(scene, ropes, "anchor_b", "vehicle_id")};
    EXPECT_EQ(std::min(ends[0], ends[1]), std::min(std::stod(raft), std::stod(buoy)));
    EXPECT_EQ(std::max(ends[0], ends[1]), std::max(std::stod(raft), std::stod(buoy)));
}

TEST_F(ServerAddonVehicleControls, AFloodingAddOnIsHeldToItsShare)
{
    ASSERT_NO_FATAL_FAILURE(install(true));
    ASSERT_TRUE(
        pump_near_raft([&] { return heard<c_server_to_client_event_use_vehicle_button>(admin).size() >= 1; }))
        << test_output();
    // The server keeps its pace beside the flood: server ticks heard over two wall seconds.
    const std::uint32_t first_tick = heard_tick(admin);
    const auto from = std::chrono::steady_clock::now();
    const auto until = from + std::chrono::seconds(2);
    ASSERT_TRUE(pump_near_raft([&] { return std::chrono::steady_clock::now() >= until; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double rate = (heard_tick(admin) - first_tick) / seconds;
    std::cout << "[ measure  ] server ticks a second beside the flood: " << rate << "\n";
    RecordProperty("ticks_per_second_beside_the_flood", std::to_string(rate));
    // The game's pace is the release build's (as the dedicated server runs); the sanitized build
    // spends several times longer on each script call. The pace is a figure of a quiet machine:
    // checked when MV_PACE_CHECKS is set, printed otherwise (other suites load a shared machine).
    if (server_binary() == server_test::release_server_binary() && std::getenv("MV_PACE_CHECKS") != nullptr)
        EXPECT_GE(rate, 59.0);
    EXPECT_EQ(heard<c_server_to_client_event_set_vehicle_battery_level>(admin).size(), 1u)
        << "the first add-on's changes arrive beside the flood";
    EXPECT_EQ(heard<c_server_to_client_event_use_vehicle_button>(admin).size(), 2u)
        << "the horn's press and release";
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
