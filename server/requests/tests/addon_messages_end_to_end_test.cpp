// The real server program with an add-on of the project's own that greets each player from its
// onTick: a chat line and a HUD notification to that player, a line with the player's name and
// position as the lookups give them, a save under a name it chooses, and then a save name with
// path characters, which is refused with an error the players see in chat.

#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/tests/server_process.h"
#include "server/requests/tests/chat_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Upper bounds only: the first covers the program's start, its "Server created." line and its exit
// after SIGTERM, the second each wait for something the joined player should see.
constexpr std::chrono::milliseconds greeter_start_limit{30000};
constexpr std::chrono::milliseconds greeter_answer_limit{15000};

// Peer 0 is skipped in both callbacks. onTick waits until the player has an object_id, and marks
// the id in greeted before doing anything else, so an error later in the run cannot repeat the
// greeting on the next tick. The refused save stands last, after the chat lines, the notice and
// the good save have been asked for. In "ahoy Walker true true true 1" the values are
// has_character, object_id above 0, position found, and one getPlayers entry matching both ids.
constexpr const char* greeter_script = R"(
greeted = {}
function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    if peer_id == 0 then return end
    local object_id, has_character = server.getPlayerCharacterID(peer_id)
    local m, found = server.getPlayerPos(peer_id)
    local players = 0
    for _, p in ipairs(server.getPlayers()) do
        if p.id == peer_id and p.object_id == object_id then players = players + 1 end
    end
    server.announce("[Greeter]", "ahoy " .. name .. " " .. tostring(has_character) .. " " ..
        tostring(object_id > 0) .. " " .. tostring(found) .. " " .. players, peer_id)
    server.notify(peer_id, "Ahoy", name, 1)
end
function onTick()
    for _, p in ipairs(server.getPlayers()) do
        if p.id ~= 0 and p.object_id ~= nil and not greeted[p.id] then
            greeted[p.id] = true
            server.announce("[Greeter]", "welcome " .. p.name, p.id)
            server.notify(p.id, "Welcome", "to the harbour", 1)
            local name, named = server.getPlayerName(p.id + 65536)
            local m, found = server.getPlayerPos(p.id)
            server.announce("[Greeter]", "where " .. name .. " " .. tostring(named) .. " " ..
                tostring(found) .. " " .. tostring(m[16]))
            server.save("trip")
            server.save("../x")
        end
    end
end
)";

// SetUp leaves a running server with the greeter as its one playlist; the test body only has to
// connect the client and watch what arrives.
class ServerAddonMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_addon_messages_");
        ASSERT_FALSE(m_folder.empty());
        // The slash is added only after the empty check. Added before it, a failed
        // make_temp_folder would leave "/" here, and TearDown removes m_folder with all it holds.
        m_folder += "/";
        write("data/missions/greeter/playlist.xml", "<playlist name=\"Greeter\"/>");
        write("data/missions/greeter/script.lua", greeter_script);
        const std::uint16_t port = m_ports.port();
        ASSERT_NE(port, 0);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the program starts and reads it.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << port
            << "\" password=\"Harbour\" max_players=\"4\"><playlists><path path=\"data/missions/greeter\"/>"
               "</playlists></server_data>";
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             greeter_start_limit);
        // Read from the lease again because start_server was handed the lease; the client connects
        // to the port it holds now.
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", greeter_start_limit))
            << m_server->output();
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp failed, and then there may be no process to
        // stop.
        if (m_server)
        {
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(greeter_start_limit), 0) << m_server->output();
        }
        // With the error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary) << text;
    }

    // The HUD notifications received so far, as "title: text".
    std::vector<std::string> notifications()
    {
        std::vector<std::string> found;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                // This check is what makes the static_cast below valid; other kinds of event share
                // the list.
                if (event->type_id != c_server_to_client_event_add_hud_notification::kind_id)
                    continue;
                const auto& notice =
                    static_cast<const c_server_to_client_event_add_hud_notification&>(*event);
                found.push_back(std::string(notice.title.view()) + ": " + std::string(notice.text.view()));
            }
        }
        return found;
    }

    // Looks for a part of a line, where chat_count is given the whole line.
    bool chat_holds(const std::string& part)
    {
        for (const std::string& line : server_test::chat_lines(client))
        {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    c_server_test_client client;
    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    // Declared last, so destroyed first: the process object goes before the port lease and the
    // folder name.
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerAddonMessages, GreetsAJoiningPlayerSavesUnderItsNameAndRefusesAPathName)
{
    client.join_when_admitted(true);
    ASSERT_TRUE(client.connect(m_port, "Walker", "Harbour"));
    // Exactly one is asked for, so a welcome sent twice does not pass as one.
    ASSERT_TRUE(
        client.pump_until([&] { return server_test::chat_count(client, "[Greeter]: welcome Walker") == 1; },
                          greeter_answer_limit))
        << m_server->output();
    // The session's own "Joined" notice comes too; the add-on's reaches this player once.
    const auto welcomed = [&]
    {
        const std::vector<std::string> found = notifications();
        return std::count(found.begin(), found.end(), "Welcome: to the harbour");
    };
    // Waits for more than zero and then compares with 1, so a duplicate fails at once with its
    // count instead of running into the time limit.
    ASSERT_TRUE(client.pump_until([&] { return welcomed() > 0; }, greeter_answer_limit));
    EXPECT_EQ(welcomed(), 1);
    // The script looked the name up with p.id + 65536, so this line also requires that such an id
    // still finds Walker. The two true values are named and found, and 1.0 is m[16], the last
    // element of the position matrix.
    EXPECT_EQ(server_test::chat_count(client, "[Greeter]: where Walker true true 1.0"), 1u);
    // What onPlayerJoin sent reached the joiner once, and the player's character existed by then.
    EXPECT_EQ(server_test::chat_count(client, "[Greeter]: ahoy Walker true true true 1"), 1u)
        << m_server->output();
    const std::vector<std::string> found = notifications();
    EXPECT_EQ(std::count(found.begin(), found.end(), "Ahoy: Walker"), 1);

    // The refused name reaches chat as the add-on's error, and nothing is written outside "saves/".
    ASSERT_TRUE(client.pump_until([&] { return chat_holds("invalid save name"); }, greeter_answer_limit))
        << m_server->output();
    EXPECT_TRUE(chat_holds("data/missions/greeter: "));
    // The folder may appear later than the chat error, so the client is pumped while waiting.
    ASSERT_TRUE(client.pump_until([&] { return std::filesystem::is_directory(m_folder + "saves/trip"); },
                                  greeter_answer_limit))
        << m_server->output();
    // "saves/" joined with "../x" would land here, beside "saves".
    EXPECT_FALSE(std::filesystem::exists(m_folder + "x"));
    // A name cut down to its last part, instead of refused, would land here.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "saves/x"));
}

} // namespace
