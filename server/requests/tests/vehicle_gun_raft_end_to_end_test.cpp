// The real server program with its default settings: an admin spawns the gun raft on open water
// and a second player watches from far away. The raft's boxes are filled at spawn and its belt and
// gun stand empty. Standing beside the raft, the admin unloads 50 rounds from the belt box into its
// large-item slot (every player is told) and loads one into the first belt link. The far player's
// unload (300 m off), a load naming 50 high-explosive rounds the admin does not hold and the
// admin's own load from 30 m off are dropped with a console line each and change nothing. Across a restart
// the counters, the link's round and the admin's item stay as saved, and no saved file holds "nan" or "inf".

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/saved_scene_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds raft_answer_limit{30000};
const vx_vec3d raft_at{312.0, 0.5, 40.0};
// The raft's parts, by their place in its body's component list (96 deck blocks first; the two
// layers of blocks below the deck that carry the boxes' weight come after the parts).
constexpr int belt_box_index = 96;
constexpr int first_link_index = 97;
constexpr int second_link_index = 98;
constexpr int gun_index = 99;
constexpr int cannon_box_index = 100;
const vx_vec3i belt_box_voxel{1, 1, 1};
const vx_vec3i first_link_voxel{2, 1, 1};
const vx_vec3i second_link_voxel{3, 1, 1};
// The large-item slot.
constexpr std::uint32_t large_slot = 1;

// The record `<c_N ...>` of a saved state's first body, up to its end; empty when absent.
std::string part_record(const std::string& state, int index)
{
    const std::string name = "c_" + std::to_string(index);
    const std::size_t at = state.find("<" + name + " ");
    const std::size_t at_bare = state.find("<" + name + ">");
    const std::size_t from = std::min(at, at_bare);
    if (from == std::string::npos)
        return {};
    const std::size_t end = state.find("</" + name + ">", from);
    const std::size_t closed = state.find("/>", from);
    return state.substr(from, std::min(end, closed == std::string::npos ? end : closed + 2) - from);
}

// The value of an attribute of the record's own element (not of its children); empty when absent.
std::string own_attribute(const std::string& record, const std::string& key)
{
    const std::size_t element_end = record.find('>');
    const std::size_t at = record.find(" " + key + "=\"");
    if (at == std::string::npos || at > element_end)
        return {};
    const std::size_t value = at + key.size() + 3;
    return record.substr(value, record.find('"', value) - value);
}

std::size_t raft_line_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ServerGunRaft : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerGunRaft() : admin_vehicle_end_to_end_server(raft_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_gun_raft_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        write_config(admin().player_id());
        start();
        join(admin(), "Keeper");
    }

    std::uint32_t raft() const { return spawned_id(0); }

    void reload(c_server_test_client& client, const vx_vec3i& voxel, const c_inventory_slot& item,
                bool unload)
    {
        client.queue_requests(
            [=, raft = raft()](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_reload_ammo_belt>();
                request->vehicle_id = raft;
                request->body_index = 0;
                request->voxel = voxel;
                request->slot_index = large_slot;
                request->item = item;
                request->flag = unload;
                requests.push(std::move(request));
            });
    }

    // Event 33 as a client heard it for the raft.
    std::size_t reloads_heard(c_server_test_client& client)
    {
        std::size_t n = 0;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_reload_ammo_belt::kind_id)
                    continue;
                n += static_cast<const c_server_to_client_event_reload_ammo_belt&>(*event).vehicle_id ==
                     raft();
            }
        }
        return n;
    }

    std::optional<vx_vec3d> character_position(c_server_test_client& client)
    {
        std::optional<vx_vec3d> found;
        const std::uint32_t own = client.own_character();
        server_test::for_each_added_object(client,
                                           [&](std::uint32_t id, const c_object_record& record)
                                           {
                                               if (id == own && own != 0)
                                                   found = record.position();
                                           });
        return found;
    }
};

TEST_F(ServerGunRaft, RoundsMoveByHandOnlyForTheItemHeldWithinReachAndStayAcrossARestart)
{
    m_watcher = std::make_unique<c_server_test_client>();
    join(*m_watcher, "Pilot");
    ASSERT_TRUE(pump_all([&] { return admin().own_character() != 0 && m_watcher->own_character() != 0; }))
        << m_server->output();
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(raft_at);
            request->file_path = vx_string("data/debris/gun_raft.xml");
            requests.push(std::move(request));
        });
    ASSERT_TRUE(all_added(admin(), 1)) << m_server->output();
    pump_all_for(std::chrono::seconds(3));

    // Filled at spawn; the belt and the gun stand empty.
    ASSERT_TRUE(save_all()) << m_server->output();
    std::string state = state_file(raft());
    ASSERT_FALSE(part_record(state, gun_index).empty()) << state;
    EXPECT_EQ(own_attribute(part_record(state, belt_box_index), "ammo_storage0"), "200") << state;
    EXPECT_EQ(own_attribute(part_record(state, cannon_box_index), "ammo_storage1"), "500") << state;
    for (const int piece : {first_link_index, second_link_index, gun_index})
        EXPECT_EQ(own_attribute(part_record(state, piece), "ammo_loaded"), "") << piece << ": 0 is left out";
    // (7 x 4 + 13 x 1 + 11 x 1 + 31744) mod 30.
    EXPECT_EQ(own_attribute(part_record(state, gun_index), "rng"), "26");
    ASSERT_EQ(keeper_slot(saved_scene(), large_slot), "") << "the large-item slot starts empty";
    const double raft_height = server_test::attribute_after(state, state.find("<b_0"), "pos", "y");
    EXPECT_NEAR(raft_height, 0.0, 1.5) << "afloat on open water: " << state.substr(0, 400);

    // Beside the raft, the admin unloads the belt box into its empty active slot.
    m_stand = raft_at + vx_vec3d(0.5, 1.5, -0.75);
    server_test::queue_teleport(admin(), *m_stand);
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto select = vx_make_owned<c_client_to_server_request_set_active_inventory_slot>();
            select->slot_index = large_slot;
            requests.push(std::move(select));
        });
    pump_all_for(std::chrono::seconds(1));
    const std::optional<vx_vec3d> watcher_at = character_position(*m_watcher);
    ASSERT_TRUE(watcher_at.has_value());
    EXPECT_GE(watcher_at->distance(raft_at), 300.0) << "the watcher stays 300 m from the raft";

    reload(admin(), belt_box_voxel, c_inventory_slot{}, true);
    ASSERT_TRUE(pump_all([&] { return reloads_heard(*m_watcher) >= 1; })) << m_server->output();
    ASSERT_TRUE(save_until(
        [](const std::string& s, const std::string& scene)
        {
            return own_attribute(part_record(s, belt_box_index), "ammo_storage0") == "150" &&
                   keeper_slot(scene, large_slot).find("item=\"42\"") != std::string::npos;
        }))
        << state_file(raft()) << keeper_slot(saved_scene(), large_slot) << m_server->output();
    EXPECT_NE(keeper_slot(saved_scene(), large_slot).find("uses=\"50\""), std::string::npos)
        << keeper_slot(saved_scene(), large_slot);

    // One round of that item into the first link.
    c_inventory_slot held = c_inventory_slot::construct_item(42);
    held.uses = 50;
    reload(admin(), first_link_voxel, held, false);
    ASSERT_TRUE(save_until(
        [](const std::string& s, const std::string& scene)
        {
            return own_attribute(part_record(s, first_link_index), "ammo_loaded") == "1" &&
                   keeper_slot(scene, large_slot).find("uses=\"49\"") != std::string::npos;
        }))
        << state_file(raft()) << keeper_slot(saved_scene(), large_slot) << m_server->output();

    // The far player's unload: one line, nothing moves.
    const std::string dropped = "Dropped weapon reload of peer";
    const std::size_t far_lines = raft_line_count(m_server->output(), "out of reach");
    reload(*m_watcher, belt_box_voxel, c_inventory_slot{}, true);
    ASSERT_TRUE(pump_all([&] { return raft_line_count(m_server->output(), "out of reach") > far_lines; }))
        << m_server->output();
    EXPECT_EQ(raft_line_count(m_server->output(), "out of reach"), far_lines + 1);

    // 50 high-explosive rounds the admin does not hold (its slot holds 49 kinetic ones).
    const std::size_t forged_lines = raft_line_count(m_server->output(), "not the one the character holds");
    c_inventory_slot forged = c_inventory_slot::construct_item(43);
    forged.uses = 50;
    reload(admin(), second_link_voxel, forged, false);
    ASSERT_TRUE(pump_all(
        [&]
        { return raft_line_count(m_server->output(), "not the one the character holds") > forged_lines; }))
        << m_server->output();
    EXPECT_GE(raft_line_count(m_server->output(), dropped), 2u);

    // The admin itself, 30 m off the raft: out of reach with the very item it holds.
    m_stand = raft_at + vx_vec3d(30.0, 0.5, 0.0);
    server_test::queue_teleport(admin(), *m_stand);
    pump_all_for(std::chrono::seconds(1));
    const std::size_t near_lines = raft_line_count(m_server->output(), "out of reach");
    c_inventory_slot kept = c_inventory_slot::construct_item(42);
    kept.uses = 49;
    reload(admin(), second_link_voxel, kept, false);
    ASSERT_TRUE(pump_all([&] { return raft_line_count(m_server->output(), "out of reach") > near_lines; }))
        << m_server->output();
    pump_all_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(save_all());
    state = state_file(raft());
    EXPECT_EQ(own_attribute(part_record(state, belt_box_index), "ammo_storage0"), "150") << state;
    EXPECT_EQ(own_attribute(part_record(state, second_link_index), "ammo_loaded"), "") << state;
    EXPECT_NE(keeper_slot(saved_scene(), large_slot).find("uses=\"49\""), std::string::npos);
    EXPECT_EQ(reloads_heard(*m_watcher), 2u) << "the unload and the load, nothing else";

    // After a restart on that save.
    m_watcher.reset();
    m_stand.reset();
    stop();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    ASSERT_TRUE(pump_all([&] { return server_test::vehicle_added(admin(), raft()); })) << m_server->output();
    std::filesystem::remove(m_folder + "saves/autosave_server/vehicles/" + std::to_string(raft()) +
                            "_state.xml");
    ASSERT_TRUE(save_until([](const std::string& s, const std::string&)
                           { return !part_record(s, gun_index).empty(); }))
        << m_server->output();
    state = state_file(raft());
    EXPECT_EQ(own_attribute(part_record(state, belt_box_index), "ammo_storage0"), "150") << state;
    EXPECT_EQ(own_attribute(part_record(state, cannon_box_index), "ammo_storage1"), "500") << state;
    EXPECT_EQ(own_attribute(part_record(state, first_link_index), "ammo_loaded"), "1") << state;
    EXPECT_EQ(own_attribute(part_record(state, gun_index), "rng"), "26");
    const std::string slot = keeper_slot(saved_scene(), large_slot);
    EXPECT_NE(slot.find("item=\"42\""), std::string::npos) << slot;
    EXPECT_NE(slot.find("uses=\"49\""), std::string::npos) << slot;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(m_folder + "saves/autosave_server"))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
    }
}

} // namespace
