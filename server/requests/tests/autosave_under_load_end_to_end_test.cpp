// The real server program saving itself while an admin's client keeps it busy: motor launches on
// the water, projectiles into the sea at the request budget, and the periodic save every few
// seconds ("autosave_iterations"). The client must keep receiving updates through every save, and
// the server's resident memory must not climb once the saves have started.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "server/session/testing/launch_field_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds autosave_answer_limit{30000};
// About two seconds between saves at 62.5 iterations a second (more under a sanitizer's load).
constexpr std::uint32_t autosave_every = 125;
constexpr int autosave_launches = 3;
constexpr std::uint32_t projectiles_per_message = 8;
constexpr std::chrono::milliseconds message_interval{16};
constexpr int autosave_saves = 6;
// The longest time without an update: well past a loaded machine's hiccups, well below the
// seconds a client cut off or a stalled tick would show.
constexpr std::chrono::seconds autosave_gap_limit{5};
// Growth of the server's resident memory from the second save to the last: a save that kept its
// snapshot (hundreds of kB each) or a backlog kept per peer would pass it.
constexpr double autosave_growth_limit_kb = 16.0 * 1024.0;

double resident_kb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr);
    }
    return 0.0;
}

class ServerAutosaveUnderLoad : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerAutosaveUnderLoad() : vehicle_end_to_end_server(autosave_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_autosave_");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\" autosave_iterations=\"" << autosave_every
            << "\"><admins><id value=\"" << static_cast<std::int64_t>(admin.player_id())
            << "\"/></admins></server_data>";
        // What the address sanitizer keeps of freed memory is no memory the server holds: kept
        // small for this server, its resident size shows what it holds.
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string saved = options != nullptr ? options : "";
        setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "quarantine_size_mb=1").c_str(), 1);
        start();
        if (options != nullptr)
            setenv("ASAN_OPTIONS", saved.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        if (HasFatalFailure())
            return;
        join(admin, "Keeper");
    }

    void spawn_launch(const vx_vec3d& at) { server_test::queue_motor_launch(admin, at); }
    // One request message's worth of kinetic rounds straight down into the sea.
    void fire(std::mt19937& random)
    {
        server_test::queue_kinetic_rounds(admin, random, projectiles_per_message);
    }
    // The write time of the saved scene, or none while there is no save.
    std::filesystem::file_time_type scene_written()
    {
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(m_folder + "saves/autosave_server/scene.xml", ec);
        return ec ? std::filesystem::file_time_type::min() : time;
    }

    c_server_test_client admin;
};

TEST_F(ServerAutosaveUnderLoad, UpdatesKeepComingThroughEverySaveAndMemoryStaysFlat)
{
    for (int i = 0; i < autosave_launches; ++i)
        spawn_launch({1600.0, 0.0, -300.0 - 50.0 * i});
    ASSERT_TRUE(all_added(admin, static_cast<std::size_t>(autosave_launches))) << m_server->output();

    std::mt19937 random(142);
    int saves_seen = 0;
    auto last_written = scene_written();
    auto last_update = std::chrono::steady_clock::now();
    auto next_fire = last_update;
    std::chrono::steady_clock::duration longest_gap{};
    double resident_at_second_save_kb = 0.0;
    double resident_at_last_save_kb = 0.0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (saves_seen < autosave_saves && std::chrono::steady_clock::now() < give_up)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next_fire)
        {
            fire(random);
            next_fire = std::max(next_fire + message_interval, now);
        }
        admin.pump();
        auto& held = admin.rings().server_updates;
        if (!held.empty())
        {
            while (!held.empty())
                (void)held.pop_front();
            last_update = now;
        }
        longest_gap = std::max(longest_gap, now - last_update);
        if (const auto written = scene_written(); written != last_written)
        {
            last_written = written;
            ++saves_seen;
            const double resident = resident_kb(m_server->pid());
            if (saves_seen == 2)
                resident_at_second_save_kb = resident;
            resident_at_last_save_kb = resident;
        }
        // Sleeps on the server's output until the client's next request or fire is due: reads the
        // output as it comes (its pipe never fills) without spinning a core.
        const auto fire_in =
            std::chrono::ceil<std::chrono::milliseconds>(next_fire - std::chrono::steady_clock::now());
        const std::chrono::milliseconds pause{
            std::min<std::int64_t>(admin.pump_pause_ms(), std::max<std::int64_t>(fire_in.count(), 0))};
        (void)m_server->wait_for_output("\x01", pause);
    }
    ASSERT_EQ(saves_seen, autosave_saves) << m_server->output();
    EXPECT_LT(longest_gap, autosave_gap_limit)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest_gap).count() << " ms\n"
        << m_server->output();
    EXPECT_LT(resident_at_last_save_kb - resident_at_second_save_kb, autosave_growth_limit_kb)
        << resident_at_second_save_kb << " kB at the second save, " << resident_at_last_save_kb
        << " kB at the last";
    EXPECT_EQ(m_server->output().find("Disconnected peer"), std::string::npos) << m_server->output();
}

// The admin's character goes far off and back, so that the launches stream out (their state files
// written on the state worker) and in again while the periodic saves go on: the tick never stops.
TEST_F(ServerAutosaveUnderLoad, UpdatesKeepComingWhileTheLaunchesStreamOutAndInThroughSaves)
{
    const vx_vec3d near{1600.0, 5.0, -350.0};
    const vx_vec3d far{-3500.0, 5.0, -350.0};
    for (int i = 0; i < autosave_launches; ++i)
        spawn_launch({1600.0, 0.0, -300.0 - 50.0 * i});
    ASSERT_TRUE(all_added(admin, static_cast<std::size_t>(autosave_launches))) << m_server->output();
    while (!admin.rings().server_updates.empty())
        (void)admin.rings().server_updates.pop_front();

    auto last_update = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest_gap{};
    // Pumps, reporting the character at `at`, until every launch was added (or removed) again.
    const auto stream = [&](const vx_vec3d& at, std::uint32_t kind)
    {
        int seen = 0;
        // The server moves the character there first: a claimed position may only walk.
        return server_test::stand_until(
            admin, at,
            [&]
            {
                const auto now = std::chrono::steady_clock::now();
                auto& held = admin.rings().server_updates;
                if (!held.empty())
                    last_update = now;
                while (!held.empty())
                {
                    const vx_owned_ptr<c_network_message_server_to_client_update> update = held.pop_front();
                    for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
                        seen += event->type_id == kind ? 1 : 0;
                }
                longest_gap = std::max(longest_gap, now - last_update);
                (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(0));
                return seen >= autosave_launches;
            },
            std::chrono::seconds(60));
    };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(stream(far, c_server_to_client_event_remove_vehicle::kind_id)) << m_server->output();
        ASSERT_TRUE(stream(near, c_server_to_client_event_add_vehicle::kind_id)) << m_server->output();
    }
    EXPECT_LT(longest_gap, autosave_gap_limit)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest_gap).count() << " ms\n"
        << m_server->output();
    EXPECT_FALSE(state_file(spawned_id(0)).empty());
}

} // namespace
