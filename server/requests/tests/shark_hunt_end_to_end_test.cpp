// The real server program with "sharks" on and an add-on of the project's own ("shark_hunt" beside
// this file) that spawns, when the first player joins, a shark of size 1 in the water east of the
// start island. The joining admin's client reads the shark's decisions from event 105: it takes
// the admin's character as prey (state 1), and its first circle step aims 92 m from the
// character, below the surface. After a restart with "sharks" off (a new world) the new shark only
// wanders. Wild sharks of the open-sea tiles may hunt and wander beside it, so its events are told
// apart by its object id.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds hunt_answer_limit{20000};
constexpr const char* hunt_scene = "saves/autosave_server/scene.xml";

struct shark_state
{
    std::uint32_t object_id = 0;
    vx_vec3 heading;
    vx_vec3d target;
    std::int32_t state = 0;
};

// Every event 105 the client received, in order; only those of `object_id` unless it is 0.
std::vector<shark_state> shark_states(c_server_test_client& client, std::uint32_t object_id = 0)
{
    std::vector<shark_state> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_shark_state::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_set_shark_state&>(*event);
            if (object_id == 0 || e.object_id == object_id)
                found.push_back({e.object_id, e.vector, e.position, e.value.as<std::int32_t>()});
        }
    }
    return found;
}

// Where the add-on spawns its shark, and how far from there the shark may have swum when the
// client is first told of it (wide for a loaded machine; the open sea's wild sharks start 285 m
// or more away).
const vx_vec3d addon_shark_spawn{215.0, -5.0, 0.0};
constexpr double addon_shark_reach = 100.0;

// The id of the add-on's shark from the object records the client was sent (event 74): a shark
// of size 1 near the add-on's spawn point (wild sharks are drawn 0.5 to 2 and placed 10 m deep
// in the open sea). 0 until it came.
std::uint32_t addon_shark_id(c_server_test_client& client)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_add_object::kind_id)
                continue;
            const auto& add = static_cast<const c_server_to_client_event_add_object&>(*event);
            c_object_record record;
            if (!record.read_binary_snapshot({add.object_data.data(), add.object_data.size()}) ||
                record.type != dynamic_object_type_animal || record.animal_type != 0 ||
                record.animal_scale != 1.0f)
                continue;
            const vx_vec3d at = record.transform.translation();
            if (std::hypot(at.x - addon_shark_spawn.x, at.z - addon_shark_spawn.z) < addon_shark_reach)
                return add.object_id;
        }
    }
    return 0;
}

class ServerSharkHunt : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The wandering is watched for a stretch of game time, in the server's ticks.
    ServerSharkHunt() : vehicle_end_to_end_server(hunt_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_shark_hunt_");
        install_addon("shark_hunt", "shark_hunt", {"playlist.xml", "script.lua"},
                      {admin.player_id(), again.player_id()});
    }

    // Joins the client and waits for the add-on's shark; its id, 0 when none was announced.
    std::uint32_t join_and_find_shark(c_server_test_client& client, const char* name)
    {
        join(client, name);
        std::uint32_t shark = 0;
        EXPECT_TRUE(client.pump_until([&] { return (shark = addon_shark_id(client)) != 0; }, m_answer_limit))
            << m_server->output();
        return shark;
    }

    // Listens for `span` of ticks: the add-on's shark is heard, and no shark leaves its wandering.
    void expect_only_wandering(c_server_test_client& client, std::uint32_t shark,
                               std::chrono::milliseconds span)
    {
        EXPECT_TRUE(pump_server_ticks(client, ticks_in(span))) << m_server->output();
        EXPECT_FALSE(shark_states(client, shark).empty());
        for (const shark_state& s : shark_states(client))
            EXPECT_EQ(s.state, 0) << "shark " << s.object_id;
    }

    std::string scene_text() const { return file_text(m_folder + hunt_scene); }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerSharkHunt, TheSharkCirclesTheAdminAndOnlyWandersWithSharksOff)
{
    set_config_switch("sharks", true);
    start();
    const std::uint32_t shark = join_and_find_shark(admin, "Bait");
    ASSERT_NE(shark, 0u);
    // Taken as prey at its first wander step.
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            for (const shark_state& s : shark_states(admin, shark))
                if (s.state == 1)
                    return true;
            return false;
        },
        m_answer_limit))
        << m_server->output();
    // The next change of a hunting shark is its first circle step (at most 9 s later).
    std::optional<shark_state> circle;
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            const std::vector<shark_state> states = shark_states(admin, shark);
            bool hunting = false;
            for (const shark_state& s : states)
            {
                if (hunting)
                {
                    circle = s;
                    return true;
                }
                hunting = s.state == 1;
            }
            return false;
        },
        m_answer_limit));
    ASSERT_TRUE(circle.has_value());
    EXPECT_EQ(circle->state, 1);
    EXPECT_LE(circle->target.y, -0.5);
    EXPECT_NEAR(circle->heading.length(), 1.0f, 1e-4f);

    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string text = scene_text();
    const std::optional<vx_vec3d> bait = saved_character_position(text);
    ASSERT_TRUE(bait.has_value()) << text;
    EXPECT_NEAR(std::hypot(circle->target.x - bait->x, circle->target.z - bait->z), 92.0, 0.5);
    EXPECT_FALSE(server_test::holds_nan(text));

    // With "sharks" off a new shark never leaves its wandering, for a minute of game time. A saved
    // world keeps the settings it was saved with, so the restart makes a new one.
    stop();
    set_config_switch("sharks", false);
    std::error_code ec;
    std::filesystem::remove_all(m_folder + "saves", ec);
    std::filesystem::remove_all(m_folder + "working_server", ec);
    start();
    const std::uint32_t wanderer = join_and_find_shark(again, "Swimmer");
    ASSERT_NE(wanderer, 0u);
    expect_only_wandering(again, wanderer, std::chrono::minutes(1));
}

} // namespace
