// The real server program with its default settings on a new world: the project island's 403
// trees are one cell group whose states are saved in "tree_state.bin" (822 bytes, all 0). A weight
// dropped from 80 m onto a grove tree fells it: a second player hears event 60 of kind 0 with the
// cell key 0, the tree's index and dynamic id 0, asks for the fallen body's spin (request 101) and
// gets event 169; an id no fallen tree has gets no answer. The next save holds 0x0200 for the
// felled tree and 0 for the others, and after a restart a joining player's event 59 carries the
// same 822 bytes.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/tree_stream_states.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds tree_answer_limit{20000};
// 4 + 12 + 2 x 403: one group, the island's three trees and the grove of 400.
constexpr std::size_t tree_stream_bytes = 822;
constexpr std::uint32_t island_trees = 403;
// Above the grove tree at (100, 1.5, 100): column 12 of row 12, tree index 3 + 12 x 20 + 12. The
// weight is a 1 m cube of 4 x 4 x 4 blocks whose first block sits at the spawn point, so its middle
// is 0.375 m from it on each axis: spawned 0.375 m short of the tree, it falls square onto the
// trunk (from (100, 80, 100) it strikes the rim of the trunk's cap and often slides off).
const vx_vec3d drop_at{99.625, 80.0, 99.625};

struct heard_fall
{
    std::uint64_t key = 0;
    std::uint32_t tree_index = 0;
    std::uint32_t dynamic_id = 0;
    std::uint64_t tick = 0;
};

std::vector<heard_fall> falls_heard(c_server_test_client& client)
{
    std::vector<heard_fall> falls;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_update_tree::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_update_tree&>(*event);
            if (e.action == 0)
                falls.push_back({e.tile_group, e.tree_index, e.dynamic_id, update->tick});
        }
    }
    return falls;
}

struct heard_spin
{
    std::uint32_t tree_id = 0;
    vx_vec3 angular_velocity;
};

std::vector<heard_spin> spins_heard(c_server_test_client& client)
{
    std::vector<heard_spin> spins;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_sync_tree_velocity::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_sync_tree_velocity&>(*event);
            spins.push_back({e.tree_id, e.angular_velocity});
        }
    }
    return spins;
}

class ServerTreeFall : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerTreeFall() : admin_vehicle_end_to_end_server(tree_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_tree_fall_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        // Calm air: the weight drifts with the wind, and the natural wind at the spawn's tick could
        // carry it off the trunk.
        set_config_switch("override_weather", true);
        start();
        join(admin(), "Keeper");
        m_watcher = std::make_unique<c_server_test_client>();
        join(*m_watcher, "Forester");
    }

    std::string saved_trees() const { return file_text(m_folder + "saves/autosave_server/tree_state.bin"); }
};

TEST_F(ServerTreeFall, AWeightFellsAGroveTreeEveryPlayerSeesItAndTheSaveKeepsItFallen)
{
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0 && m_watcher->own_character() != 0; }))
        << m_server->output();
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::vector<std::uint16_t> fresh = server_test::island_tree_states(saved_trees());
    EXPECT_EQ(saved_trees().size(), tree_stream_bytes);
    ASSERT_EQ(fresh.size(), island_trees);
    for (const std::uint16_t state : fresh)
        ASSERT_EQ(state, 0);

    const std::uint32_t spawn_tick = heard_tick(*m_watcher);
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(drop_at);
            request->file_path = vx_string("data/debris/drop_weight.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();
    // The fall comes some 310 server ticks after the spawn; a sanitized server on a loaded machine
    // may take longer than one answer limit for that, so the wait is up to three limits (a stall
    // guard) and the bound that counts is the 600 ticks checked below.
    bool fell = false;
    for (int wait = 0; wait < 3 && !fell; ++wait)
        fell = pump_all([&] { return !falls_heard(*m_watcher).empty(); });
    ASSERT_TRUE(fell) << m_server->output();
    const heard_fall fall = falls_heard(*m_watcher).front();
    EXPECT_EQ(fall.key, 0u);
    EXPECT_EQ(fall.dynamic_id, 0u);
    EXPECT_GE(fall.tree_index, 3u) << "a grove tree";
    EXPECT_LT(fall.tree_index, island_trees);
    std::cout << "[ measure  ] tree " << fall.tree_index << " fell, heard " << (fall.tick - spawn_tick)
              << " server ticks after the spawn was asked for\n";
    EXPECT_LE(fall.tick - spawn_tick, 600u) << "within 10 s of game time";

    // The fallen body's spin for id 0; nothing for an id no fallen tree has.
    m_watcher->queue_requests([](c_client_to_server_request_queue& requests)
                              { queue_request_sync_tree_velocity(requests, 77); });
    pump_all_for(std::chrono::milliseconds(300));
    m_watcher->queue_requests([](c_client_to_server_request_queue& requests)
                              { queue_request_sync_tree_velocity(requests, 0); });
    ASSERT_TRUE(pump_all([&] { return !spins_heard(*m_watcher).empty(); })) << m_server->output();
    pump_all_for(std::chrono::milliseconds(300));
    const std::vector<heard_spin> spins = spins_heard(*m_watcher);
    ASSERT_EQ(spins.size(), 1u) << "no answer for id 77";
    EXPECT_EQ(falls_heard(*m_watcher).size(), 1u) << "one fall, announced once (peer 0 does not echo it)";
    EXPECT_EQ(spins[0].tree_id, 0u);
    EXPECT_TRUE(std::isfinite(spins[0].angular_velocity.x) && std::isfinite(spins[0].angular_velocity.y) &&
                std::isfinite(spins[0].angular_velocity.z));

    // The server keeps its pace with the fallen tree: server ticks heard over two wall seconds.
    // The pace is the release build's on a quiet machine: checked when MV_PACE_CHECKS is set,
    // printed otherwise.
    const std::uint32_t first_tick = heard_tick(*m_watcher);
    const auto from = std::chrono::steady_clock::now();
    pump_all_for(std::chrono::seconds(2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double rate = (heard_tick(*m_watcher) - first_tick) / seconds;
    std::cout << "[ measure  ] server ticks a second after the fall: " << rate << "\n";
    RecordProperty("ticks_per_second_after_the_fall", std::to_string(rate));
    if (server_binary() == server_test::release_server_binary() && std::getenv("MV_PACE_CHECKS") != nullptr)
        EXPECT_GE(rate, 59.0);

    // The save: 0x0200 for every felled tree, 0 for the rest.
    ASSERT_TRUE(save_all()) << m_server->output();
    std::set<std::uint32_t> felled;
    for (const heard_fall& heard : falls_heard(*m_watcher))
        felled.insert(heard.tree_index);
    const std::vector<std::uint16_t> saved = server_test::island_tree_states(saved_trees());
    ASSERT_EQ(saved.size(), island_trees);
    for (std::uint32_t i = 0; i < island_trees; ++i)
        EXPECT_EQ(saved[i], felled.contains(i) ? 0x0200 : 0) << i;

    // After a restart the file still says so, and a joining player hears the same states.
    m_watcher.reset();
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return !server_test::tree_stream_sent(admin()).empty(); }))
        << m_server->output();
    EXPECT_EQ(server_test::tree_stream_sent(admin()).size(), tree_stream_bytes);
    EXPECT_EQ(server_test::island_tree_states(server_test::tree_stream_sent(admin())), saved);
    ASSERT_TRUE(save_all()) << m_server->output();
    EXPECT_EQ(server_test::island_tree_states(saved_trees()), saved);
    EXPECT_FALSE(server_test::holds_nan(saved_scene()));
    // Fallen bodies are not saved: id 0 has none to answer for.
    admin().queue_requests([](c_client_to_server_request_queue& requests)
                           { queue_request_sync_tree_velocity(requests, 0); });
    pump_all_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(spins_heard(admin()).empty());
}

} // namespace
