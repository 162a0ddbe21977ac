// The real server program, with clients made of the project's own client code: admitted or
// refused with the right reason, and once joined one update per server tick.

#include "engine/platform/files.h"
#include "server/app/tests/server_process.h"
#include "server/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Start-up and a handshake under the sanitizers, on a loaded machine, take well under these.
constexpr std::chrono::milliseconds start_limit{20000};
constexpr std::chrono::milliseconds answer_limit{10000};

class ServerHandshake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_handshake_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        m_port = server_test::free_port_pair();
        ASSERT_NE(m_port, 0);
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\"/>";
        m_server = std::make_unique<server_test::server_process>(
            MV_SERVER_BINARY, std::vector<std::string>{"+server_dir", m_folder, "+bind_ip", "127.0.0.1"});
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
    }
    void TearDown() override
    {
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    std::string m_folder;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_test::server_process> m_server;
};

} // namespace

TEST_F(ServerHandshake, WrongPasswordIsRefusedAndTheRightOneJoinsWithOneUpdatePerTick)
{
    c_server_test_client mistyped;
    ASSERT_TRUE(mistyped.connect(m_port, "Mistyped", "harbour"));
    ASSERT_TRUE(mistyped.pump_until([&] { return mistyped.refusal().has_value(); }, answer_limit));
    EXPECT_EQ(mistyped.refusal(), 1);
    EXPECT_EQ(mistyped.refusal_text(), "Invalid password");
    EXPECT_FALSE(mistyped.admitted());

    c_server_test_client diver;
    diver.join_when_admitted(true);
    ASSERT_TRUE(diver.connect(m_port, "Diver", "Harbour"));
    ASSERT_TRUE(diver.pump_until([&] { return diver.admitted(); }, answer_limit));
    EXPECT_FALSE(diver.refusal().has_value());

    ASSERT_TRUE(diver.pump_until([&] { return diver.rings().server_updates.size() >= 10; }, answer_limit));
    const auto& updates = diver.rings().server_updates;
    for (std::uint32_t i = 1; i < updates.size(); ++i)
    {
        EXPECT_EQ(updates.at(i)->tick, updates.at(i - 1)->tick + 1) << "one update per tick, none lost";
    }
}
