// What the real server's console says of players, read as an admin reads it: one line when a
// player joins and one when it leaves, the reason of a refused join, and the port of "+port".

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "server/app/tests/server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Start-up and a handshake under the sanitizers, on a loaded machine, take well under these.
constexpr std::chrono::milliseconds console_start_limit{20000};
constexpr std::chrono::milliseconds console_answer_limit{10000};

std::size_t console_occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class ServerConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_console_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        ASSERT_NE(m_ports.port(), 0);
    }
    void TearDown() override
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(console_start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    // The configuration names `config_port`; the arguments follow the folder and the address.
    void start(std::uint16_t config_port, const std::vector<std::string>& more = {})
    {
        std::ofstream(config_path(), std::ios::binary)
            << "<server_data port=\"" << config_port << "\" password=\"Harbour\" max_players=\"4\"/>";
        std::vector<std::string> arguments{"+server_dir", m_folder, "+bind_ip", "127.0.0.1"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY, arguments, MV_SOURCE_FOLDER,
                                             console_start_limit);
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", console_start_limit))
            << m_server->output();
    }
    // Connects and pumps until the client is refused or holds its first update.
    static void connect(c_server_test_client& client, std::uint16_t port, const char* name,
                        const char* password)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(port, name, password));
        ASSERT_TRUE(client.pump_until(
            [&] { return client.refusal().has_value() || !client.rings().server_updates.empty(); },
            console_answer_limit));
    }
    [[nodiscard]] std::string config_path() const { return m_folder + "server_config.xml"; }
    // The join line up to the client's port.
    static std::string join_line(const char* name, c_server_test_client& client)
    {
        return "Player \"" + std::string(name) + "\" joined as peer " +
               std::to_string(client.session().local_peer_id()) + " from 127.0.0.1:";
    }

    std::string m_folder;
    server_test::port_lease m_ports;
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerConsole, AJoinAndALeaveEachPrintOneLineAndARefusalItsReason)
{
    ASSERT_NO_FATAL_FAILURE(start(m_ports.port()));
    const std::uint16_t port = m_ports.port();

    // A control character in the name never reaches the console.
    auto diver = std::make_unique<c_server_test_client>();
    ASSERT_NO_FATAL_FAILURE(connect(*diver, port, "Di\x1bver", "Harbour"));
    ASSERT_TRUE(diver->admitted());
    const std::string joined = join_line("Diver", *diver);
    const std::uint16_t diver_peer = diver->session().local_peer_id();
    ASSERT_TRUE(m_server->wait_for_output(joined, console_answer_limit)) << m_server->output();

    c_server_test_client mistyped;
    ASSERT_NO_FATAL_FAILURE(connect(mistyped, port, "Mistyped", "harbour"));
    ASSERT_TRUE(mistyped.refusal().has_value());
    ASSERT_TRUE(m_server->wait_for_output("Player \"Mistyped\" refused as peer ", console_answer_limit))
        << m_server->output();

    // An orderly leave; a second player's join afterwards shows the console has moved on.
    diver.reset();
    const std::string left = "Player \"Diver\" left (peer " + std::to_string(diver_peer) + ")\n";
    ASSERT_TRUE(m_server->wait_for_output(left, console_answer_limit)) << m_server->output();
    c_server_test_client keeper;
    ASSERT_NO_FATAL_FAILURE(connect(keeper, port, "Keeper", "Harbour"));
    ASSERT_TRUE(m_server->wait_for_output(join_line("Keeper", keeper), console_answer_limit))
        << m_server->output();

    const std::string& output = m_server->output();
    EXPECT_EQ(console_occurrences(output, joined), 1u) << output;
    EXPECT_EQ(console_occurrences(output, left), 1u) << output;
    EXPECT_EQ(console_occurrences(output, "Player \"Mistyped\""), 1u) << "a refused player never joins\n"
                                                                      << output;
    const std::size_t refused = output.find("Player \"Mistyped\" refused as peer ");
    const std::string refusal_line = output.substr(refused, output.find('\n', refused) - refused);
    EXPECT_TRUE(refusal_line.ends_with("): Invalid password")) << refusal_line;
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
}

TEST_F(ServerConsole, PortOptionServesThisRunAndLeavesTheConfigurationAsItWas)
{
    // The configuration names another leased pair; "+port" takes the one the players use.
    server_test::port_lease other;
    ASSERT_NE(other.port(), 0);
    const std::uint16_t port = m_ports.port();
    ASSERT_NO_FATAL_FAILURE(start(other.port(), {"+port", std::to_string(port)}));
    EXPECT_NE(m_server->output().find("Please forward ports: " + std::to_string(port) + ", " +
                                      std::to_string(port + 1) + "\n"),
              std::string::npos)
        << m_server->output();

    c_server_test_client diver;
    ASSERT_NO_FATAL_FAILURE(connect(diver, port, "Diver", "Harbour"));
    EXPECT_TRUE(diver.admitted());

    std::ifstream in(config_path(), std::ios::binary);
    const std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(config.find("port=\"" + std::to_string(other.port()) + "\""), std::string::npos) << config;
    EXPECT_EQ(config.find("port=\"" + std::to_string(port) + "\""), std::string::npos) << config;
}

} // namespace
