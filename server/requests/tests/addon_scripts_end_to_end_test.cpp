// The real server program with add-ons of the project's own in its folder: scripts run at the
// start, their errors reach the console and every player's chat, an endless loop is stopped while
// the server keeps ticking, "?reload_scripts" restarts them, and a path that leaves the data
// folders is refused.

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds addon_start_limit{30000};
constexpr std::chrono::milliseconds addon_answer_limit{15000};

// The scripts have no `error`: they report by calling globals that do not exist.
constexpr const char* hello_script = R"(
ticks = 0
function onCreate(is_world_create)
    if is_world_create then created_new() else reloaded() end
end
function onTick()
    ticks = ticks + 1
    if ticks == 120 then tick_120_reached() end
end
)";

constexpr const char* spin_script = "function onTick() while true do end end";

// The index of the first line at or after `from` that holds `part`; -1 when none.
int addon_line_index(const std::vector<std::string>& lines, const std::string& part, int from = 0)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
    {
        if (lines[static_cast<std::size_t>(i)].find(part) != std::string::npos)
            return i;
    }
    return -1;
}

class ServerAddonScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_addons_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        write("data/missions/hello/playlist.xml", "<playlist name=\"Hello\"/>");
        write("data/missions/hello/script.lua", hello_script);
        write("data/missions/spin/playlist.xml", "<playlist name=\"Spin\"/>");
        write("data/missions/spin/script.lua", spin_script);
        // A decoy beside the server folder that the escaping path would reach.
        write("data/escape/playlist.xml", "<playlist name=\"Escape\"/>");
        write("data/escape/script.lua", "function onCreate() escaped() end");
        m_port = m_ports.port();
        ASSERT_NE(m_port, 0);
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin.player_id())
            << "\"/></admins><playlists><path path=\"data/missions/hello\"/><path "
               "path=\"data/missions/spin\"/>"
               "<path path=\"data/missions/../escape\"/></playlists></server_data>";
        start();
    }

    void TearDown() override
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(addon_start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary) << text;
    }

    void start()
    {
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             addon_start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", addon_start_limit)) << m_server->output();
    }

    bool wait_for_chat(const std::string& part, int from, int& found)
    {
        const bool seen = admin.pump_until(
            [&]
            {
                found = addon_line_index(server_test::chat_lines(admin), part, from);
                return found >= 0;
            },
            addon_answer_limit);
        return seen;
    }

    c_server_test_client admin;
    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerAddonScripts, ScriptsRunReportToChatAreStoppedWhenEndlessAndReload)
{
    // Before anyone joins: onCreate(true), the endless onTick, and the refused path.
    ASSERT_TRUE(m_server->wait_for_output("(global 'created_new')", addon_start_limit)) << m_server->output();
    ASSERT_TRUE(m_server->wait_for_output("max execution time exceeded (1000ms)", addon_start_limit))
        << m_server->output();
    const std::string started = m_server->output();
    EXPECT_NE(started.find("\"data/missions/spin\""), std::string::npos) << started;
    EXPECT_NE(started.find("\"data/missions/../escape\" (kinds 4, 3, 1) refused"), std::string::npos)
        << started;
    EXPECT_EQ(started.find("escaped"), std::string::npos) << started;

    admin.join_when_admitted(true);
    ASSERT_TRUE(admin.connect(m_port, "Keeper", "Harbour"));
    ASSERT_TRUE(admin.pump_until([&] { return !admin.rings().server_updates.empty(); }, addon_answer_limit));
    admin.say("?reload_scripts");

    int reloaded = -1;
    ASSERT_TRUE(
        wait_for_chat("data/missions/hello: attempt to call a nil value (global 'reloaded')", 0, reloaded))
        << testing::PrintToString(server_test::chat_lines(admin)) << m_server->output();
    int hint = -1;
    ASSERT_TRUE(wait_for_chat("[Server]: If your game has recently updated", reloaded, hint));
    EXPECT_EQ(hint, reloaded + 1);
    int spun = -1;
    ASSERT_TRUE(wait_for_chat("data/missions/spin: ", 0, spun))
        << testing::PrintToString(server_test::chat_lines(admin));
    EXPECT_NE(server_test::chat_lines(admin)[static_cast<std::size_t>(spun)].find(
                  "max execution time exceeded (1000ms)"),
              std::string::npos);

    // The server keeps ticking once the loop is stopped: 300 more of its ticks come within 30 s (a
    // loop run again each tick would leave about one tick a second). Counted in the ticks the
    // server reports, so a loaded machine neither fails nor hides a stall.
    const auto heard_tick = [&]() -> std::uint64_t
    {
        const auto& updates = admin.rings().server_updates;
        return updates.empty() ? 0 : updates.at(updates.size() - 1)->tick;
    };
    const std::uint64_t before = heard_tick();
    EXPECT_TRUE(admin.pump_until([&] { return heard_tick() >= before + 300; }, std::chrono::seconds(30)))
        << "the server reached tick " << heard_tick() << " from " << before;

    int tick_120 = -1;
    ASSERT_TRUE(wait_for_chat("data/missions/hello: attempt to call a nil value (global 'tick_120_reached')",
                              reloaded, tick_120))
        << testing::PrintToString(server_test::chat_lines(admin));
    int second_hint = -1;
    ASSERT_TRUE(wait_for_chat("[Server]: If your game has recently updated", tick_120, second_hint));
    EXPECT_EQ(second_hint, tick_120 + 1);

    // A restart loads the world: onCreate(false).
    m_server->signal(SIGTERM);
    ASSERT_EQ(m_server->wait_exit(addon_start_limit), 0) << m_server->output();
    start();
    EXPECT_TRUE(m_server->wait_for_output("(global 'reloaded')", addon_start_limit)) << m_server->output();
}

} // namespace
