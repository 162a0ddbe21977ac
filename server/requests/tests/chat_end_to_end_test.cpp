// The real server program with two of the project's clients: chat relay and chat commands.

#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"
#include "net/messages/server_to_client_events.h"
#include "net/transport/auth_identity.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"
#include "server/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds start_limit{20000};
constexpr std::chrono::milliseconds answer_limit{10000};

bool has_line(c_server_test_client& client, const std::string& line)
{
    const std::vector<std::string> lines = server_test::chat_lines(client);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ServerChat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_chat_");
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        m_port = m_ports.port();
        ASSERT_NE(m_port, 0);
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin.player_id()) << "\"/></admins></server_data>";
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
        join(admin, "Keeper");
        join(diver, "Diver");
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

    // Stops the server and starts it again on the same folder and ports; `while_stopped` runs in
    // between.
    void restart(const std::function<void()>& while_stopped = {})
    {
        m_server->signal(SIGTERM);
        ASSERT_EQ(m_server->wait_exit(start_limit), 0) << m_server->output();
        if (while_stopped)
        {
            while_stopped();
        }
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             start_limit);
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", start_limit)) << m_server->output();
    }

    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_port, name, "Harbour"));
        ASSERT_TRUE(client.pump_until([&] { return !client.rings().server_updates.empty(); }, answer_limit));
    }
    // Pumps both clients until `done` holds.
    bool pump_both_until(const std::function<bool()>& done)
    {
        return admin.pump_until(
            [&]
            {
                diver.pump();
                return done();
            },
            answer_limit);
    }
    // Lets both clients take a few hundred milliseconds of updates.
    void settle()
    {
        (void)pump_both_until(
            [start = std::chrono::steady_clock::now()]
            { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
    }

    c_server_test_client admin;
    c_server_test_client diver;
    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerChat, LineReachesEveryPlayerOnceUnderTheSendersName)
{
    diver.say("ahoy");
    ASSERT_TRUE(
        pump_both_until([&] { return has_line(admin, "Diver: ahoy") && has_line(diver, "Diver: ahoy"); }));
    settle();
    for (c_server_test_client* client : {&admin, &diver})
    {
        const std::vector<std::string> lines = server_test::chat_lines(*client);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Diver: ahoy"), 1);
    }
}

TEST_F(ServerChat, AdminRightsCommandsAreAnnouncedToEveryone)
{
    const std::uint16_t diver_id = diver.session().local_peer_id();
    ASSERT_NE(diver_id, 0);
    const std::string id = std::to_string(diver_id);
    const std::pair<std::string, std::string> commands[] = {
        {"?add_auth " + id, "[Server]: Authed Diver"},
        {"?remove_auth " + id, "[Server]: De-Authed Diver"},
        {"?add_admin " + id, "[Server]: Admin Diver"},
        {"?remove_admin " + id, "[Server]: De-Admin Diver"},
    };
    for (const auto& [command, line] : commands)
    {
        // clang 14 does not let a lambda capture a structured binding.
        const std::string& notice = line;
        admin.say(command);
        EXPECT_TRUE(pump_both_until([&] { return has_line(admin, notice) && has_line(diver, notice); }))
            << command;
    }
}

TEST_F(ServerChat, PlainPlayerCannotKickNorForgeTheAdminsId)
{
    const std::uint16_t admin_id = admin.session().local_peer_id();
    diver.say("?kick " + std::to_string(admin_id));
    settle();
    diver.claim_peer_id(admin_id);
    diver.say("?kick " + std::to_string(diver.session().local_peer_id()));
    settle();
    EXPECT_TRUE(diver.admitted());
    for (const std::string& line : server_test::chat_lines(admin))
    {
        EXPECT_EQ(line.find("?kick"), std::string::npos) << "commands are never echoed: " << line;
        EXPECT_EQ(line.find("Kicked"), std::string::npos) << line;
    }
}

TEST_F(ServerChat, KickTellsTheKickedPlayerBeforeItsDisconnect)
{
    admin.say("?kick " + std::to_string(diver.session().local_peer_id()));
    ASSERT_TRUE(pump_both_until([&] { return has_line(diver, "[Server]: Kicked Diver"); }));
    EXPECT_TRUE(pump_both_until([&] { return diver.session().state() != e_session_state::active; }));
}

TEST_F(ServerChat, BanIsAnnouncedAndEndsTheConnection)
{
    admin.say("?ban " + std::to_string(diver.session().local_peer_id()));
    ASSERT_TRUE(pump_both_until([&] { return has_line(admin, "[Server]: [Server] Banned Diver"); }))
        << testing::PrintToString(server_test::chat_lines(admin)) << m_server->output();
    ASSERT_TRUE(pump_both_until([&] { return diver.session().state() != e_session_state::active; }));
    // The ban list in the file holds the id as the configuration writes 64-bit ids (signed).
    std::ifstream in(m_folder + "server_config.xml", std::ios::binary);
    const std::string config{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t blacklist = config.find("<blacklist>");
    ASSERT_NE(blacklist, std::string::npos) << config;
    const std::string entry =
        "<id value=\"" + std::to_string(static_cast<std::int64_t>(diver.player_id())) + "\"/>";
    EXPECT_NE(config.find(entry, blacklist), std::string::npos) << config;
}

TEST_F(ServerChat, BannedPlayerComingBackIsRefused)
{
    const std::string key_file = m_folder + "sailor.key";
    c_server_test_client sailor(key_file);
    join(sailor, "Sailor");
    admin.say("?ban " + std::to_string(sailor.session().local_peer_id()));
    ASSERT_TRUE(sailor.pump_until(
        [&]
        {
            admin.pump();
            diver.pump();
            return sailor.session().state() != e_session_state::active;
        },
        answer_limit))
        << m_server->output();

    c_server_test_client again(key_file);
    ASSERT_EQ(again.player_id(), sailor.player_id());
    again.join_when_admitted(true);
    ASSERT_TRUE(again.connect(m_port, "Sailor", "Harbour"));
    ASSERT_TRUE(again.pump_until([&] { return again.refusal().has_value(); }, answer_limit));
    EXPECT_EQ(again.refusal(), 6);
    EXPECT_FALSE(again.admitted());
}

TEST_F(ServerChat, AdminWhoseIdIsWrittenUnsignedAboveTwoTo63CanKick)
{
    // A key whose id has the top bit set: the ids that a signed reading used to saturate.
    const std::string key_file = m_folder + "captain.key";
    std::uint64_t captain_id = 0;
    for (int tries = 0; tries < 64 && captain_id >> 63 == 0; ++tries)
    {
        std::filesystem::remove(key_file);
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create(key_file.c_str()));
        captain_id = identity.id();
    }
    ASSERT_EQ(captain_id >> 63, 1u);
    ASSERT_NO_FATAL_FAILURE(restart(
        [&]
        {
            std::ofstream(m_folder + "server_config.xml", std::ios::binary)
                << "<server_data port=\"" << m_port
                << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\"" << captain_id
                << "\"/></admins></server_data>";
        }));

    c_server_test_client captain(key_file);
    ASSERT_EQ(captain.player_id(), captain_id);
    c_server_test_client deckhand;
    join(captain, "Captain");
    join(deckhand, "Deckhand");
    captain.say("?kick " + std::to_string(deckhand.session().local_peer_id()));
    EXPECT_TRUE(deckhand.pump_until(
        [&]
        {
            captain.pump();
            return has_line(deckhand, "[Server]: Kicked Deckhand");
        },
        answer_limit))
        << m_server->output();

    // The rewritten file holds the id as the configuration writes 64-bit ids (signed).
    std::ifstream in(m_folder + "server_config.xml", std::ios::binary);
    const std::string config{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(config.find("<id value=\"" + std::to_string(static_cast<std::int64_t>(captain_id)) + "\"/>"),
              std::string::npos)
        << config;
}

TEST_F(ServerChat, SaveCommandAnswersEveryoneAndCopiesTheWorldUnderItsName)
{
    admin.say("?save trip");
    ASSERT_TRUE(pump_both_until(
        [&]
        { return has_line(admin, "[Server]: Saving Game..") && has_line(diver, "[Server]: Saving Game.."); }))
        << testing::PrintToString(server_test::chat_lines(admin)) << m_server->output();
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/trip/scene.xml"));

    // A plain "?save" goes to the configured name: its folder, taken away meanwhile, is written
    // again.
    std::filesystem::remove_all(m_folder + "saves/autosave_server");
    admin.say("?save");
    ASSERT_TRUE(pump_both_until(
        [&]
        {
            const std::vector<std::string> lines = server_test::chat_lines(admin);
            return std::count(lines.begin(), lines.end(), "[Server]: Saving Game..") == 2;
        }))
        << testing::PrintToString(server_test::chat_lines(admin)) << m_server->output();
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/autosave_server/scene.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/autosave_server/tree_state.bin"));
}

TEST_F(ServerChat, SavedCharacterIsGivenBackAfterARestart)
{
    const std::string key_file = m_folder + "sailor.key";
    std::uint32_t character = 0;
    {
        c_server_test_client sailor(key_file);
        join(sailor, "Sailor");
        character = sailor.own_character();
        ASSERT_NE(character, 0U);
        admin.say("?save");
        const std::string scene = m_folder + "saves/autosave_server/scene.xml";
        ASSERT_TRUE(sailor.pump_until(
            [&]
            {
                admin.pump();
                diver.pump();
                return file_text(scene).find("\"Sailor\"") != std::string::npos;
            },
            answer_limit))
            << m_server->output();
    }
    ASSERT_NO_FATAL_FAILURE(restart());

    c_server_test_client again(key_file);
    join(again, "Sailor");
    EXPECT_EQ(again.own_character(), character) << m_server->output();
}

} // namespace
