// The real server program: a vehicle of our own enters the scene as its player joins near it and
// leaves as the player goes, ten times over, and a save afterwards writes it as it was.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds enter_leave_limit{20000};

// The files below the folder, one a line, for failure messages.
std::string listing(const std::string& folder)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        text += entry.path().string() + "\n";
    return text;
}

class ServerVehicleEnterLeave : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // A vehicle with no player near goes after a while of game time.
    ServerVehicleEnterLeave() : vehicle_end_to_end_server(enter_leave_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_enter_leave_");
        m_key = m_folder + "keeper.key";
        c_server_test_client probe(m_key);
        write_config(probe.player_id());
        start();
    }

    // Saves and waits for the save's vehicle file; gives its text.
    std::string save_and_read(c_server_test_client& client)
    {
        const std::string path =
            m_folder + "saves/autosave_server/vehicles/" + std::to_string(spawned_id(0)) + ".xml.bin";
        std::error_code ec;
        std::filesystem::remove(m_folder + "saves/autosave_server/scene.xml", ec);
        client.say("?save");
        EXPECT_TRUE(client.pump_until(
            [&]
            {
                return file_text(m_folder + "saves/autosave_server/scene.xml").find("vehicle_counter=\"") !=
                       std::string::npos;
            },
            enter_leave_limit))
            << m_server->output();
        return file_text(path);
    }

    std::string m_key;
};

TEST_F(ServerVehicleEnterLeave, TenJoinsAndLeavesKeepTheSavedVehicle)
{
    std::string working_state;
    std::string saved;
    {
        c_server_test_client keeper(m_key);
        join(keeper, "Keeper");
        keeper.queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation({300.0, 0.0, 0.0});
                request->file_path = vx_string("data/debris/buoy.xml");
                requests.push(std::move(request));
            });
        ASSERT_TRUE(all_added(keeper, 1)) << m_server->output();
        working_state = m_folder + "working_server/vehicles/" + std::to_string(spawned_id(0)) + "_state.xml";
        saved = save_and_read(keeper);
        ASSERT_FALSE(saved.empty()) << listing(m_folder);
        // The save may write the state file too; only an unload writes it from here on.
        std::error_code ec;
        std::filesystem::remove(working_state, ec);
    }
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        // Leaving: with no player near, the vehicle goes and its state file is written.
        const auto deadline = std::chrono::steady_clock::now() + enter_leave_limit;
        while (!std::filesystem::exists(working_state) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(std::filesystem::exists(working_state)) << m_server->output();
        std::filesystem::remove(working_state);
        // Joining again near it: the vehicle enters the scene and the player is told.
        c_server_test_client keeper(m_key);
        join(keeper, "Keeper");
        ASSERT_TRUE(keeper.pump_until([&] { return server_test::vehicle_added(keeper, spawned_id(0)); },
                                      enter_leave_limit))
            << m_server->output();
        if (round == 9)
        {
            EXPECT_EQ(save_and_read(keeper), saved);
        }
    }
    stop();
    EXPECT_EQ(m_server, nullptr);
}

} // namespace
