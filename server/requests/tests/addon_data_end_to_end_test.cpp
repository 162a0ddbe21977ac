// The real server program with two add-ons of the project's own: one keeps a count in g_savedata
// and logs it, the other's g_savedata holds itself. The count is written with "?save", read back
// after a restart and after "?reload_scripts" (from the save it just wrote), and the self-holding
// table is refused on the console and in chat while the save completes.

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds data_start_limit{30000};
constexpr std::chrono::milliseconds data_answer_limit{15000};

constexpr const char* keeper_script = R"(
function onCreate(is_world_create)
    g_savedata.count = (g_savedata.count or 0) + 1
    debug.log("keeper count " .. tostring(g_savedata.count))
end
)";

constexpr const char* selfish_script = "function onCreate() g_savedata.me = g_savedata end";

constexpr const char* selfish_report = "data/missions/selfish: g_savedata not saved: table 'me' holds itself";

class ServerAddonData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_addon_data_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        write("data/missions/keeper/playlist.xml", "<playlist name=\"Keeper\"/>");
        write("data/missions/keeper/script.lua", keeper_script);
        write("data/missions/selfish/playlist.xml", "<playlist name=\"Selfish\"/>");
        write("data/missions/selfish/script.lua", selfish_script);
        m_port = m_ports.port();
        ASSERT_NE(m_port, 0);
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(first.player_id()) << "\"/><id value=\""
            << static_cast<std::int64_t>(second.player_id())
            << "\"/></admins><playlists><path path=\"data/missions/keeper\"/><path "
               "path=\"data/missions/selfish\"/></playlists></server_data>";
        start();
    }

    void TearDown() override
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(data_start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary) << text;
    }

    std::string read(const std::string& path) const
    {
        std::ifstream in(m_folder + path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void start()
    {
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             data_start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", data_start_limit)) << m_server->output();
    }

    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_port, name, "Harbour"));
        ASSERT_TRUE(
            client.pump_until([&] { return !client.rings().server_updates.empty(); }, data_answer_limit));
    }

    // Waits until the client has seen `count` chat lines equal to `line`.
    bool wait_for_chat_count(c_server_test_client& client, const std::string& line, std::size_t count)
    {
        return client.pump_until([&] { return server_test::chat_count(client, line) >= count; },
                                 data_answer_limit);
    }

    // Waits, pumping the client, until the keeper's data file of the save holds `part`.
    bool wait_for_data(c_server_test_client& client, const std::string& save, const std::string& part)
    {
        const std::string path = "saves/" + save + "/script_data/0.xml";
        return client.pump_until([&] { return read(path).find(part) != std::string::npos; },
                                 data_answer_limit);
    }

    c_server_test_client first;
    c_server_test_client second;
    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerAddonData, CountIsSavedReadBackAfterRestartAndReloadAndASelfHoldingTableIsRefused)
{
    ASSERT_TRUE(m_server->wait_for_output("keeper count 1\n", data_start_limit)) << m_server->output();
    join(first, "Keeper");
    first.say("?save");
    ASSERT_TRUE(wait_for_data(first, "autosave_server", "<v name=\"count\" value=\"1\"/>"))
        << read("saves/autosave_server/script_data/0.xml") << m_server->output();
    ASSERT_TRUE(wait_for_chat_count(first, selfish_report, 1))
        << testing::PrintToString(server_test::chat_lines(first));
    EXPECT_NE(
        m_server->output().find("\"data/missions/selfish\": g_savedata not saved: table 'me' holds itself"),
        std::string::npos)
        << m_server->output();
    // The log line goes to the server's output only.
    for (const std::string& line : server_test::chat_lines(first))
        EXPECT_EQ(line.find("keeper count"), std::string::npos) << line;

    // A restart reads the count back before onCreate.
    m_server->signal(SIGTERM);
    ASSERT_EQ(m_server->wait_exit(data_start_limit), 0) << m_server->output();
    start();
    ASSERT_TRUE(m_server->wait_for_output("keeper count 2.0\n", data_start_limit)) << m_server->output();
    join(second, "Keeper again");
    second.say("?save");
    ASSERT_TRUE(wait_for_data(second, "autosave_server", "<v name=\"count\" value=\"2.0\"/>"))
        << read("saves/autosave_server/script_data/0.xml");

    // "?save other" makes "other" the world's save. "?reload_scripts" saves the world there first
    // and reads back the save it just wrote ("other", count 2), never the configured one, where
    // the test puts 100; a plain "?save" then writes the configured save again.
    second.say("?save other");
    ASSERT_TRUE(wait_for_data(second, "other", "<v name=\"count\" value=\"2.0\"/>"));
    write("saves/autosave_server/script_data/0.xml",
          "<?xml version=\"1.0\"?><g_savedata><var><v name=\"count\" "
          "value=\"100\"/></var><table/></g_savedata>");
    second.say("?reload_scripts");
    ASSERT_TRUE(second.pump_until(
        [&] { return m_server->wait_for_output("keeper count 3.0\n", std::chrono::milliseconds(20)); },
        data_answer_limit))
        << m_server->output();
    EXPECT_EQ(m_server->output().find("keeper count 101"), std::string::npos);
    EXPECT_NE(read("saves/autosave_server/script_data/0.xml").find("value=\"100\""), std::string::npos)
        << "the save before the reload went to the world's save, \"other\"";
    second.say("?save");
    EXPECT_TRUE(wait_for_data(second, "autosave_server", "<v name=\"count\" value=\"3.0\"/>"))
        << read("saves/autosave_server/script_data/0.xml");
}

} // namespace
