// The real server program with its default settings: a raft whose saved state has its deck on
// fire keeps burning across a restart. An admin spawns the raft beside it (request 33) and saves;
// the deck's top layer is set alight in the saved state file, as the server writes fires; the
// server starts again on that save, and once the raft is loaded its next saves still hold burning
// cells, no more than the deck and its surroundings can hold, with no "nan" or "inf" anywhere.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace
{

constexpr std::chrono::milliseconds hull_answer_limit{30000};

// The raft is 12 x 2 x 12 voxels; its top layer is y = 1.
constexpr int raft_side = 12;
constexpr int raft_top = 1;

// The outer fire map of a burning deck: one active node of surface kind 2 at each top voxel.
std::string burning_deck()
{
    std::string cells;
    int index = 0;
    for (int x = 0; x < raft_side; ++x)
        for (int z = 0; z < raft_side; ++z)
        {
            const std::string name = "active_fire" + std::to_string(index++);
            cells += "<" + name + "><nodes><f type=\"2\" active=\"true\"/></nodes><pos x=\"" +
                     std::to_string(x) + "\" y=\"" + std::to_string(raft_top) + "\" z=\"" +
                     std::to_string(z) + "\"/></" + name + ">";
        }
    return "<outer_compartment_fires count=\"" + std::to_string(index) + "\">" + cells +
           "</outer_compartment_fires>";
}

class ServerBurningHull : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerBurningHull() : vehicle_end_to_end_server(hull_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_burning_hull_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    // Saves until the vehicle's state file passes the check.
    bool save_until_state(c_server_test_client& client, std::uint32_t id,
                          const std::function<bool(const std::string&)>& holds)
    {
        auto last_save = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        return client.pump_until(
            [&]
            {
                if (holds(state_file(id)))
                    return true;
                if (std::chrono::steady_clock::now() - last_save > std::chrono::milliseconds(700))
                {
                    client.say("?save");
                    last_save = std::chrono::steady_clock::now();
                }
                return false;
            },
            hull_answer_limit);
    }

    c_server_test_client admin;
};

TEST_F(ServerBurningHull, ADeckOnFireKeepsBurningAcrossARestart)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({10.0, 0.0, 20.0});
            request->file_path = vx_string("data/debris/raft.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    const std::uint32_t raft = spawned_id(0);
    // A state written while the raft was loaded, so that it names the body.
    ASSERT_TRUE(save_until_state(
        admin, raft, [](const std::string& state) { return state.find("<b_0") != std::string::npos; }))
        << m_server->output();
    std::string state = state_file(raft);
    EXPECT_EQ(state.find("compartment_fires"), std::string::npos) << "the raft burns before it is set alight";
    stop();

    // The deck set alight in the saved state.
    const std::size_t body_end = state.find("</b_0>");
    ASSERT_NE(body_end, std::string::npos) << state;
    state.insert(body_end, burning_deck());
    std::ofstream(m_folder + "saves/autosave_server/vehicles/" + std::to_string(raft) + "_state.xml",
                  std::ios::binary | std::ios::trunc)
        << state;

    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(
        keeper.pump_until([&] { return server_test::vehicle_added(keeper, raft); }, hull_answer_limit))
        << m_server->output();
    // Saved after the raft is loaded again: the fires read from the state file are written back.
    std::filesystem::remove(m_folder + "saves/autosave_server/vehicles/" + std::to_string(raft) +
                            "_state.xml");
    std::size_t burning = 0;
    ASSERT_TRUE(save_until_state(keeper, raft,
                                 [&](const std::string& saved)
                                 {
                                     burning = count_of(saved, "<active_fire");
                                     return saved.find("<b_0") != std::string::npos;
                                 }))
        << m_server->output();
    EXPECT_GE(burning, 1u) << state_file(raft);
    // The deck's cells and the few its fire may have spread to, counted once in the outer map.
    EXPECT_LE(count_of(state_file(raft), "<outer_compartment_fires"), 1u);
    EXPECT_EQ(m_server->output().find("fire state items dropped"), std::string::npos) << m_server->output();
    // The plain texts (vehicle files are saved compressed).
    EXPECT_FALSE(server_test::holds_nan(file_text(m_folder + "saves/autosave_server/scene.xml")));
    EXPECT_FALSE(server_test::holds_nan(state_file(raft))) << state_file(raft);
}

} // namespace
