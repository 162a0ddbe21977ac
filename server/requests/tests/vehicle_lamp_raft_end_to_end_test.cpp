// The real server program with its default settings (batteries drain): an admin spawns the lamp raft
// on open water and saves 5 s and 15 s of game time after it is in the scene. Lamps on their gates
// are lit, the unwired one is dark, the damaged one flickers within its cycle, the swivel lamp stands
// at its end, the colour lamp is lit, the panel's dial and digit read the microcontroller's channels
// and the battery drains. Beside the raft a press on the panel's flip switch quarter comes back as
// event 24 and reaches the panel's output; a press on the dial's quarter, or from 50 m away, does not.
// A restart on that save keeps the switch on and the swivel lamp at its end.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace
{

constexpr std::chrono::milliseconds lamp_answer_limit{30000};
const vx_vec3d lamp_raft_at{312.0, 0.5, 40.0};
// The raft's parts by their place in its body's component list (64 deck blocks first).
constexpr int battery_index = 64;
constexpr int lamp_a_index = 66;
constexpr int lamp_b_index = 68;
constexpr int lamp_c_index = 69;
constexpr int swivel_index = 71;
constexpr int colour_index = 73;
constexpr int panel_index = 74;
const vx_vec3i panel_voxel{4, 1, 4};
// Lamp B at voxel (2, 1, 1): flicker phase 12, its counter restarts after 12 + 5 x 2 + 10.
constexpr int lamp_b_counter_limit = 32;
constexpr double swivel_end = 1.5707964;
// Points of the panel's quarters in component space: 3 the flip switch, 0 the dial.
const vx_vec3 switch_quarter{-0.06f, 0.0f, -0.06f};
const vx_vec3 dial_quarter{0.06f, 0.0f, 0.06f};

// The record `<c_N ...>` of a saved state's first body, up to its end; empty when absent.
std::string lamp_part(const std::string& state, int index)
{
    const std::string name = "c_" + std::to_string(index);
    std::size_t from = state.find("<" + name + " ");
    if (from == std::string::npos)
        from = state.find("<" + name + ">");
    if (from == std::string::npos)
        return {};
    const std::size_t end = state.find("</" + name + ">", from);
    const std::size_t closed = state.find("/>", from);
    const std::size_t open_end = state.find('>', from);
    if (closed != std::string::npos && closed < open_end)
        return state.substr(from, closed + 2 - from);
    return state.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The number in attribute `key` of the first element of `record` named `element` ("" the record's
// own); `fallback` when it is left out (at its default).
double lamp_value(const std::string& record, const std::string& element, const std::string& key,
                  double fallback)
{
    std::size_t from = 0;
    if (!element.empty())
    {
        from = record.find("<" + element + " ");
        if (from == std::string::npos)
            return fallback;
    }
    const std::size_t end = record.find('>', from);
    const std::string tag = record.substr(from, end - from);
    const std::size_t at = tag.find(" " + key + "=\"");
    return at == std::string::npos ? fallback : std::stod(tag.substr(at + key.size() + 3));
}

std::size_t lamp_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Whether the panel record's fourth instrument, the flip switch, is on.
bool switch_on(const std::string& panel)
{
    const std::size_t at = panel.find("<display_4 ");
    if (at == std::string::npos)
        return false;
    const std::string tag = panel.substr(at, panel.find('>', at) - at);
    return tag.find("val_bool=\"true\"") != std::string::npos;
}

std::size_t button_events(c_server_test_client& client)
{
    std::size_t n = 0;
    for (const auto& update : client.rings().server_updates)
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            n += event->type_id == c_server_to_client_event_use_vehicle_button::kind_id ? 1 : 0;
    return n;
}

class ServerLampRaft : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerLampRaft() : admin_vehicle_end_to_end_server(lamp_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_lamp_raft_");
        // Game time runs back to back; the saves wait for the server's own ticks.
        m_unpaced_ticks = true;
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        start();
        join(admin(), "Keeper");
    }

    void spawn_raft()
    {
        admin().queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation(lamp_raft_at);
                request->file_path = vx_string("data/debris/lamp_raft.xml");
                requests.push(std::move(request));
            });
        ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();
        m_spawn_tick = heard_tick(admin());
    }
    // Pumps until the server's ticks reach `ticks` past the spawn.
    bool pump_until_tick(std::uint32_t ticks)
    {
        return pump_all([&] { return heard_tick(admin()) >= m_spawn_tick + ticks; });
    }
    void press(const vx_vec3& point)
    {
        admin().queue_requests(
            [raft = spawned_id(0), point](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_use_vehicle_button>();
                request->vehicle_id = raft;
                request->voxel = panel_voxel;
                request->is_pressed = true;
                request->position = point;
                request->button_name = vx_string("Panel");
                requests.push(std::move(request));
            });
    }
    // Files below "working_server/" and "saves/" that hold a number that is not finite.
    std::string files_with_nan() const
    {
        std::string found;
        for (const char* folder : {"working_server", "saves"})
        {
            std::error_code ec;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder + folder, ec))
                if (entry.is_regular_file() && server_test::holds_nan(file_text(entry.path().string())))
                    found += entry.path().string() + "\n";
        }
        return found;
    }

    std::uint32_t m_spawn_tick = 0;
};

TEST_F(ServerLampRaft, LampsPanelAndPressesAsSavedAndAfterARestart)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0; })) << m_server->output();
    spawn_raft();

    ASSERT_TRUE(pump_until_tick(300)) << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::string first = state_file(spawned_id(0));
    ASSERT_TRUE(pump_until_tick(900)) << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    std::string second = state_file(spawned_id(0));
    // The counter runs in a short cycle: saves landing a whole number of cycles apart read the
    // same value, so a later save decides.
    if (lamp_value(lamp_part(first, lamp_b_index), "", "damage_counter", 0.0) ==
        lamp_value(lamp_part(second, lamp_b_index), "", "damage_counter", 0.0))
    {
        ASSERT_TRUE(pump_until_tick(907)) << m_server->output();
        ASSERT_TRUE(save_all()) << m_server->output();
        second = state_file(spawned_id(0));
    }

    EXPECT_NE(lamp_part(second, lamp_a_index).find("light_is_on=\"true\""), std::string::npos)
        << lamp_part(second, lamp_a_index);
    EXPECT_EQ(lamp_part(second, lamp_c_index).find("light_is_on=\"true\""), std::string::npos)
        << lamp_part(second, lamp_c_index);
    const double b_first = lamp_value(lamp_part(first, lamp_b_index), "", "damage_counter", 0.0);
    const double b_second = lamp_value(lamp_part(second, lamp_b_index), "", "damage_counter", 0.0);
    for (const double counter : {b_first, b_second})
    {
        EXPECT_GE(counter, 0.0);
        EXPECT_LE(counter, lamp_b_counter_limit);
    }
    EXPECT_NE(b_first, b_second);
    const double rotation = lamp_value(lamp_part(second, swivel_index), "", "light_rotation", 0.0);
    EXPECT_NEAR(rotation, swivel_end, 0.01) << lamp_part(second, swivel_index);
    EXPECT_NE(lamp_part(second, colour_index).find("light_is_on=\"true\""), std::string::npos)
        << lamp_part(second, colour_index);
    const std::string panel = lamp_part(second, panel_index);
    EXPECT_EQ(lamp_value(panel, "display_1", "val_float", 0.0), 0.75) << panel;
    EXPECT_EQ(lamp_value(panel, "display_2", "val_bits", 0.0), 102.0) << panel;
    const std::string battery_first = lamp_part(first, battery_index);
    const std::string battery_second = lamp_part(second, battery_index);
    const double charge_first = lamp_value(battery_first, "electric_a", "p_charge", -1.0);
    const double charge_second = lamp_value(battery_second, "electric_a", "p_charge", -1.0);
    EXPECT_LT(charge_second, charge_first) << battery_first << "\n" << battery_second;
    EXPECT_EQ(files_with_nan(), "");
    std::cout << "[ figures  ] lamp B counter " << b_first << " then " << b_second << " (at most "
              << lamp_b_counter_limit << "), swivel " << rotation << ", battery " << charge_first << " then "
              << charge_second << std::endl;

    // Beside the raft (its centre as saved, where it drifted): the switch's quarter is relayed, the
    // dial's is not.
    ASSERT_NE(second.find("<b_0>"), std::string::npos) << second;
    const vx_vec3d centre = server_test::saved_first_body_position(second);
    ASSERT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z)) << second;
    m_stand = centre + vx_vec3d(0.0, 1.0, 0.0);
    server_test::queue_teleport(admin(), *m_stand);
    pump_all_for(std::chrono::seconds(1));
    const std::size_t heard = button_events(admin());
    press(switch_quarter);
    ASSERT_TRUE(pump_all([&] { return button_events(admin()) > heard; })) << m_server->output();
    const std::string refusal = "Dropped vehicle button use of peer";
    const std::size_t refused = lamp_count(m_server->output(), refusal);
    press(dial_quarter);
    ASSERT_TRUE(pump_all([&] { return lamp_count(m_server->output(), refusal) > refused; }))
        << m_server->output();
    pump_all_for(std::chrono::milliseconds(500));
    EXPECT_EQ(button_events(admin()), heard + 1);
    ASSERT_TRUE(save_all());
    const std::string pressed = lamp_part(state_file(spawned_id(0)), panel_index);
    EXPECT_TRUE(switch_on(pressed)) << pressed;
    const double output_bools =
        server_test::attribute_after(pressed, pressed.find("<output_value>"), "value", "bools");
    ASSERT_TRUE(std::isfinite(output_bools)) << pressed;
    EXPECT_EQ(static_cast<std::uint32_t>(output_bools) & 8u, 8u) << pressed;

    // From 50 m away the same press is dropped: no event, the switch stays on.
    m_stand = centre + vx_vec3d(50.0, 1.0, 0.0);
    server_test::queue_teleport(admin(), *m_stand);
    pump_all_for(std::chrono::seconds(1));
    press(switch_quarter);
    pump_all_for(std::chrono::seconds(1));
    EXPECT_EQ(button_events(admin()), heard + 1);
    ASSERT_TRUE(save_all());
    const std::string kept = lamp_part(state_file(spawned_id(0)), panel_index);
    EXPECT_TRUE(switch_on(kept)) << kept;
    EXPECT_EQ(files_with_nan(), "");

    // After a restart on that save the switch is still on and the swivel lamp at its end.
    m_stand.reset();
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(admin(), spawned_id(0)); }))
        << m_server->output();
    m_spawn_tick = heard_tick(admin());
    ASSERT_TRUE(pump_until_tick(60));
    ASSERT_TRUE(save_all());
    const std::string restarted = state_file(spawned_id(0));
    const std::string panel_after = lamp_part(restarted, panel_index);
    EXPECT_TRUE(switch_on(panel_after)) << panel_after;
    EXPECT_NEAR(lamp_value(lamp_part(restarted, swivel_index), "", "light_rotation", 0.0), swivel_end, 0.01)
        << lamp_part(restarted, swivel_index);
}

} // namespace
