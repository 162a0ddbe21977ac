// The real server program: an admin spawns the tethered pair on the water. Its rope link becomes
// an active rope that holds the two floats together; the save lists it under "active_ropes" with
// both anchors, a joining client reads it from the ropes block of the environment event, and after
// a restart the rope is read back waiting and is active again once the pair has loaded.

#include "engine/core/tests/file_text.h"
#include "engine/serialise/vx_archive.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/ropes/c_scene_ropes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace
{

constexpr std::chrono::milliseconds tether_answer_limit{20000};

// The text of element `name` (from its start tag to its end tag); empty when absent or empty.
std::string tether_element(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("<" + name + ">");
    if (at == std::string::npos)
        return "";
    const std::size_t end = text.find("</" + name + ">", at);
    return end == std::string::npos ? "" : text.substr(at, end - at);
}

// The ropes block of the first environment event the client received; null when none came.
const vx_array<std::uint8_t>* tether_rope_block(c_server_test_client& client)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == c_server_to_client_event_load_env_state::kind_id)
                return &static_cast<const c_server_to_client_event_load_env_state&>(*event).ropes_state;
        }
    }
    return nullptr;
}

bool tether_env_received(c_server_test_client& client)
{
    return tether_rope_block(client) != nullptr;
}

class ServerVehicleRope : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerVehicleRope() : vehicle_end_to_end_server(tether_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_tether_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    std::string saved(const std::string& name)
    {
        return file_text(m_folder + "saves/autosave_server/" + name);
    }

    // The saved active rope of the pair: both anchors on the pair, at the two hooks.
    void expect_active_rope(const std::string& scene)
    {
        const std::string active = tether_element(scene, "active_ropes");
        ASSERT_NE(active.find("<r "), std::string::npos) << scene;
        EXPECT_EQ(active.find("<r ", active.find("<r ") + 1), std::string::npos) << "one rope\n" << active;
        EXPECT_EQ(tether_element(scene, "inactive_ropes").find("<r "), std::string::npos) << scene;
        EXPECT_EQ(server_test::attribute_after(active, 0, "anchor_a", "vehicle_id"),
                  static_cast<double>(spawned_id(0)))
            << active;
        EXPECT_EQ(server_test::attribute_after(active, 0, "anchor_b", "vehicle_id"),
                  static_cast<double>(spawned_id(0)))
            << active;
        const double length = server_test::attribute_after(active, 0, "r", "rope_length");
        // The hooks stand 3 m apart; the rope holds the floats near that.
        EXPECT_GT(length, 2.0) << active;
        EXPECT_LT(length, 5.0) << active;
        EXPECT_FALSE(server_test::holds_nan(scene)) << scene;
    }

    c_server_test_client admin;
};

TEST_F(ServerVehicleRope, TheTetheredPairsRopeIsActiveSavedSentToJoinersAndBackAfterARestart)
{
    admin.queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation({250.0, 0.5, 40.0});
            request->file_path = vx_string("data/debris/tethered_pair.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    pump_for(admin, std::chrono::seconds(3));
    ASSERT_TRUE(save(admin)) << m_server->output();
    {
        SCOPED_TRACE("first save");
        expect_active_rope(saved("scene.xml"));
    }
    const std::string state = state_file(spawned_id(0));
    EXPECT_FALSE(server_test::holds_nan(state)) << state;

    // A second player joining gets the rope in the environment event's ropes block.
    {
        c_server_test_client watcher;
        join(watcher, "Watcher");
        ASSERT_TRUE(watcher.pump_until([&] { return tether_env_received(watcher); }, tether_answer_limit));
        const vx_array<std::uint8_t>& block = *tether_rope_block(watcher);
        ASSERT_FALSE(block.empty());
        c_scene_ropes read;
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(block));
        read.sync_rope_lists(archive, archive.root());
        EXPECT_FALSE(archive.overrun());
        ASSERT_EQ(read.inactive.size(), 1u) << "a client reads every rope waiting";
        EXPECT_EQ(read.inactive.at(0)->anchor_a.vehicle_id, spawned_id(0));
        EXPECT_EQ(read.inactive.at(0)->anchor_b.vehicle_id, spawned_id(0));
        EXPECT_NE(read.inactive.at(0)->anchor_a.voxel_pos, read.inactive.at(0)->anchor_b.voxel_pos);
    }

    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(keeper.pump_until([&] { return server_test::vehicle_added(keeper, spawned_id(0)); },
                                  tether_answer_limit))
        << m_server->output();
    pump_for(keeper, std::chrono::seconds(2));
    ASSERT_TRUE(save(keeper)) << m_server->output();
    SCOPED_TRACE("after the restart");
    expect_active_rope(saved("scene.xml"));
}

} // namespace
