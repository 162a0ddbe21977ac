// The real server program with its default settings: an admin spawns two dock boats whose docking
// doors face each other 0.6 m apart, and two coupler rafts whose connectors face each other 0.6 m
// apart; a second player watches. Every player is told of each pair joining (event 46); two saves
// 30 s apart show both pairs joined, each twin held facing its first (turned half a turn about up,
// the anchors together) and boat B at the same place in boat A's frame; after a restart on that
// save both pairs join again, and nothing saved holds "nan" or "inf".

#include "engine/core/math/vx_mat.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/boat_pair_server.h"
#include "server/requests/tests/saved_scene_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <thread>

namespace
{

constexpr std::chrono::milliseconds dock_answer_limit{30000};
constexpr std::chrono::milliseconds dock_join_limit{15000};

// The vehicles in spawn order.
constexpr std::size_t dock_boat_a = 0;
constexpr std::size_t dock_boat_b = 1;
constexpr std::size_t dock_raft_a = 2;
constexpr std::size_t dock_raft_b = 3;

// Each boat's docking door at this voxel; its anchor lies half a voxel out of the bow (+z) from
// the voxel's centre. Each raft's connector likewise, half a voxel out along +x.
const vx_vec3i dock_door_voxel{1, 1, 4};
const vx_vec3d dock_door_anchor{0.25, 0.25, 1.125};
const vx_vec3i dock_connector_voxel{3, 1, 1};
const vx_vec3d dock_connector_anchor{0.875, 0.25, 0.25};
constexpr double dock_gap = 0.6;

const vx_vec3d dock_boat_a_at{250.0, 0.5, 60.0};
const vx_vec3d dock_raft_a_at{275.0, 0.5, 60.0};

// Each body's centre of mass from its origin: a saved transform is that of the centre of mass.
const vx_vec3d dock_boat_centre{0.375, -0.117, -0.347};
const vx_vec3d dock_raft_centre{0.390, -0.187, 0.239};
// A joined twin lies about a millimetre off the pose; one held askew lay 0.6 m or more off it and
// 60 degrees turned.
constexpr double dock_pose_margin = 0.1;
constexpr double dock_turn_cosine = 0.98;

// Where the twin turned half a turn about y stands so that its anchor faces `anchor` of the first
// one `dock_gap` metres away along `out` (the anchor's outward axis).
vx_vec3d dock_facing_twin(const vx_vec3d& first, const vx_vec3d& anchor, const vx_vec3d& out)
{
    // The turned twin's anchor lies at (-x, y, -z) from its origin.
    const vx_vec3d target = first + anchor + out * dock_gap;
    return {target.x + anchor.x, target.y - anchor.y, target.z + anchor.z};
}

struct dock_saved_pose
{
    std::array<double, 3> position{};
    // x, y, z, w
    std::array<double, 4> rotation{};
};

// The saved physics transform of a state's first body; NaN when there is none.
dock_saved_pose dock_first_body_pose(const std::string& state)
{
    dock_saved_pose pose;
    const std::size_t at = state.find("<b_0>");
    const char* axes[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 3; ++i)
        pose.position[i] = at == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                                   : server_test::attribute_after(state, at, "pos", axes[i]);
    for (int i = 0; i < 4; ++i)
        pose.rotation[i] = at == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                                   : server_test::attribute_after(state, at, "rot", axes[i]);
    return pose;
}

// Where body b lies in body a's frame: the offset of their positions turned back by a's rotation.
std::array<double, 3> dock_offset_in_first(const dock_saved_pose& a, const dock_saved_pose& b)
{
    return quaternion_turned(
        a.rotation,
        {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]}, true);
}

// The twin's axis `axis` in the first one's frame.
std::array<double, 3> dock_axis_in_first(const dock_saved_pose& a, const dock_saved_pose& b,
                                         const std::array<double, 3>& axis)
{
    return quaternion_turned(a.rotation, quaternion_turned(b.rotation, axis), true);
}

// Where the facing twin's centre of mass lies in the first one's: the joint's two frames sit at the
// anchors, so the twin's centre is the first's mirrored through the anchor across up.
std::array<double, 3> dock_facing_offset(const vx_vec3d& anchor, const vx_vec3d& centre)
{
    return {2.0 * (anchor.x - centre.x), 0.0, 2.0 * (anchor.z - centre.z)};
}

// The twin faces the first one: its place and its turn in the first one's frame.
void expect_facing(const std::string& first, const std::string& twin, const vx_vec3d& anchor,
                   const vx_vec3d& centre)
{
    const dock_saved_pose a = dock_first_body_pose(first);
    const dock_saved_pose b = dock_first_body_pose(twin);
    const std::array<double, 3> at = dock_offset_in_first(a, b);
    const std::array<double, 3> want = dock_facing_offset(anchor, centre);
    EXPECT_LT(std::hypot(at[0] - want[0], at[1] - want[1], at[2] - want[2]), dock_pose_margin)
        << at[0] << " " << at[1] << " " << at[2] << " against " << want[0] << " " << want[1] << " " << want[2]
        << "\n"
        << first << "\n"
        << twin;
    // Turned half a turn about up: x reversed, y kept.
    const std::array<double, 3> x = dock_axis_in_first(a, b, {1.0, 0.0, 0.0});
    const std::array<double, 3> y = dock_axis_in_first(a, b, {0.0, 1.0, 0.0});
    EXPECT_LT(x[0], -dock_turn_cosine) << x[0] << " " << x[1] << " " << x[2];
    EXPECT_GT(y[1], dock_turn_cosine) << y[0] << " " << y[1] << " " << y[2];
}

// The record's output child `child` reads on.
bool dock_output_on(const std::string& state, const std::string& child)
{
    const std::string record = server_test::component_record(state, "<" + child + " ");
    const std::size_t at = record.find("<" + child + " ");
    return at != std::string::npos && record.find("value=\"true\"", at) < record.find('>', at);
}

class ServerDockAndCoupler : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The joints' hold is checked over half a minute of game time.
    ServerDockAndCoupler() : boat_pair_server("mv_server_dock_coupler_", dock_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    void spawn_turned(const char* path, const vx_vec3d& at, bool turned)
    {
        admin.queue_requests(
            [path, at, turned](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                if (turned)
                    request->transform.set_rotation(vx_mat3_rotation_y(std::numbers::pi_v<float>));
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    // Pumps every client in `clients` (a client left unread falls behind) until `done` holds.
    static bool pump_all(std::initializer_list<c_server_test_client*> clients,
                         const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            const std::uint32_t pause = c_server_test_client::pump_each(clients);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        return done();
    }
    // Pumps both clients until the admin heard `ticks` more of the server's ticks.
    bool pump_both_ticks(std::uint32_t ticks)
    {
        const std::uint32_t from = heard_tick(admin);
        return pump_all(
            {&admin, &watcher}, [&] { return heard_tick(admin) >= from + ticks; },
            std::chrono::milliseconds(ticks * 1000u / 60u * 6u) + m_answer_limit);
    }
    // "?save" from the admin, both clients read meanwhile.
    bool save_both()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(admin, done);
        admin.say("?save");
        return pump_all(
            {&admin, &watcher}, [&] { return server_test::chat_count(admin, done) > before; },
            m_answer_limit);
    }

    c_server_test_client watcher;
};

// Whether the client was told of a joining (event 46) of the two vehicles at the voxel, in
// either order.
bool dock_told_joined(c_server_test_client& client, std::uint32_t a, std::uint32_t b, const vx_vec3i& voxel)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_create_connection::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_create_connection&>(*event);
            if (e.voxel_a == voxel && e.voxel_b == voxel &&
                ((e.vehicle_id_a == a && e.vehicle_id_b == b) ||
                 (e.vehicle_id_a == b && e.vehicle_id_b == a)))
                return true;
        }
    }
    return false;
}

TEST_F(ServerDockAndCoupler, BoatsDockRaftsCoupleAndBothJoinAgainAfterARestart)
{
    join(watcher, "Pilot");
    spawn_turned("data/debris/dock_boat.xml", dock_boat_a_at, false);
    spawn_turned("data/debris/dock_boat.xml",
                 dock_facing_twin(dock_boat_a_at, dock_door_anchor, {0.0, 0.0, 1.0}), true);
    spawn_turned("data/debris/coupler_raft.xml", dock_raft_a_at, false);
    spawn_turned("data/debris/coupler_raft.xml",
                 dock_facing_twin(dock_raft_a_at, dock_connector_anchor, {1.0, 0.0, 0.0}), true);
    ASSERT_TRUE(all_added(admin, 4)) << m_server->output();
    const std::uint32_t boats[] = {spawned_id(dock_boat_a), spawned_id(dock_boat_b)};
    const std::uint32_t rafts[] = {spawned_id(dock_raft_a), spawned_id(dock_raft_b)};

    // Every player hears of both pairs joining.
    const auto all_joined = [&](c_server_test_client& client)
    {
        return dock_told_joined(client, boats[0], boats[1], dock_door_voxel) &&
               dock_told_joined(client, rafts[0], rafts[1], dock_connector_voxel);
    };
    ASSERT_TRUE(pump_all(
        {&admin, &watcher}, [&] { return all_joined(admin) && all_joined(watcher); }, dock_join_limit))
        << "boats told: " << dock_told_joined(admin, boats[0], boats[1], dock_door_voxel)
        << ", rafts told: " << dock_told_joined(admin, rafts[0], rafts[1], dock_connector_voxel) << "\n"
        << m_server->output();

    // Two saves 30 s of ticks apart, once the joint has pulled the pair together (5 s): both pairs
    // joined, the boats held at the same offset.
    ASSERT_TRUE(pump_both_ticks(5 * 60)) << m_server->output();
    ASSERT_TRUE(save_both()) << m_server->output();
    const std::string first_a = state_file(boats[0]);
    const std::string first_b = state_file(boats[1]);
    ASSERT_TRUE(pump_both_ticks(30 * 60)) << m_server->output();
    ASSERT_TRUE(save_both()) << m_server->output();
    const std::string later_a = state_file(boats[0]);
    const std::string later_b = state_file(boats[1]);
    for (const std::string* state : {&first_a, &first_b, &later_a, &later_b})
        EXPECT_TRUE(dock_output_on(*state, "output_connect")) << *state;
    for (const std::uint32_t raft : rafts)
        EXPECT_TRUE(dock_output_on(state_file(raft), "output_bool")) << state_file(raft);

    // Each twin faces its first one in both saves.
    {
        SCOPED_TRACE("boats, first save");
        expect_facing(first_a, first_b, dock_door_anchor, dock_boat_centre);
    }
    {
        SCOPED_TRACE("boats, later save");
        expect_facing(later_a, later_b, dock_door_anchor, dock_boat_centre);
    }
    {
        SCOPED_TRACE("rafts");
        expect_facing(state_file(rafts[0]), state_file(rafts[1]), dock_connector_anchor, dock_raft_centre);
    }

    // Boat B where boat A's frame sees it: the joint holds it there while the pair as a whole
    // rolls and drifts in the swell.
    const std::array<double, 3> held =
        dock_offset_in_first(dock_first_body_pose(first_a), dock_first_body_pose(first_b));
    const std::array<double, 3> still =
        dock_offset_in_first(dock_first_body_pose(later_a), dock_first_body_pose(later_b));
    const double drift = std::hypot(still[0] - held[0], still[1] - held[1], still[2] - held[2]);
    EXPECT_LT(drift, 0.1) << first_a << "\n" << first_b << "\n" << later_a << "\n" << later_b;
    expect_no_nan_in("saves");

    // A restart on that save: both pairs join again, told afresh.
    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(keeper.pump_until([&] { return all_joined(keeper); }, dock_join_limit)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    for (const std::uint32_t boat : boats)
        EXPECT_TRUE(dock_output_on(state_file(boat), "output_connect")) << state_file(boat);
    for (const std::uint32_t raft : rafts)
        EXPECT_TRUE(dock_output_on(state_file(raft), "output_bool")) << state_file(raft);
    expect_no_nan_in("saves");
}

} // namespace
