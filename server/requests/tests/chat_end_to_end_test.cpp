// The real server program with two of the project's clients: chat relay and chat commands.

#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "net/transport/auth_identity.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"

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

// Bounds the start, the wait for the ready line and the exit after a stop signal.
constexpr std::chrono::milliseconds start_limit{20000};
// Bounds each single wait of the clients, not a whole test.
constexpr std::chrono::milliseconds answer_limit{10000};

// Looks for the whole line, not a part of it. Lines stay in the client's list, so one that has
// come before matches at once; waiting for a repeat needs a count.
bool has_line(c_server_test_client& client, const std::string& line)
{
    const std::vector<std::string> lines = server_test::chat_lines(client);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The server program on its own folder and leased ports, with one admin (the key in the folder's
// "admin.key").
class chat_server
{
public:
    // m_port is declared after ports and so is set from a lease that already exists.
    chat_server() : folder(new_folder()), m_port(ports.port()) {}
    // This body runs before the members are destroyed, so stop() has to come first for the program
    // to have ended when its folder goes. The error code keeps a failed removal from throwing out
    // of the destructor.
    ~chat_server()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    chat_server(const chat_server&) = delete;
    chat_server& operator=(const chat_server&) = delete;

    [[nodiscard]] std::string admin_key() const { return folder + "admin.key"; }
    [[nodiscard]] std::uint16_t port() const { return m_port; }

    // The admin's id comes from the same key file that the admin client is given, which is what
    // makes that client an admin. The stream is a temporary, so the file is closed and complete
    // when the statement ends. A failed ASSERT leaves just this function; callers must check for
    // it.
    void write_config()
    {
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create(admin_key().c_str()));
        std::ofstream(folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(identity.id()) << "\"/></admins></server_data>";
    }
    void start()
    {
        // new_folder() gives an empty string when no folder could be made.
        ASSERT_FALSE(folder.empty());
        ASSERT_NE(m_port, 0);
        process =
            server_test::start_server(ports, folder, MV_SERVER_BINARY,
                                      {"+server_dir", folder, "+bind_ip", "127.0.0.1"}, nullptr, start_limit);
        // start_server is handed the lease, so the number is read back from it before a client
        // connects to it.
        m_port = ports.port();
        ASSERT_TRUE(process->started());
        // Clients may connect only after this line; a started process alone does not mean that the
        // server is up.
        ASSERT_TRUE(process->wait_for_output("Server created.\n", start_limit)) << process->output();
    }
    // Stops the server with a stop signal; it is to end well.
    void stop()
    {
        // Null when start() never got as far as a process, or after an earlier stop.
        if (!process)
            return;
        process->signal(SIGTERM);
        const int status = process->wait_exit(start_limit);
        EXPECT_EQ(status, 0) << process->output();
        if (status != -1)
            process.reset();
    }

    const std::string folder;
    server_test::port_lease ports;
    std::unique_ptr<server_test::server_process> process;

private:
    static std::string new_folder()
    {
        // The slash lets paths be made by plain joining. An empty result stays empty, so that
        // start() can tell the failure and no path begins at the root.
        const std::string made = platform::make_temp_folder("mv_server_chat_");
        return made.empty() ? made : made + "/";
    }

    std::uint16_t m_port = 0;
};

// An admin ("Keeper") and a plain player ("Diver") joined to a server of the suite's.
class chat_players : public ::testing::Test
{
protected:
    // The server is held by reference and must outlive the players. In ServerChat this runs before
    // write_config(), in ServerChatShared after it; both use the same key file, so the id in the
    // configuration is the admin client's either way.
    explicit chat_players(chat_server& server)
        : m_server_side(server), m_folder(server.folder), admin(server.admin_key())
    {
    }

    void join_both()
    {
        join(admin, "Keeper");
        join(diver, "Diver");
    }
    void join(c_server_test_client& client, const char* name)
    {
        // Set before connecting, so that the client joins by itself once it is let in.
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_server_side.port(), name, "Harbour"));
        // Waits for the first server update, as a connection alone does not show that the join
        // went through.
        ASSERT_TRUE(client.pump_until([&] { return !client.rings().server_updates.empty(); }, answer_limit));
    }
    // The server's output so far.
    [[nodiscard]] std::string output() const
    {
        return m_server_side.process ? m_server_side.process->output() : std::string();
    }
    // Pumps both clients until `done` holds.
    bool pump_both_until(const std::function<bool()>& done)
    {
        // The diver is pumped inside the admin's condition, so each round serves both clients.
        // With the admin alone pumped, the diver's words would not be sent nor its lines received.
        return admin.pump_until(
            [&]
            {
                diver.pump();
                return done();
            },
            answer_limit);
    }
    // The diver says a marker and both clients wait for it: the server has then handled everything
    // the diver sent before it, and both have every line the server sent before it.
    void pass_marker(const std::string& text)
    {
        // The text must be new to the test, because has_line() would find an older marker at once
        // and the wait would prove nothing.
        diver.say(text);
        const std::string line = "Diver: " + text;
        EXPECT_TRUE(pump_both_until([&] { return has_line(admin, line) && has_line(diver, line); }))
            << "the marker " << text << " did not reach both players";
    }

    chat_server& m_server_side;
    const std::string m_folder;
    c_server_test_client admin;
    c_server_test_client diver;
};

// One server for the whole suite: its tests change nothing that outlives their own players (fresh
// keys each test), so they run in any order.
class ServerChatShared : public chat_players
{
public:
    // Runs once, before the first fixture of the suite is built, so the constructor below can take
    // *s_server. Failures in here do not return from this function; SetUp() looks at the process
    // instead.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<chat_server>();
        s_server->write_config();
        s_server->start();
    }
    static void TearDownTestSuite()
    {
        // The program is ended first; the reset then deletes its folder.
        if (s_server)
            s_server->stop();
        s_server.reset();
    }

protected:
    ServerChatShared() : chat_players(*s_server) {}

    void SetUp() override
    {
        // Makes each test fail at once, with a clear reason, when the shared server did not start.
        ASSERT_TRUE(m_server_side.process && m_server_side.process->started()) << "the suite's start failed";
        join_both();
    }

private:
    static std::unique_ptr<chat_server> s_server;
};

std::unique_ptr<chat_server> ServerChatShared::s_server;

// Made before the players, who read its folder.
struct own_chat_server
{
    chat_server m_own;
};

// A server of its own for each test: the tests that change the server's rights, bans or
// configuration, or restart it.
class ServerChat : private own_chat_server, public chat_players
{
protected:
    // own_chat_server is the first base, so m_own is complete when the players take it and is
    // destroyed after them.
    ServerChat() : chat_players(m_own) {}

    void SetUp() override
    {
        // An ASSERT inside write_config() or start() returns from that function alone; the wrapper
        // ends the set-up as well.
        ASSERT_NO_FATAL_FAILURE(m_own.write_config());
        ASSERT_NO_FATAL_FAILURE(m_own.start());
        join_both();
    }
    void TearDown() override { m_own.stop(); }

    // Stops the server and starts it again on the same folder and ports; `while_stopped` runs in
    // between.
    void restart(const std::function<void()>& while_stopped = {})
    {
        // The exit is asserted before `while_stopped` runs, so a file it writes cannot be
        // overwritten by the old process. Clients joined earlier are not joined again; a test
        // needs new ones after this.
        m_own.process->signal(SIGTERM);
        ASSERT_EQ(m_own.process->wait_exit(start_limit), 0) << m_own.process->output();
        if (while_stopped)
        {
            while_stopped();
        }
        ASSERT_NO_FATAL_FAILURE(m_own.start());
    }
};

TEST_F(ServerChatShared, LineReachesEveryPlayerOnceUnderTheSendersName)
{
    diver.say("ahoy");
    ASSERT_TRUE(
        pump_both_until([&] { return has_line(admin, "Diver: ahoy") && has_line(diver, "Diver: ahoy"); }));
    // A second copy of the line would have been sent before the marker, so the count of 1 below is
    // final.
    pass_marker("marker");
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
    // Each right is given before it is taken away. The four notices differ, so none can be matched
    // by an earlier one.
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

TEST_F(ServerChatShared, PlainPlayerCannotKickNorForgeTheAdminsId)
{
    const std::uint16_t admin_id = admin.session().local_peer_id();
    diver.say("?kick " + std::to_string(admin_id));
    // That nothing happened can be told only once the server has handled the kick, which the
    // marker's return shows.
    pass_marker("after the first kick");
    // The diver now gives the admin's id as its own and tries to kick itself. Were the claim
    // believed, the diver would be gone. The next marker must still come back as "Diver: ...", so
    // the name does not follow the claim either.
    diver.claim_peer_id(admin_id);
    diver.say("?kick " + std::to_string(diver.session().local_peer_id()));
    pass_marker("after the second kick");
    EXPECT_TRUE(diver.admitted());
    for (const std::string& line : server_test::chat_lines(admin))
    {
        EXPECT_EQ(line.find("?kick"), std::string::npos) << "commands are never echoed: " << line;
        EXPECT_EQ(line.find("Kicked"), std::string::npos) << line;
    }
}

TEST_F(ServerChatShared, KickTellsTheKickedPlayerBeforeItsDisconnect)
{
    admin.say("?kick " + std::to_string(diver.session().local_peer_id()));
    // The notice must reach the diver itself, and it is waited for before the end of the
    // connection is looked at.
    ASSERT_TRUE(pump_both_until([&] { return has_line(diver, "[Server]: Kicked Diver"); }));
    EXPECT_TRUE(pump_both_until([&] { return diver.session().state() != e_session_state::active; }));
}

TEST_F(ServerChat, BanIsAnnouncedAndEndsTheConnection)
{
    admin.say("?ban " + std::to_string(diver.session().local_peer_id()));
    ASSERT_TRUE(pump_both_until([&] { return has_line(admin, "[Server]: [Server] Banned Diver"); }))
        << testing::PrintToString(server_test::chat_lines(admin)) << output();
    // The file is read right after this, with no further wait, so the ban has to be on disk by the
    // time the connection ends.
    ASSERT_TRUE(pump_both_until([&] { return diver.session().state() != e_session_state::active; }));
    // The ban list in the file holds the id as the configuration writes 64-bit ids (signed).
    std::ifstream in(m_folder + "server_config.xml", std::ios::binary);
    const std::string config{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The admins are listed with the same kind of element, so the search for the id starts at the
    // blacklist and cannot match an admin's entry.
    const std::size_t blacklist = config.find("<blacklist>");
    ASSERT_NE(blacklist, std::string::npos) << config;
    // As a signed number, an id of 18446744073709551615 would be written as -1.
    const std::string entry =
        "<id value=\"" + std::to_string(static_cast<std::int64_t>(diver.player_id())) + "\"/>";
    EXPECT_NE(config.find(entry, blacklist), std::string::npos) << config;
}

TEST_F(ServerChat, BannedPlayerComingBackIsRefused)
{
    // A key file of its own lets the player return with the same id; a client with a fresh key
    // would be somebody else to the ban list.
    const std::string key_file = m_folder + "sailor.key";
    c_server_test_client sailor(key_file);
    join(sailor, "Sailor");
    admin.say("?ban " + std::to_string(sailor.session().local_peer_id()));
    // Three clients are in play, so the two that pump_both_until() would serve are pumped by hand
    // here.
    ASSERT_TRUE(sailor.pump_until(
        [&]
        {
            admin.pump();
            diver.pump();
            return sailor.session().state() != e_session_state::active;
        },
        answer_limit))
        << output();

    c_server_test_client again(key_file);
    // Without the same id, the refusal would say nothing about the ban.
    ASSERT_EQ(again.player_id(), sailor.player_id());
    again.join_when_admitted(true);
    ASSERT_TRUE(again.connect(m_server_side.port(), "Sailor", "Harbour"));
    // Waits for an explicit refusal, so a server that just stays silent fails the test.
    ASSERT_TRUE(again.pump_until([&] { return again.refusal().has_value(); }, answer_limit));
    EXPECT_EQ(again.refusal(), 6);
    EXPECT_FALSE(again.admitted());
}

TEST_F(ServerChat, AdminWhoseIdIsWrittenUnsignedAboveTwoTo63CanKick)
{
    // A key whose id has the top bit set: the ids that a signed reading used to saturate.
    const std::string key_file = m_folder + "captain.key";
    std::uint64_t captain_id = 0;
    // Makes new keys until one has bit 63 set. If each key has an even chance, all 64 tries fail
    // about once in 2^64 runs.
    for (int tries = 0; tries < 64 && captain_id >> 63 == 0; ++tries)
    {
        // The old file has to go, or load_or_create() would load the same key again and the id
        // would not change.
        std::filesystem::remove(key_file);
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create(key_file.c_str()));
        captain_id = identity.id();
    }
    ASSERT_EQ(captain_id >> 63, 1u);
    // The new configuration is written while no server runs. It names the captain as the one
    // admin, so "Keeper" has no rights after the restart.
    ASSERT_NO_FATAL_FAILURE(restart(
        [&]
        {
            // The id is written unsigned here. 9223372036854775808 (2^63) is one more than a
            // signed 64-bit number holds; a reading that saturates would give 9223372036854775807,
            // which is not the captain's id.
            std::ofstream(m_folder + "server_config.xml", std::ios::binary)
                << "<server_data port=\"" << m_server_side.port()
                << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\"" << captain_id
                << "\"/></admins></server_data>";
        }));

    c_server_test_client captain(key_file);
    ASSERT_EQ(captain.player_id(), captain_id);
    c_server_test_client deckhand;
    join(captain, "Captain");
    join(deckhand, "Deckhand");
    captain.say("?kick " + std::to_string(deckhand.session().local_peer_id()));
    // The captain is pumped too, as its command has to go out before the deckhand can hear of the
    // kick.
    EXPECT_TRUE(deckhand.pump_until(
        [&]
        {
            captain.pump();
            return has_line(deckhand, "[Server]: Kicked Deckhand");
        },
        answer_limit))
        << output();

    // The rewritten file holds the id as the configuration writes 64-bit ids (signed).
    std::ifstream in(m_folder + "server_config.xml", std::ios::binary);
    const std::string config{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The same 64 bits read as signed: 2^63 becomes -9223372036854775808.
    EXPECT_NE(config.find("<id value=\"" + std::to_string(static_cast<std::int64_t>(captain_id)) + "\"/>"),
              std::string::npos)
        << config;
}

TEST_F(ServerChatShared, SaveCommandAnswersEveryoneAndCopiesTheWorldUnderItsName)
{
    admin.say("?save trip");
    ASSERT_TRUE(pump_both_until(
        [&]
        { return has_line(admin, "[Server]: Saving Game..") && has_line(diver, "[Server]: Saving Game.."); }))
        << testing::PrintToString(server_test::chat_lines(admin)) << output();
    // Checked without a further wait, so the copy must be in place when the notice reaches the
    // players.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/trip/scene.xml"));

    // A plain "?save" goes to the configured name: its folder, taken away meanwhile, is written
    // again.
    std::filesystem::remove_all(m_folder + "saves/autosave_server");
    admin.say("?save");
    ASSERT_TRUE(pump_both_until(
        [&]
        {
            // The notice of the first save is still in the list and has the same text, so the
            // second is told by the count.
            const std::vector<std::string> lines = server_test::chat_lines(admin);
            return std::count(lines.begin(), lines.end(), "[Server]: Saving Game..") == 2;
        }))
        << testing::PrintToString(server_test::chat_lines(admin)) << output();
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/autosave_server/scene.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/autosave_server/tree_state.bin"));
}

TEST_F(ServerChat, SavedCharacterIsGivenBackAfterARestart)
{
    const std::string key_file = m_folder + "sailor.key";
    std::uint32_t character = 0;
    {
        // The sailor lives in this block alone and is gone before the restart; the key file stays
        // for its return.
        c_server_test_client sailor(key_file);
        join(sailor, "Sailor");
        character = sailor.own_character();
        ASSERT_NE(character, 0U);
        admin.say("?save");
        const std::string scene = m_folder + "saves/autosave_server/scene.xml";
        // Waits for the name in the saved scene instead of the notice, since the restart can give
        // back only what is on disk.
        ASSERT_TRUE(sailor.pump_until(
            [&]
            {
                admin.pump();
                diver.pump();
                return file_text(scene).find("\"Sailor\"") != std::string::npos;
            },
            answer_limit))
            << output();
    }
    ASSERT_NO_FATAL_FAILURE(restart());

    c_server_test_client again(key_file);
    join(again, "Sailor");
    // The same key must get the very same character id, not just some character.
    EXPECT_EQ(again.own_character(), character) << output();
}

} // namespace
