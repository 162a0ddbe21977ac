// The real server program with an add-on of the project's own that appends every callback it
// hears to g_savedata: two clients join, one chats and gives a custom command, the other leaves,
// and "?save trip" writes the calls in the order they happened while onTick keeps counting.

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
#include <memory>
#include <string>

namespace
{

constexpr std::chrono::milliseconds trip_start_limit{30000};
// Bounds each wait for a joined client or a written save; the longer limit above also covers the
// server's exit.
constexpr std::chrono::milliseconds trip_answer_limit{15000};

// Each call becomes "<name>(<arguments>)|" in g_savedata.trip; onTick counts in g_savedata.ticks.
constexpr const char* trip_script = R"(
local function add(name, ...)
    local a = table.pack(...)
    local parts = {}
    for i = 1, a.n do parts[#parts + 1] = tostring(a[i]) end
    g_savedata.trip = (g_savedata.trip or '') .. name .. '(' .. table.concat(parts, ',') .. ')|'
end
function onCreate(is_world_create) g_savedata.trip = '' add('onCreate', is_world_create) end
function onTick() g_savedata.ticks = (g_savedata.ticks or 0) + 1 end
for _, name in ipairs({'onPlayerJoin', 'onPlayerLeave', 'onChatMessage', 'onCustomCommand', 'onVehicleSpawn',
    'onVehicleDespawn', 'onPlayerDie', 'onPlayerRespawn'}) do
    _ENV[name] = function(...) add(name, ...) end
end
)";

// Gives each test a fresh folder and a running server process. The admin client is a member, so it
// exists before SetUp and its player id can go into the configuration that the server reads at its
// start.
class ServerAddonCallbacks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_server_addon_trip_");
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs,
        // which is why it checks m_server for null.
        ASSERT_FALSE(m_folder.empty());
        m_folder += "/";
        write("data/missions/trip/playlist.xml", "<playlist name=\"Trip\"/>");
        write("data/missions/trip/script.lua", trip_script);
        m_port = m_ports.port();
        ASSERT_NE(m_port, 0);
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the server starts. The id is written as a signed number, the form the
        // scripts also see.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin.player_id())
            << "\"/></admins><playlists><path path=\"data/missions/trip\"/></playlists></server_data>";
        m_server = server_test::start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                             {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, nullptr,
                                             trip_start_limit);
        // Read again from the lease after the start, so that join connects to the port the lease
        // holds by then.
        m_port = m_ports.port();
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", trip_start_limit)) << m_server->output();
    }

    void TearDown() override
    {
        if (m_server)
        {
            // The server has to end by itself with code 0 after the signal; a crash or a hang
            // fails the test. EXPECT rather than ASSERT lets the folder be removed either way.
            m_server->signal(SIGTERM);
            EXPECT_EQ(m_server->wait_exit(trip_start_limit), 0) << m_server->output();
        }
        std::error_code ec;
        // With the error_code overload a failed removal is ignored instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(m_folder, ec);
    }

    void write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + path).parent_path());
        std::ofstream(m_folder + path, std::ios::binary) << text;
    }

    std::string read(const std::string& path) const
    {
        // A file that does not exist yet reads as empty text, which lets save_and_read poll for
        // it.
        std::ifstream in(m_folder + path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void join(c_server_test_client& client, const char* name)
    {
        client.join_when_admitted(true);
        ASSERT_TRUE(client.connect(m_port, name, "Harbour"));
        // Connecting alone is not enough: the first server update shows that the client is
        // receiving the running session.
        ASSERT_TRUE(
            client.pump_until([&] { return !client.rings().server_updates.empty(); }, trip_answer_limit));
    }

    // The value of g_savedata's `name` in the save's data file, or empty.
    static std::string saved_value(const std::string& file, const std::string& name)
    {
        // For "trip" the key is name="trip" value=" and the result runs to the next quote. The
        // text comes back as stored, with no XML escapes undone, so expected values should keep to
        // characters that need none.
        const std::string key = "name=\"" + name + "\" value=\"";
        const std::size_t at = file.find(key);
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + key.size();
        return file.substr(start, file.find('"', start) - start);
    }

    // Saves as `save` and waits for its data file to hold a trip ending in `last`.
    std::string save_and_read(const std::string& save, const std::string& last)
    {
        const std::string path = "saves/" + save + "/script_data/0.xml";
        // Removes a file left by an earlier save of the same name, which could otherwise satisfy
        // the wait at once.
        std::filesystem::remove(m_folder + path);
        admin.say("?save " + save);
        (void)admin.pump_until(
            [&]
            {
                // Read afresh on each pump: a missing or half-written file does not yet end in
                // `last`, so pumping goes on. After a timeout the caller gets whatever is there
                // and its own checks report it.
                const std::string trip = saved_value(read(path), "trip");
                return trip.size() >= last.size() &&
                       trip.compare(trip.size() - last.size(), last.size(), last) == 0;
            },
            trip_answer_limit);
        return read(path);
    }

    c_server_test_client admin;
    std::string m_folder;
    server_test::port_lease m_ports;
    std::uint16_t m_port = 0;
    // Members are destroyed in reverse order, so the process object goes before the port lease and
    // the admin client.
    std::unique_ptr<server_test::server_process> m_server;
};

TEST_F(ServerAddonCallbacks, JoinsChatCommandsAndLeavesAreHeardInOrder)
{
    join(admin, "Skipper");
    admin.say("ahoy there");
    // The two spaces are deliberate: the line is split at each one, so the script hears ?probe, an
    // empty argument and x, seen below as "?probe,,x".
    admin.say("?probe  x");
    // The lines leave with the next request messages.
    (void)admin.pump_until([] { return false; }, std::chrono::milliseconds(1000));
    // Declared outside the block because the id is still needed once the client is gone.
    std::uint64_t deckhand_id = 0;
    {
        // The end of this scope destroys the client, and that departure is what onPlayerLeave
        // reports.
        c_server_test_client deckhand;
        deckhand_id = deckhand.player_id();
        join(deckhand, "Deckhand");
        // Let the join reach the scripts before the client goes.
        (void)admin.pump_until([] { return false; }, std::chrono::milliseconds(500));
    }
    // Lua integers are signed: ids above 2^63 read as negative numbers.
    const std::string admin_id = std::to_string(static_cast<std::int64_t>(admin.player_id()));
    const std::string deckhand_text = std::to_string(static_cast<std::int64_t>(deckhand_id));
    const std::string last = "onPlayerLeave(" + deckhand_text + ",Deckhand,2,false,false)|";
    const std::string first_file = save_and_read("trip", last);
    // The whole text is compared, so a missing, repeated or misplaced call fails. The server
    // itself joins as peer 0, then the clients as 1 and 2; the flags are true for the configured
    // admin and false for the deckhand.
    const std::string expected =
        "onCreate(true)|onPlayerJoin(0,Server,0,true,true)|onPlayerJoin(" + admin_id +
        ",Skipper,1,true,true)|" +
        "onChatMessage(1,Skipper,ahoy there)|onCustomCommand(?probe  x,1,true,true,?probe,,x)|" +
        "onPlayerJoin(" + deckhand_text + ",Deckhand,2,false,false)|" + last;
    EXPECT_EQ(saved_value(first_file, "trip"), expected) << first_file << m_server->output();

    const std::string first_ticks = saved_value(first_file, "ticks");
    // Checked first because std::stod throws on empty text.
    ASSERT_FALSE(first_ticks.empty()) << first_file;
    // Waits for the same ending, which holds only while no later callback, one for the ?save line
    // included, adds to trip. onTick counts in a separate value for that reason.
    const std::string second_file = save_and_read("trip_again", last);
    EXPECT_GT(std::stod(saved_value(second_file, "ticks")), std::stod(first_ticks))
        << "onTick goes on across a save";
}

} // namespace
