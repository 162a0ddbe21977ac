// The real server program with add-ons of the project's own that flood what they may: chat to the
// players at the add-on's whole allowance, debug.log, a ping-pong of server.command between 48
// add-ons, and a tick stalled by many endless add-ons when the stop signal comes. The players stay
// connected at the tick rate, the console gets one line naming the add-on, and the stop ends the
// program with status 0 within its grace.

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace
{

using std::chrono::milliseconds;
using limits_clock = std::chrono::steady_clock;

constexpr milliseconds limits_start_limit{30000};
constexpr milliseconds limits_answer_limit{15000};

// 64 announcements of 4,000 bytes a tick: the add-on's whole output of a tick (64 bytes a call and
// its texts), about 16 MB a second to each player without the players' budget.
constexpr const char* limits_flood_script = R"(
text = string.rep("w", 4000)
function onTick()
    for i = 1, 64 do server.announce("[Flood]", text) end
end
)";
// Bytes each announcement counts against a player's budget.
constexpr std::size_t limits_flood_call_bytes = 64 + 7 + 4000;

constexpr const char* limits_log_flood_script = R"(
line = string.rep("d", 4096)
function onTick()
    for i = 1, 100 do debug.log(line) end
end
)";

// The first add-on pings when a player joins; every add-on answers a command with another to all
// of them (48 + 48^2 + 48^3 calls before the nesting cap without a budget).
constexpr const char* limits_ping_first_script = R"(
function onPlayerJoin(steam_id, name, peer_id)
    if peer_id ~= 0 then server.command("ping") end
end
function onCustomCommand(full) server.command("ping") end
)";
constexpr const char* limits_ping_script = R"(
function onCustomCommand(full) server.command("ping") end
)";

constexpr const char* limits_spin_script = "function onTick() while true do end end";

class ServerAddonOutputLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_addon_limits_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
    }

    void TearDown() override
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(limits_start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary) << text;
    }

    // Writes the add-ons ("data/missions/<name>") and the configuration, starts the program and
    // waits for "Server created.".
    void start(const std::vector<std::pair<std::string, std::string>>& addons)
    {
        std::string paths;
        for (const auto& [name, script] : addons)
        {
            write("data/missions/" + name + "/playlist.xml", "<playlist name=\"" + name + "\"/>");
            write("data/missions/" + name + "/script.lua", script);
            paths += "<path path=\"data/missions/" + name + "\"/>";
        }
        const std::uint16_t port = m_ports.port();
        ASSERT_NE(port, 0);
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << port << "\" password=\"Harbour\" max_players=\"8\"><playlists>"
            << paths << "</playlists></server_data>";
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             limits_start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", limits_start_limit)) << m_server->output();
    }

    // Pumps every client (one left unread falls behind) for `span`, or until `done` holds.
    static bool pump_all(const std::vector<c_server_test_client*>& clients, milliseconds span,
                         const std::function<bool()>& done = {})
    {
        const auto end = limits_clock::now() + span;
        while (limits_clock::now() < end)
        {
            const std::uint32_t pause = c_server_test_client::pump_each(clients);
            if (done && done())
                return true;
            std::this_thread::sleep_for(milliseconds(pause));
        }
        return done ? done() : true;
    }

    bool join(c_server_test_client& client, const char* name,
              const std::vector<c_server_test_client*>& others)
    {
        client.join_when_admitted(true);
        if (!client.connect(m_port, name, "Harbour"))
            return false;
        std::vector<c_server_test_client*> all = others;
        all.push_back(&client);
        return pump_all(all, limits_answer_limit,
                        [&] { return client.admitted() && !client.rings().server_updates.empty(); });
    }

    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_test::server_process> m_server;
};

std::size_t limits_flood_lines(c_server_test_client& client)
{
    const std::vector<std::string> lines = server_test::chat_lines(client);
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("[Flood]: w"); }));
}

TEST_F(ServerAddonOutputLimits, AnnouncementsAtTheAllowanceKeepEveryPlayerConnectedAtItsRate)
{
    start({{"flood", limits_flood_script}});
    c_server_test_client first;
    c_server_test_client second;
    ASSERT_TRUE(join(first, "First", {})) << m_server->output();
    ASSERT_TRUE(join(second, "Second", {&first})) << m_server->output();

    // Four seconds of both players reading: each gets the updates at the tick rate (50 a second
    // leaves room for a loaded machine) and at most its burst and the rate of add-on output.
    const std::size_t updates_first = first.rings().server_updates.size();
    const std::size_t updates_second = second.rings().server_updates.size();
    const auto from = limits_clock::now();
    pump_all({&first, &second}, milliseconds(4000));
    const double seconds = std::chrono::duration<double>(limits_clock::now() - from).count();
    EXPECT_GE(first.rings().server_updates.size() - updates_first, static_cast<std::size_t>(50 * 4));
    EXPECT_GE(second.rings().server_updates.size() - updates_second, static_cast<std::size_t>(50 * 4));
    EXPECT_TRUE(first.admitted());
    EXPECT_TRUE(second.admitted());
    for (c_server_test_client* client : {&first, &second})
    {
        const std::size_t bytes = limits_flood_lines(*client) * limits_flood_call_bytes;
        // Since its join: its burst and the rate over the time it has been joined (the join itself
        // took well under the limit).
        EXPECT_LE(bytes, 256u * 1024u + static_cast<std::size_t>(64 * 1024 * (seconds + 8.0)));
        EXPECT_GE(bytes, 64u * 1024u);
    }

    // A late joiner is admitted and kept too.
    c_server_test_client late;
    ASSERT_TRUE(join(late, "Late", {&first, &second})) << m_server->output();
    const std::size_t updates_late = late.rings().server_updates.size();
    pump_all({&first, &second, &late}, milliseconds(2000));
    EXPECT_GE(late.rings().server_updates.size() - updates_late, static_cast<std::size_t>(50 * 2));
    EXPECT_TRUE(late.admitted());
    EXPECT_TRUE(first.admitted());

    const std::string output = m_server->output();
    EXPECT_NE(
        output.find("[WARNING] Add-on \"data/missions/flood\": output to players over 65536 bytes a second "
                    "each; "),
        std::string::npos)
        << output;
    EXPECT_EQ(output.find("disconnect"), std::string::npos) << output;
}

TEST_F(ServerAddonOutputLimits, ADebugLogFloodIsCutWithALineOfWhatWasDropped)
{
    start({{"logger", limits_log_flood_script}});
    ASSERT_TRUE(
        m_server->wait_for_output("[WARNING] Add-on \"data/missions/logger\": debug.log over 8192 bytes a "
                                  "second; ",
                                  limits_answer_limit))
        << m_server->output().substr(0, 2000);
    const auto count_lines = [&]
    {
        const std::string output = m_server->output();
        const std::string line = "\n" + std::string(4096, 'd') + "\n";
        std::size_t count = 0;
        for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++count;
        return count;
    };
    const std::size_t before = count_lines();
    const auto from = limits_clock::now();
    std::this_thread::sleep_for(milliseconds(3000));
    m_server->read_available();
    const double seconds = std::chrono::duration<double>(limits_clock::now() - from).count();
    // 8 KiB a second holds one line of 4,096 bytes and its newline (100 were asked for).
    EXPECT_LE(count_lines() - before, static_cast<std::size_t>(seconds + 2));
    const std::string output = m_server->output();
    EXPECT_NE(output.find("bytes dropped\n"), std::string::npos);
}

// Eight add-ons at their debug.log allowance and a console nobody reads: standard error fills its
// pipe within a second or two, and the tick goes on at its rate all the same.
TEST_F(ServerAddonOutputLimits, ADebugLogNobodyReadsHoldsNoTick)
{
    std::vector<std::pair<std::string, std::string>> addons;
    for (int i = 0; i < 8; ++i)
        addons.emplace_back("logger" + std::to_string(i), limits_log_flood_script);
    start(addons);
    c_server_test_client player;
    ASSERT_TRUE(join(player, "Player", {})) << m_server->output();
    // 64 KiB a second of lines: the pipe is full after the first seconds.
    pump_all({&player}, milliseconds(3000));
    const std::size_t updates = player.rings().server_updates.size();
    pump_all({&player}, milliseconds(3000));
    EXPECT_GE(player.rings().server_updates.size() - updates, static_cast<std::size_t>(50 * 3))
        << m_server->output().substr(0, 2000);
    EXPECT_TRUE(player.admitted());
}

TEST_F(ServerAddonOutputLimits, APingPongOfServerCommandsIsStoppedAsTheFirstAddonsLoop)
{
    std::vector<std::pair<std::string, std::string>> addons;
    addons.emplace_back("ping00", limits_ping_first_script);
    for (int i = 1; i < 48; ++i)
        addons.emplace_back((i < 10 ? "ping0" : "ping") + std::to_string(i), limits_ping_script);
    start(addons);
    c_server_test_client player;
    ASSERT_TRUE(join(player, "Player", {})) << m_server->output();
    // The chain the join started is stopped and charged to the add-on that started it.
    ASSERT_TRUE(pump_all({&player}, limits_answer_limit,
                         [&]
                         {
                             m_server->read_available();
                             return m_server->output().find(
                                        "max execution time exceeded (1000ms) (stopped)") !=
                                    std::string::npos;
                         }))
        << m_server->output();
    const std::string output = m_server->output();
    EXPECT_NE(output.find("[ERROR] Add-on \"data/missions/ping00\": "), std::string::npos) << output;
    EXPECT_EQ(output.find("[ERROR] Add-on \"data/missions/ping01\""), std::string::npos) << output;
    // The tick runs at its rate again.
    pump_all({&player}, milliseconds(500));
    const std::size_t updates = player.rings().server_updates.size();
    pump_all({&player}, milliseconds(3000));
    EXPECT_GE(player.rings().server_updates.size() - updates, static_cast<std::size_t>(50 * 3));
}

TEST_F(ServerAddonOutputLimits, SigtermEndsAServerStalledByItsAddonsWithStatusZero)
{
    // Thirty add-ons each stopped only at their limit: the first tick stalls for many seconds.
    std::vector<std::pair<std::string, std::string>> addons;
    for (int i = 0; i < 30; ++i)
        addons.emplace_back("spin" + std::to_string(i), limits_spin_script);
    start(addons);
    ASSERT_TRUE(m_server->wait_for_output("max execution time exceeded (1000ms)", limits_answer_limit))
        << m_server->output();
    const auto from = limits_clock::now();
    m_server->signal(SIGTERM);
    const int status = m_server->wait_exit(limits_start_limit);
    const auto took = std::chrono::duration_cast<milliseconds>(limits_clock::now() - from);
    EXPECT_EQ(status, 0) << m_server->output();
    EXPECT_LT(took.count(), 8000) << m_server->output();
    // The rest of the stall is longer than the grace: the watchdog ended it, with its line.
    const std::string output = m_server->output();
    EXPECT_NE(output.find("[ERROR] The server did not stop within 5 s of the stop signal; it ends now\n"),
              std::string::npos)
        << output;
    EXPECT_GE(took.count(), 4900);
    m_server.reset();
}

} // namespace
