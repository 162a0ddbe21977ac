// The real server program: an admin's vehicle spawn request becomes a saved registry record with
// its working file; a plain player's changes nothing and a path outside the game data is refused.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/core/tests/file_text.h"
#include "engine/platform/files.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace
{

// Generous: a sanitizer build on a busy machine answers slowly.
constexpr std::chrono::milliseconds spawn_answer_limit{30000};

class ServerVehicleSpawn : public server_test::vehicle_end_to_end_server
{
protected:
    ServerVehicleSpawn() : vehicle_end_to_end_server(spawn_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_vehicles_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
        join(diver, "Diver");
    }

    static void spawn(c_server_test_client& client, const char* path)
    {
        client.queue_requests(
            [path](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_translation({10.0, 0.0, 20.0});
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }
    bool pump_until(const std::function<bool()>& done) { return pump_until(admin, done); }
    bool pump_until(c_server_test_client& client, const std::function<bool()>& done)
    {
        return client.pump_until(
            [&]
            {
                if (&client == &admin)
                    diver.pump();
                return done();
            },
            spawn_answer_limit);
    }
    // Saves the world and waits until its scene file holds the text.
    bool save_until_scene_holds(c_server_test_client& client, const std::string& part)
    {
        client.say("?save");
        return pump_until(client,
                          [&] { return file_text(m_folder + scene_file).find(part) != std::string::npos; });
    }
    // Saves the world, again every 700 ms, until its scene file passes the check.
    bool save_until_scene_holds(c_server_test_client& client,
                                const std::function<bool(const std::string&)>& holds)
    {
        auto last_save = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        return pump_until(client,
                          [&]
                          {
                              if (holds(file_text(m_folder + scene_file)))
                                  return true;
                              if (std::chrono::steady_clock::now() - last_save >
                                  std::chrono::milliseconds(700))
                              {
                                  client.say("?save");
                                  last_save = std::chrono::steady_clock::now();
                              }
                              return false;
                          });
    }
    // The id of the first vehicle record of a saved scene without an edit area; 0 when none.
    static std::uint32_t spawned_record_id(const std::string& scene)
    {
        for (std::size_t at = scene.find("<vehicle "); at != std::string::npos;
             at = scene.find("<vehicle ", at + 1))
        {
            const std::string tag = scene.substr(at, scene.find('>', at) - at);
            const std::size_t id = tag.find(" id=\"");
            if (tag.find("edit_grid_id=") == std::string::npos && id != std::string::npos)
                return static_cast<std::uint32_t>(std::stoul(tag.substr(id + 5)));
        }
        return 0;
    }
    // The text of a compressed file below the server folder.
    std::string compressed_text(const std::string& relative)
    {
        user_data_folder_override() = vx_string(m_folder.c_str());
        vx_fair_mutex lock;
        vx_string text;
        if (!read_user_file_compressed(lock, vx_string(relative.c_str()), text))
            return "(none)";
        return std::string(text.view());
    }

    [[nodiscard]] std::string working_file(std::uint32_t id) const
    {
        return m_folder + "working_server/vehicles/" + std::to_string(id) + ".xml.bin";
    }
    // The vehicle counter a saved scene holds; 0 when none.
    static std::uint32_t saved_counter(const std::string& scene)
    {
        const std::size_t at = scene.find("vehicle_counter=\"");
        return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(scene.substr(at + 17)));
    }

    static constexpr const char* scene_file = "saves/autosave_server/scene.xml";
    c_server_test_client admin;
    c_server_test_client diver;
};

TEST_F(ServerVehicleSpawn, AdminsBuoyIsSavedWithItsFileAndLoadedAgain)
{
    const std::string buoy = file_text(std::string(MV_SOURCE_DIR) + "/rom/data/debris/buoy.xml");
    ASSERT_FALSE(buoy.empty());
    spawn(diver, "data/debris/buoy.xml");
    spawn(admin, "data/debris/buoy.xml");
    // Saved as soon as the scene holds the buoy's record: the one without an edit area (the
    // island's own vehicles carry theirs).
    std::uint32_t buoy_id = 0;
    ASSERT_TRUE(save_until_scene_holds(admin,
                                       [&](const std::string& scene)
                                       {
                                           buoy_id = spawned_record_id(scene);
                                           return buoy_id != 0;
                                       }))
        << file_text(m_folder + scene_file);
    const std::string scene = file_text(m_folder + scene_file);
    const std::uint32_t counter = saved_counter(scene);
    EXPECT_GE(counter, buoy_id) << scene;
    EXPECT_TRUE(std::filesystem::exists(working_file(buoy_id)));
    EXPECT_NE(scene.find("parent_mission_component_id=\"4294967295\""), std::string::npos) << scene;
    // The file as it came, or, when the buoy was loaded into the scene before the save (a matter of
    // timing), written back from the loaded vehicle.
    const std::string saved =
        compressed_text("saves/autosave_server/vehicles/" + std::to_string(buoy_id) + ".xml");
    EXPECT_TRUE(saved == buoy || (saved.find("<body unique_id=\"1\">") != std::string::npos &&
                                  saved.find("<c>") != std::string::npos))
        << saved;
    // The plain player's request made no record: the admin, beside it, is told of one buoy only.
    ASSERT_TRUE(pump_until([&] { return !server_test::spawned_vehicle_ids(admin).empty(); }))
        << m_server->output();
    EXPECT_EQ(server_test::spawned_vehicle_ids(admin), std::vector<std::uint32_t>{buoy_id});

    // A restarted server loads the record: its next spawn takes an id past the saved counter.
    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    spawn(keeper, "data/debris/buoy.xml");
    ASSERT_TRUE(pump_until(keeper, [&] { return server_test::spawned_vehicle_ids(keeper).size() >= 2; }))
        << m_server->output();
    const std::vector<std::uint32_t> ids = server_test::spawned_vehicle_ids(keeper);
    EXPECT_EQ(ids.front(), buoy_id);
    EXPECT_GT(ids.back(), counter);
    ASSERT_TRUE(pump_until(keeper, [&] { return std::filesystem::exists(working_file(ids.back())); }))
        << m_server->output();
    ASSERT_TRUE(save_until_scene_holds(keeper, "vehicle_counter=\"" + std::to_string(ids.back()) + "\""))
        << file_text(m_folder + scene_file);
    EXPECT_NE(file_text(m_folder + scene_file).find("id=\"" + std::to_string(buoy_id) + "\""),
              std::string::npos);
}

// A buoy in the scene is written back from the loaded vehicle, with its state file.
TEST_F(ServerVehicleSpawn, LoadedBuoyIsWrittenBackWithItsState)
{
    spawn(admin, "data/debris/buoy.xml");
    ASSERT_TRUE(pump_until([&] { return !server_test::spawned_vehicle_ids(admin).empty(); }))
        << m_server->output();
    const std::string buoy_id = std::to_string(server_test::spawned_vehicle_ids(admin).front());
    const std::string state = m_folder + "saves/autosave_server/vehicles/" + buoy_id + "_state.xml";
    auto last_save = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // Saves until the buoy was in the scene at a save: only then is its state written.
    ASSERT_TRUE(pump_until(
        [&]
        {
            if (std::filesystem::exists(state))
                return true;
            if (std::chrono::steady_clock::now() - last_save > std::chrono::milliseconds(700))
            {
                admin.say("?save");
                last_save = std::chrono::steady_clock::now();
            }
            return false;
        }))
        << m_server->output();
    EXPECT_NE(file_text(state).find("<vehicle_state"), std::string::npos);
    const std::string definition = compressed_text("saves/autosave_server/vehicles/" + buoy_id + ".xml");
    // The loaded vehicle's configuration (the default block name and the origin are left out).
    EXPECT_NE(definition.find("<body unique_id=\"1\">"), std::string::npos) << definition;
    EXPECT_NE(definition.find("<c>"), std::string::npos) << definition;
    EXPECT_EQ(definition.find("body_physics"), std::string::npos) << definition;
}

TEST_F(ServerVehicleSpawn, PathOutsideTheGameDataMakesNoWorkingFile)
{
    spawn(admin, "../server_config.xml");
    ASSERT_TRUE(pump_until(
        [&] { return m_server->wait_for_output(" has no vehicle file", std::chrono::milliseconds(20)); }))
        << m_server->output();
    const std::string output = m_server->output();
    std::smatch said;
    ASSERT_TRUE(std::regex_search(output, said, std::regex("Vehicle ([0-9]+) has no vehicle file")))
        << output;
    const std::string id = said[1].str();
    EXPECT_FALSE(std::filesystem::exists(m_folder + "working_server/vehicles/" + id + ".xml.bin"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "working_server/vehicles/" + id + ".xml"));
}

// A raft asked for at x = z = 10^300 is refused with one line naming the request and the peer; no
// vehicle record comes of it, a raft asked for afterwards takes the first id, and the save holds no
// "nan" or "inf".
TEST_F(ServerVehicleSpawn, RaftFarOutsideTheMapIsRefusedWithOneLine)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({1e300, 0.0, 1e300});
            request->file_path = vx_string("data/debris/raft.xml");
            requests.push(std::move(request));
        });
    // The request's value ranges refuse it before the handler, with the placement rule's reason.
    const std::string refusal = "Dropped a vehicle spawn of peer ";
    ASSERT_TRUE(pump_until([&] { return m_server->wait_for_output(refusal, std::chrono::milliseconds(20)); }))
        << m_server->output();
    spawn(admin, "data/debris/raft.xml");
    ASSERT_TRUE(pump_until([&] { return !server_test::spawned_vehicle_ids(admin).empty(); }))
        << m_server->output();
    const std::uint32_t raft_id = server_test::spawned_vehicle_ids(admin).front();
    const std::string& said = m_server->output();
    const std::size_t at = said.find(refusal);
    EXPECT_NE(said.find(": the position is outside the map\n", at), std::string::npos) << said;
    EXPECT_EQ(said.find(refusal, at + 1), std::string::npos) << said;
    // The refused request took no id: the one before the raft's is none or the island's own.
    EXPECT_TRUE(raft_id == 1 || server_test::vehicle_added(admin, raft_id - 1)) << raft_id;
    EXPECT_FALSE(std::filesystem::exists(working_file(raft_id + 1)));
    // The save that follows holds no number that is none.
    ASSERT_TRUE(save_until_scene_holds(admin, "id=\"" + std::to_string(raft_id) + "\""))
        << file_text(m_folder + scene_file);
    EXPECT_FALSE(server_test::holds_nan(file_text(m_folder + scene_file)));
}

// A raft asked for with its axes scaled by 10^150 keeps only their rotation, with one line naming
// the request; the save holds a finite placement and no "nan" or "inf".
TEST_F(ServerVehicleSpawn, RaftWithScaledAxesKeepsOnlyTheirRotation)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({10.0, 0.0, 20.0});
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    request->transform.at(row, col) *= 1e150;
            request->file_path = vx_string("data/debris/raft.xml");
            requests.push(std::move(request));
        });
    const std::string line = "[WARNING] Vehicle spawned (request 33, peer ";
    ASSERT_TRUE(pump_until([&] { return m_server->wait_for_output(line, std::chrono::milliseconds(20)); }))
        << m_server->output();
    ASSERT_TRUE(pump_until([&] { return !server_test::spawned_vehicle_ids(admin).empty(); }))
        << m_server->output();
    const std::uint32_t raft_id = server_test::spawned_vehicle_ids(admin).front();
    const std::string& said = m_server->output();
    EXPECT_NE(said.find("): its axes were scaled or skewed; it keeps only their rotation\n", said.find(line)),
              std::string::npos)
        << said;
    ASSERT_TRUE(save_until_scene_holds(admin, "id=\"" + std::to_string(raft_id) + "\""))
        << file_text(m_folder + scene_file);
    EXPECT_FALSE(server_test::holds_nan(file_text(m_folder + scene_file)));
    const std::string state =
        file_text(m_folder + "saves/autosave_server/vehicles/" + std::to_string(raft_id) + "_state.xml");
    EXPECT_FALSE(server_test::holds_nan(state)) << state.substr(0, 2000);
}

} // namespace
