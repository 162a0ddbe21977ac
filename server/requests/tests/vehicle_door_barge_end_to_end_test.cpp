// The real server program with its default settings: an admin spawns the door barge and stands
// on it; a second player watches. The sliding door opens from its gate; opening the unlocked
// hinged door is told to every player and swings its leaf open. Opening the locked door, or naming
// the unlocked hinged door with the sliding flag, is dropped with a console line each: the watcher
// hears nothing and the sender alone is told the door's real state (closed, hinged).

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
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds barge_answer_limit{20000};
const vx_vec3i locked_door{4, 1, 2};
const vx_vec3i unlocked_door{6, 1, 2};
const vx_vec3d barge_at{250.0, 0.5, 40.0};

// What an event 142 said: open, and the sliding flag.
struct door_event
{
    bool open = false;
    bool sliding = false;
};

// Every event 142 the client received for the barge at the voxel, oldest first.
std::vector<door_event> door_events(c_server_test_client& client, std::uint32_t barge_id,
                                    const vx_vec3i& voxel)
{
    std::vector<door_event> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_manual_door::kind_id)
                continue;
            const auto& door = static_cast<const c_server_to_client_event_set_manual_door&>(*event);
            if (door.vehicle_id == barge_id && door.voxel == voxel)
                found.push_back({door.flag_a, door.flag_b});
        }
    }
    return found;
}

// A saved transform: position, and rotation as x, y, z, w.
struct barge_transform
{
    std::array<double, 3> position{};
    std::array<double, 4> rotation{};
};

barge_transform barge_transform_after(const std::string& text, std::size_t from)
{
    barge_transform t;
    const char* axes[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 3; ++i)
        t.position[i] = server_test::attribute_after(text, from, "pos", axes[i]);
    for (int i = 0; i < 4; ++i)
        t.rotation[i] = server_test::attribute_after(text, from, "rot", axes[i]);
    return t;
}

// A world point in the frame of the body (its origin at the centre of mass).
std::array<double, 3> barge_in_body(const barge_transform& body, const std::array<double, 3>& point)
{
    return quaternion_turned(
        body.rotation,
        {point[0] - body.position[0], point[1] - body.position[1], point[2] - body.position[2]}, true);
}

// The angle between two saved rotations, in degrees.
double barge_angle_between(const std::array<double, 4>& a, const std::array<double, 4>& b)
{
    const double dot = std::abs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
    return 2.0 * std::acos(std::min(dot, 1.0)) * 180.0 / std::numbers::pi;
}

// The records of a saved state's first body that hold a door leaf, in component order (the
// sliding door, the locked door, the unlocked door).
std::vector<std::string> barge_door_records(const std::string& state)
{
    std::vector<std::string> found;
    const std::size_t body_end = state.find("</b_0>");
    for (std::size_t at = state.find("<c_"); at != std::string::npos && at < body_end;
         at = state.find("<c_", at + 1))
    {
        const std::size_t name_end = state.find_first_of(" />", at);
        const std::string name = state.substr(at + 1, name_end - at - 1);
        const std::size_t end = state.find("</" + name + ">", at);
        if (end == std::string::npos || end > body_end)
            continue;
        const std::string record = state.substr(at, end - at);
        if (record.find("<door_physics") != std::string::npos)
            found.push_back(record);
    }
    return found;
}

bool barge_flag_on(const std::string& record, const std::string& name)
{
    return record.find(" " + name + "=\"true\"") < record.find('>');
}

std::size_t line_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ServerDoorBarge : public server_test::boat_pair_server
{
protected:
    ServerDoorBarge() : boat_pair_server("mv_server_doors_", barge_answer_limit) {}

    std::uint32_t barge_id() const { return spawned_id(0); }

    void door_request(const vx_vec3i& voxel, bool open, bool sliding)
    {
        admin.queue_requests(
            [voxel, open, sliding, barge = barge_id()](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_set_manual_door>();
                request->vehicle_id = barge;
                request->voxel = voxel;
                request->flag_a = open;
                request->flag_b = sliding;
                requests.push(std::move(request));
            });
    }

    static vx_vec3d deck_point() { return {barge_at.x + 1.25, barge_at.y + 1.0, barge_at.z + 0.5}; }

    // The server moves the admin's character onto the barge's deck (a claimed position may only
    // walk), and the admin reports itself there from then on.
    void stand_on_barge()
    {
        admin.queue_requests(
            [](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_teleport>();
                request->position = deck_point();
                requests.push(std::move(request));
            });
        m_on_barge = true;
    }

    // Pumps both clients (a client left unread falls behind) until `done` holds.
    bool pump_both(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + barge_answer_limit;
        while (std::chrono::steady_clock::now() < end)
        {
            // Once on the deck, the admin keeps reporting itself there.
            if (m_on_barge && std::chrono::steady_clock::now() >= m_next_report)
            {
                server_test::queue_position_claim(admin, deck_point());
                m_next_report = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            }
            admin.pump();
            watcher.pump();
            // Reads what the server wrote so far (the text never comes).
            (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(0));
            if (done())
                return true;
            std::this_thread::sleep_for(
                std::chrono::milliseconds(c_server_test_client::pump_pause_ms({&admin, &watcher})));
        }
        return done();
    }
    void pump_both_for(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)pump_both([&] { return std::chrono::steady_clock::now() >= end; });
    }

    // Pumps both clients until the server printed one more line holding `what`.
    bool one_more_line(const std::string& what, std::size_t before)
    {
        return pump_both(
            [&]
            {
                (void)m_server->wait_for_output("\x01", std::chrono::milliseconds(5));
                return line_count(m_server->output(), what) > before;
            });
    }

    // "?save" from the admin, both clients read meanwhile; the barge's saved state, empty when the
    // save did not answer.
    std::string save_barge()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(admin, done);
        admin.say("?save");
        if (!pump_both([&] { return server_test::chat_count(admin, done) > before; }))
            return {};
        return state_file(barge_id());
    }

    c_server_test_client watcher;
    bool m_on_barge = false;
    std::chrono::steady_clock::time_point m_next_report{};
};

TEST_F(ServerDoorBarge, NoPlayerOpensALockedDoor)
{
    join(watcher, "Pilot");
    ASSERT_TRUE(pump_both([&] { return admin.own_character() != 0 && watcher.own_character() != 0; }))
        << m_server->output();
    spawn("data/debris/door_barge.xml", barge_at);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    stand_on_barge();
    // The gates reach the doors within a few ticks.
    pump_both_for(std::chrono::seconds(2));

    // The locked door stays shut: one line, the watcher hears nothing, the sender the truth.
    const std::string dropped = "Dropped manual door of peer";
    const std::size_t lines = line_count(m_server->output(), dropped);
    door_request(locked_door, true, false);
    ASSERT_TRUE(one_more_line(dropped, lines)) << m_server->output();
    // For its lock, not for a deck out of reach.
    EXPECT_EQ(line_count(m_server->output(), "the door is locked"), 1u) << m_server->output();
    ASSERT_TRUE(pump_both([&] { return !door_events(admin, barge_id(), locked_door).empty(); }))
        << m_server->output();
    EXPECT_FALSE(door_events(admin, barge_id(), locked_door).back().open) << "the real state: closed";
    EXPECT_FALSE(door_events(admin, barge_id(), locked_door).back().sliding);

    // The unlocked door named with the sliding flag: dropped the same way (its line may fall
    // within the drop log's rate limit).
    const std::size_t seen = door_events(admin, barge_id(), unlocked_door).size();
    door_request(unlocked_door, false, true);
    ASSERT_TRUE(pump_both([&] { return door_events(admin, barge_id(), unlocked_door).size() > seen; }))
        << m_server->output();
    EXPECT_FALSE(door_events(admin, barge_id(), unlocked_door).back().open) << "still closed";
    EXPECT_FALSE(door_events(admin, barge_id(), unlocked_door).back().sliding) << "the hinged class";

    pump_both_for(std::chrono::seconds(1));
    EXPECT_TRUE(door_events(watcher, barge_id(), locked_door).empty());
    EXPECT_TRUE(door_events(watcher, barge_id(), unlocked_door).empty());
}

// Where the hinged door's leaf hangs on its hinge: the pivot lies half a metre along the leaf's
// own -z from its centre, and a quarter metre along the body's -x from the door's voxel centre.
// Returns the voxel centre, in the body's frame.
std::array<double, 3> barge_hinged_door_centre(const barge_transform& body, const barge_transform& leaf)
{
    const std::array<double, 3> arm = quaternion_turned(leaf.rotation, {0.0, 0.0, -0.5});
    const std::array<double, 3> pivot = barge_in_body(
        body, {leaf.position[0] + arm[0], leaf.position[1] + arm[1], leaf.position[2] + arm[2]});
    return {pivot[0] + 0.25, pivot[1], pivot[2]};
}

TEST_F(ServerDoorBarge, AnUnlockedDoorOpensForEveryPlayer)
{
    join(watcher, "Pilot");
    ASSERT_TRUE(pump_both([&] { return admin.own_character() != 0 && watcher.own_character() != 0; }))
        << m_server->output();
    spawn("data/debris/door_barge.xml", barge_at);
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    const auto spawned = std::chrono::steady_clock::now();
    stand_on_barge();
    pump_both_for(std::chrono::duration_cast<std::chrono::milliseconds>(spawned + std::chrono::seconds(5) -
                                                                        std::chrono::steady_clock::now()));

    // The sliding door stands open from its gate: its leaf at least 0.2 m from where it started,
    // its voxel's centre, three voxels along -x from the locked door's.
    std::string state = save_barge();
    ASSERT_FALSE(state.empty()) << m_server->output();
    const barge_transform body = barge_transform_after(state, state.find("<b_0>"));
    std::vector<std::string> doors = barge_door_records(state);
    ASSERT_EQ(doors.size(), 3u) << state;
    EXPECT_TRUE(barge_flag_on(doors[0], "is_on")) << doors[0];
    const barge_transform sliding = barge_transform_after(doors[0], doors[0].find("<door_physics"));
    const barge_transform locked = barge_transform_after(doors[1], doors[1].find("<door_physics"));
    const std::array<double, 3> locked_centre = barge_hinged_door_centre(body, locked);
    const std::array<double, 3> start{locked_centre[0] - 0.75, locked_centre[1], locked_centre[2]};
    const std::array<double, 3> leaf = barge_in_body(body, sliding.position);
    const double moved = std::hypot(leaf[0] - start[0], leaf[1] - start[1], leaf[2] - start[2]);
    EXPECT_GE(moved, 0.2) << state;
    EXPECT_FALSE(barge_flag_on(doors[1], "is_open")) << doors[1];
    EXPECT_FALSE(barge_flag_on(doors[2], "is_open")) << doors[2];

    // Opening the unlocked door: every player is told, and the next save shows it open with its
    // leaf turned at least 60 degrees from the locked door's, which stays shut.
    door_request(unlocked_door, true, false);
    ASSERT_TRUE(pump_both(
        [&]
        {
            const auto open_told = [&](c_server_test_client& client)
            {
                const std::vector<door_event> events = door_events(client, barge_id(), unlocked_door);
                return std::any_of(events.begin(), events.end(),
                                   [](const door_event& e) { return e.open && !e.sliding; });
            };
            return open_told(admin) && open_told(watcher);
        }))
        << "admin told " << door_events(admin, barge_id(), unlocked_door).size() << ", watcher told "
        << door_events(watcher, barge_id(), unlocked_door).size() << "\n"
        << m_server->output();
    // The leaf swings within about a second.
    pump_both_for(std::chrono::seconds(2));
    state = save_barge();
    ASSERT_FALSE(state.empty()) << m_server->output();
    doors = barge_door_records(state);
    ASSERT_EQ(doors.size(), 3u) << state;
    EXPECT_TRUE(barge_flag_on(doors[2], "is_open")) << doors[2];
    EXPECT_FALSE(barge_flag_on(doors[1], "is_open")) << doors[1];
    const barge_transform opened = barge_transform_after(doors[2], doors[2].find("<door_physics"));
    const barge_transform shut = barge_transform_after(doors[1], doors[1].find("<door_physics"));
    EXPECT_GE(barge_angle_between(opened.rotation, shut.rotation), 60.0) << state;
    EXPECT_FALSE(server_test::holds_nan(state)) << state;
}

} // namespace
