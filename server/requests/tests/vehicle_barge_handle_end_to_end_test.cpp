// The real server program with its default settings: an admin spawns the crew barge on the water,
// stands 2.5 m out from one of its handles and takes hold of it. The server pulls the barge by the
// handle and tells the admin's client of every pull on the barge's body (event 49); the save that
// follows has the handle within reach of the character and the barge nearer to it than it was
// spawned.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/boat_pair_server.h"
#include "server/requests/tests/saved_scene_text.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <string>

namespace
{

constexpr std::chrono::milliseconds handle_barge_answer_limit{20000};
// The pull's first event must come within this much of the grab.
constexpr std::chrono::milliseconds barge_pull_limit{5000};
const vx_vec3d barge_spawn{250.0, 0.5, 40.0};
// The starboard handle's voxel, and its place against the barge's voxel origin (0.25 m a voxel).
const vx_vec3i barge_handle{3, 2, 4};
const vx_vec3d barge_handle_offset{0.75, 0.5, 1.0};

struct saved_pose
{
    vx_vec3d position{std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    // x, y, z, w
    std::array<double, 4> rotation{0.0, 0.0, 0.0, 1.0};
};

// Body 0's saved physics transform (its centre of mass) in the vehicle's state file.
saved_pose saved_barge_body(const std::string& state)
{
    saved_pose pose;
    const std::size_t at = state.find("<b_0>");
    if (at == std::string::npos)
        return pose;
    pose.position = {server_test::attribute_after(state, at, "pos", "x"),
                     server_test::attribute_after(state, at, "pos", "y"),
                     server_test::attribute_after(state, at, "pos", "z")};
    const char* axes[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i)
        pose.rotation[i] = server_test::attribute_after(state, at, "rot", axes[i]);
    return pose;
}

double horizontal_distance(const vx_vec3d& a, const vx_vec3d& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Every event 49 naming the vehicle's body 0.
std::size_t barge_pulls(c_server_test_client& client, std::uint32_t vehicle_id)
{
    std::size_t count = 0;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_handle_force::kind_id)
                continue;
            const auto& force = static_cast<const c_server_to_client_event_handle_force&>(*event);
            count += force.vehicle_id == vehicle_id && force.body_index == 0 ? 1 : 0;
        }
    }
    return count;
}

// v turned by the unit quaternion q (x, y, z, w).
vx_vec3d turned(const std::array<double, 4>& q, const vx_vec3d& v)
{
    const std::array<double, 3> t = quaternion_turned(q, {v.x, v.y, v.z});
    return {t[0], t[1], t[2]};
}

class ServerBargeHandle : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerBargeHandle() : boat_pair_server("mv_server_barge_handle_", handle_barge_answer_limit) {}

    std::string scene_file() const { return file_text(m_folder + "saves/autosave_server/scene.xml"); }
};

TEST_F(ServerBargeHandle, AHeldHandlePullsTheBargeTowardsTheCharacter)
{
    spawn("data/debris/crew_barge.xml", barge_spawn);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    const std::uint32_t barge = spawned_id(0);
    // The body's centre as spawned: the barge starts unturned, so the handle lies at the same
    // offset from it ever after, turned with the body.
    ASSERT_TRUE(save(admin)) << m_server->output();
    const saved_pose spawned = saved_barge_body(state_file(barge));
    ASSERT_TRUE(std::isfinite(spawned.position.x)) << state_file(barge);
    // 2.5 m out to starboard of the handle, at its height.
    const vx_vec3d handle_at = barge_spawn + barge_handle_offset;
    const vx_vec3d stand = handle_at + vx_vec3d(2.5, 0.0, 0.0);
    stand_at(stand);
    // Standing there once a save shows it (the claims keep it there).
    ASSERT_TRUE(save_standing()) << m_server->output();
    std::optional<vx_vec3d> before = saved_character_position(scene_file());
    ASSERT_TRUE(before.has_value()) << scene_file();
    EXPECT_LT(horizontal_distance(*before, stand), 0.5) << before->x << ", " << before->z;

    admin.queue_requests(
        [barge](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_attach_to_handle>();
            request->vehicle_id = barge;
            request->body_index = 0;
            request->voxel = barge_handle;
            request->flag_a = true;
            requests.push(std::move(request));
        });
    ASSERT_TRUE(pump_standing_until([&] { return barge_pulls(admin, barge) > 0; }, barge_pull_limit))
        << m_server->output();

    pump_standing_for(std::chrono::seconds(4));
    ASSERT_TRUE(save_standing()) << m_server->output();
    const std::string state = state_file(barge);
    const std::string scene = scene_file();
    const std::optional<vx_vec3d> character = saved_character_position(scene);
    ASSERT_TRUE(character.has_value()) << scene;
    const saved_pose body = saved_barge_body(state);
    ASSERT_TRUE(std::isfinite(body.position.x)) << state;

    const vx_vec3d handle_now = body.position + turned(body.rotation, handle_at - spawned.position);
    EXPECT_LT((handle_now - *character).length(), 2.0)
        << "handle (" << handle_now.x << ", " << handle_now.y << ", " << handle_now.z << ")\n"
        << state;
    EXPECT_GE(horizontal_distance(spawned.position, *character) -
                  horizontal_distance(body.position, *character),
              0.5)
        << state;
    EXPECT_FALSE(server_test::holds_nan(state)) << state;
    EXPECT_FALSE(server_test::holds_nan(scene));
}

} // namespace
