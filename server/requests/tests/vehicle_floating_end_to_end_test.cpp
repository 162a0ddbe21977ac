// The real server program: an admin spawns the game's skiff, its open hull and its raft on the
// water beside the island; they float (the hull floods and goes under), the saves show them at
// rest with nothing that is not a number, and a restarted server brings them back where they were.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The sea moves under them: heights between two saves differ by the waves, not by a sinking.
constexpr double sea_swell = 0.6;
constexpr std::chrono::milliseconds floating_answer_limit{20000};

// What a saved state file tells of a vehicle: the height of its origin and its first body's first
// compartment fill (0 when the attribute is left out).
struct saved_vehicle
{
    double height = 0.0;
    double fill = 0.0;
};

saved_vehicle saved_vehicle_of(const std::string& text)
{
    saved_vehicle saved;
    const std::size_t state = text.find("<vehicle_state");
    saved.height = server_test::attribute_after(text, state, "transform", "31");
    const double fill = server_test::attribute_after(text, state, "b_0", "compartment_0");
    saved.fill = std::isnan(fill) ? 0.0 : fill;
    return saved;
}

// The vehicles the client was told are in the scene.
std::vector<std::uint32_t> added_vehicles(c_server_test_client& client)
{
    std::vector<std::uint32_t> added;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_add_vehicle::kind_id)
                added.push_back(static_cast<const c_server_to_client_event_add_vehicle&>(*event).vehicle_id);
        }
    }
    return added;
}

// The boats in spawn order.
constexpr std::size_t skiff = 0;
constexpr std::size_t raft = 1;
constexpr std::size_t hull = 2;

class ServerVehicleFloating : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // Its stretches are game time, waited for in the server's ticks.
    ServerVehicleFloating() : vehicle_end_to_end_server(floating_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_floating_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    // Placed at `at`, turned by `pitch` radians about x.
    static void spawn(c_server_test_client& client, const char* path, const vx_vec3d& at, double pitch = 0.0)
    {
        client.queue_requests(
            [path, at, pitch](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.at(1, 1) = std::cos(pitch);
                request->transform.at(2, 1) = std::sin(pitch);
                request->transform.at(1, 2) = -std::sin(pitch);
                request->transform.at(2, 2) = std::cos(pitch);
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    // Until the three boats were announced as in the scene, each once.
    bool wait_for_vehicles(c_server_test_client& client)
    {
        if (!all_added(client, 3))
            return false;
        const std::vector<std::uint32_t> added = added_vehicles(client);
        return std::ranges::all_of(m_spawned,
                                   [&](std::uint32_t id) { return std::ranges::count(added, id) == 1; });
    }

    [[nodiscard]] std::array<saved_vehicle, 3> saved_vehicles() const
    {
        return {saved_vehicle_of(state_file(spawned_id(skiff))),
                saved_vehicle_of(state_file(spawned_id(raft))),
                saved_vehicle_of(state_file(spawned_id(hull)))};
    }

    // Every text file of the save and the inflated vehicle files.
    void expect_no_nan_in_the_save()
    {
        const std::filesystem::path save = std::filesystem::path(m_folder) / "saves/autosave_server";
        std::uint32_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(save))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string name = entry.path().filename().string();
            std::string text;
            if (entry.path().extension() == ".xml")
            {
                text = file_text(entry.path().string());
            }
            else if (name.ends_with(".xml.bin"))
            {
                user_data_folder_override() = vx_string(m_folder.c_str());
                vx_fair_mutex lock;
                vx_string inflated;
                const std::string relative =
                    std::filesystem::relative(entry.path(), m_folder).replace_extension("").string();
                ASSERT_TRUE(read_user_file_compressed(lock, vx_string(relative.c_str()), inflated))
                    << relative;
                text = std::string(inflated.view());
            }
            else
            {
                continue;
            }
            ++files;
            EXPECT_FALSE(server_test::holds_nan(text)) << entry.path();
        }
        EXPECT_GE(files, 7u);
    }

    c_server_test_client admin;
};

TEST_F(ServerVehicleFloating, SpawnedBoatsFloatTheOpenHullSinksAndARestartKeepsThemSo)
{
    // On the open water east of the island (its ground reaches 180 m out), 20 m apart, near the
    // way each floats: the raft 0.32 m deep, the skiff 21 degrees bow up.
    spawn(admin, "data/debris/skiff.xml", {230.0, -0.225, 40.0}, -21.0 * std::numbers::pi / 180.0);
    spawn(admin, "data/debris/raft.xml", {250.0, -0.195, 40.0});
    spawn(admin, "data/debris/open_hull.xml", {270.0, 0.0, 40.0});
    ASSERT_TRUE(wait_for_vehicles(admin)) << m_server->output();

    // The boats settle on the waves while the open hull fills and goes under.
    ASSERT_TRUE(pump_server_ticks(admin, 3 * 60)) << m_server->output();
    (void)save_until(
        admin,
        [&]
        {
            const std::array<saved_vehicle, 3> now = saved_vehicles();
            return now[hull].fill > 0.99 && now[hull].height + 2.4 < 0.0 &&
                   std::fabs(now[skiff].height) < 1.0 && std::fabs(now[raft].height) < 1.0;
        },
        60, std::chrono::seconds(30));
    const std::array<saved_vehicle, 3> first = saved_vehicles();
    ASSERT_TRUE(pump_server_ticks(admin, 2 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::array<saved_vehicle, 3> second = saved_vehicles();

    for (const std::size_t boat : {skiff, raft})
    {
        const std::uint32_t id = spawned_id(boat);
        SCOPED_TRACE(id);
        const saved_vehicle& a = first[boat];
        const saved_vehicle& b = second[boat];
        // At the surface: their origins lie within a metre of it, riding the waves (a few tenths of
        // a metre beside the island) rather than resting.
        EXPECT_LT(std::fabs(b.height), 1.0) << state_file(id);
        EXPECT_NEAR(a.height, b.height, sea_swell) << state_file(id);
    }
    // The hull is full and its top (2.4 m above its origin) under the surface.
    EXPECT_GT(second[hull].fill, 0.99) << state_file(spawned_id(hull));
    EXPECT_LT(second[hull].height + 2.4, 0.0) << state_file(spawned_id(hull));
    expect_no_nan_in_the_save();

    // A restarted server brings them back there, and they stay.
    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(wait_for_vehicles(keeper)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::array<saved_vehicle, 3> restored = saved_vehicles();
    ASSERT_TRUE(pump_server_ticks(keeper, 3 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::array<saved_vehicle, 3> later = saved_vehicles();
    for (const std::size_t boat : {skiff, raft, hull})
    {
        const std::uint32_t id = spawned_id(boat);
        SCOPED_TRACE(id);
        EXPECT_NEAR(restored[boat].height, second[boat].height, sea_swell) << state_file(id);
        EXPECT_NEAR(later[boat].height, second[boat].height, sea_swell) << state_file(id);
    }
    EXPECT_GT(later[hull].fill, 0.99) << state_file(spawned_id(hull));
    expect_no_nan_in_the_save();
}

} // namespace
