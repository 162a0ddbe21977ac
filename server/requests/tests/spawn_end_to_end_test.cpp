// The real server program on an empty folder: its own client spawns into the simulation, which
// ticks on the main thread; a joined player's request to spawn is answered once; a stop leaves a
// complete save that the next start loads.

#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/app/tests/server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{

using namespace server_test;

// The longer limit covers what the server process does by itself: starting, printing a console
// line and exiting. The shorter one covers what a connected player waits for.
constexpr std::chrono::milliseconds player_spawn_start_limit{20000};
constexpr std::chrono::milliseconds player_spawn_answer_limit{10000};

// Reads the `comm` name of each entry under /proc/<pid>/task, so the process must still be
// running. When the folder can't be opened, the error code overload yields an end iterator and the
// list comes back empty.
std::vector<std::string> thread_names(pid_t pid)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    {
        // A thread that ends between the listing and this read leaves `name` empty, which matches
        // no name the test looks for.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// The hour of the world clock the status panel shows first.
std::string panel_hour(const std::string& output)
{
    // The search stops at the first match: "time : Monday, 11:55" gives "11". Without a match the
    // result is empty, which equals no expected hour.
    std::smatch match;
    const std::regex time(R"(time\s*:\s*\w+, (\d+):)");
    return std::regex_search(output, match, time) ? match[1].str() : std::string();
}

// Counts over all updates the client's ring holds at the call. Nothing here clears the ring, so a
// later call counts earlier answers again and the result is a running total.
long ready_to_spawn_answers(c_server_test_client& client)
{
    long count = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const auto& event : update->events)
        {
            count += event->type_id == c_server_to_client_event_notify_ready_to_spawn::kind_id;
        }
    }
    return count;
}

// Each test gets its own temporary folder and leased port. Both outlast a stop(), so a second
// start() in the same test is a restart on the same save.
class SpawnEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = platform::make_temp_folder("mv_spawn_");
        ASSERT_FALSE(m_folder.empty());
        // Paths are built by plain concatenation and need the slash. It is added after the
        // emptiness check, which could not fail once the slash is there.
        m_folder += "/";
        ASSERT_NE(m_ports.port(), 0);
        // The temporary stream closes at the end of the statement, so the config is fully on disk
        // before start() runs the server.
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_ports.port() << "\" max_players=\"4\"/>";
    }
    void TearDown() override
    {
        // The process goes before its folder is removed, so it is not left working in a deleted
        // one.
        m_server.reset();
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // A fatal assertion leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // end the test as well.
    void start()
    {
        m_server = start_server(m_ports, m_folder, MV_SERVER_BINARY,
                                {"+server_dir", m_folder, "+bind_ip", "127.0.0.1"}, MV_SOURCE_FOLDER,
                                player_spawn_start_limit);
        ASSERT_TRUE(m_server->started());
        ASSERT_TRUE(m_server->wait_for_output("Server created.\n", player_spawn_start_limit))
            << m_server->output();
    }
    // Waits for the exit, so the files read afterwards are final.
    void stop()
    {
        m_server->signal(SIGTERM);
        EXPECT_EQ(m_server->wait_exit(player_spawn_start_limit), 0) << m_server->output();
    }

    std::string m_folder;
    port_lease m_ports;
    std::unique_ptr<server_process> m_server;
};

TEST_F(SpawnEndToEnd, TheServerSpawnsItsOwnClientAnswersAPlayerOnceAndLeavesACompleteSave)
{
    ASSERT_NO_FATAL_FAILURE(start());

    c_server_test_client player;
    player.join_when_admitted(true);
    ASSERT_TRUE(player.connect(m_ports.port(), "Diver", ""));
    ASSERT_TRUE(
        player.pump_until([&] { return !player.rings().server_updates.empty(); }, player_spawn_answer_limit))
        << m_server->output();
    EXPECT_EQ(ready_to_spawn_answers(player), 0) << "nothing before the request";

    player.queue_requests(
        [](c_client_to_server_request_queue& requests)
        { requests.push(vx_make_owned<c_client_to_server_request_notify_waiting_to_spawn>()); });
    ASSERT_TRUE(
        player.pump_until([&] { return ready_to_spawn_answers(player) > 0; }, player_spawn_answer_limit));
    // About half a second more of updates: still one answer.
    (void)player.pump_until([] { return false; }, std::chrono::milliseconds(500));
    // The first wait ends at one answer or more, so a second answer would show only in this exact
    // count.
    EXPECT_EQ(ready_to_spawn_answers(player), 1);

    const std::vector<std::string> threads = thread_names(m_server->pid());
    // Finding "physics" also proves the list was read; an empty list would pass the next check for
    // the wrong reason.
    EXPECT_NE(std::find(threads.begin(), threads.end(), "physics"), threads.end());
    EXPECT_EQ(std::find(threads.begin(), threads.end(), "update"), threads.end())
        << "the ticks stay on the main thread";

    ASSERT_TRUE(m_server->wait_for_output("time ", player_spawn_start_limit)) << m_server->output();
    EXPECT_EQ(panel_hour(m_server->output()), "11") << "a new world starts at five to noon";
    stop();
    EXPECT_FALSE(std::filesystem::exists(m_folder + "working_server"));
    for (const char* file : {"scene.xml", "tree_state.bin", "oil_spill_state.bin"})
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(m_folder + "saves/autosave_server/" + file)) << file;
    }
    // The saved hour is changed from 11 to 15 while no server runs. A new world also shows 11, so
    // only a different hour proves that the next start read this file.
    std::string saved = file_text(m_folder + "saves/autosave_server/scene.xml");
    const std::string noon = " hour=\"11\"";
    const std::size_t hour = saved.find(noon);
    ASSERT_NE(hour, std::string::npos) << saved;
    saved.replace(hour, noon.size(), " hour=\"15\"");
    std::ofstream(m_folder + "saves/autosave_server/scene.xml", std::ios::binary | std::ios::trunc) << saved;

    // The next start loads that save (its clock, not a new world's), and writes nothing over it.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(m_server->wait_for_output("time ", player_spawn_start_limit)) << m_server->output();
    EXPECT_EQ(panel_hour(m_server->output()), "15");
    // Compared before stop(), because stopping writes the save again.
    EXPECT_EQ(file_text(m_folder + "saves/autosave_server/scene.xml"), saved);
    stop();
}

} // namespace
