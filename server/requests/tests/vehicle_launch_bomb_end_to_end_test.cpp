// The real server program with its default settings: an admin spawns the motor launch on the
// water (request 33) and places a bomb on its deck (request 89). The save holds the bomb with the
// launch's id, the hull's id and its offset on the hull; after a restart on that save the bomb is
// stuck to the hull again, and once the launch has run 10 m under its engine the bomb's saved
// place is the hull's saved transform applied to the offset.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/boat_pair_server.h"
#include "server/requests/tests/saved_scene_text.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{

constexpr std::chrono::milliseconds bomb_answer_limit{30000};
constexpr std::chrono::milliseconds bomb_try_limit{5000};
// A request dropped with a line is asked for again after this; one dropped without a line (the
// line's budget spent) after the longer time and the server's ticks: an answer of a bomb made
// comes within a few ticks of the request, far sooner than either.
constexpr std::chrono::milliseconds bomb_line_retry{100};
constexpr std::chrono::milliseconds bomb_silent_retry{1500};
constexpr std::uint32_t bomb_silent_ticks = 120;
constexpr const char* bomb_scene = "saves/autosave_server/scene.xml";
// On the deck, a little aft of the middle, in the hull's frame.
constexpr std::array<double, 3> bomb_offset{0.25, 1.25, -1.0};
// The record reads its bomb back once a tick, before the physics step: at a few metres a second
// it trails the hull by centimetres.
constexpr double on_hull_margin = 0.1;
constexpr double run_after_restart = 10.0;

// The launch's hull: the launch file's first (and only) body.
constexpr std::int32_t hull_id = 1;

struct saved_bomb
{
    std::size_t count = 0;
    std::string vehicle_id;
    std::string body_id;
    std::array<double, 3> offset{};
    std::array<double, 3> position{};
    // The whole element, for messages.
    std::string text;
};

double number_or_zero(const std::string& text)
{
    return text.empty() ? 0.0 : std::stod(text);
}

// The bomb records (type 66) of a saved scene: how many, and the first one's keys.
saved_bomb saved_bomb_of(const std::string& scene)
{
    const std::string dynamics = dynamics_of(scene);
    saved_bomb bomb;
    for (std::size_t at = dynamics.find("<object "); at != std::string::npos;
         at = dynamics.find("<object ", at + 1))
    {
        if (attribute_in_tag(dynamics, at, "type") !=
            std::to_string(static_cast<int>(dynamic_object_type_bomb)))
            continue;
        if (bomb.count++ != 0)
            continue;
        const std::size_t next = dynamics.find("<object ", at + 1);
        bomb.text = dynamics.substr(at, next == std::string::npos ? std::string::npos : next - at);
        bomb.vehicle_id = attribute_in_tag(bomb.text, 0, "bomb_vehicle_id");
        bomb.body_id = attribute_in_tag(bomb.text, 0, "bomb_body_id");
        const std::size_t offset = bomb.text.find("<bomb_body_offset");
        const std::size_t transform = bomb.text.find("<transform");
        for (std::size_t axis = 0; axis < 3; ++axis)
        {
            const char* names[] = {"x", "y", "z"};
            if (offset != std::string::npos)
                bomb.offset[axis] = number_or_zero(attribute_in_tag(bomb.text, offset, names[axis]));
            if (transform != std::string::npos)
                bomb.position[axis] = number_or_zero(
                    attribute_in_tag(bomb.text, transform, ("3" + std::to_string(axis)).c_str()));
        }
    }
    return bomb;
}

struct saved_hull
{
    bool found = false;
    std::array<double, 3> position{};
    // x, y, z, w; the identity is left out of the file.
    std::array<double, 4> rotation{0.0, 0.0, 0.0, 1.0};

    // The point at `offset` in the hull's frame, in the world.
    [[nodiscard]] std::array<double, 3> apply(const std::array<double, 3>& offset) const
    {
        const std::array<double, 3> turned = quaternion_turned(rotation, offset);
        return {position[0] + turned[0], position[1] + turned[1], position[2] + turned[2]};
    }
};

// Body 0's saved physics transform in a vehicle state file.
saved_hull saved_hull_of(const std::string& state)
{
    saved_hull hull;
    const std::size_t body = state.find("<b_0>");
    const std::size_t begin = body == std::string::npos ? body : state.find("<physics", body);
    const std::size_t end = begin == std::string::npos ? begin : state.find("</physics>", begin);
    if (end == std::string::npos)
        return hull;
    const std::string physics = state.substr(begin, end - begin);
    hull.found = true;
    const char* axes[] = {"x", "y", "z", "w"};
    const std::size_t pos = physics.find("<pos ");
    const std::size_t rot = physics.find("<rot ");
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (i < 3 && pos != std::string::npos)
            hull.position[i] = number_or_zero(attribute_in_tag(physics, pos, axes[i]));
        if (rot != std::string::npos)
            hull.rotation[i] = number_or_zero(attribute_in_tag(physics, rot, axes[i]));
    }
    return hull;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

class ServerLaunchBomb : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The runs are game time, waited for in the server's ticks.
    ServerLaunchBomb() : boat_pair_server("mv_server_launch_bomb_", bomb_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    std::string scene_file() const { return file_text(m_folder + bomb_scene); }

    // Request 89: a bomb on the launch's hull at the offset.
    void place_bomb(std::uint32_t launch)
    {
        admin.queue_requests(
            [launch](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_place_bomb>();
                request->vehicle_id = static_cast<std::int32_t>(launch);
                request->body_index = hull_id;
                request->is_attached = false;
                request->value = -1;
                request->transform.set_translation({bomb_offset[0], bomb_offset[1], bomb_offset[2]});
                requests.push(std::move(request));
            });
    }

    bool bomb_told(c_server_test_client& client)
    {
        bool told = false;
        server_test::for_each_added_object(client, [&](std::uint32_t, const c_object_record& record)
                                           { told = told || record.type == dynamic_object_type_bomb; });
        return told;
    }

    std::size_t not_loaded_drops() const
    {
        const std::string line = "bomb dropped: the vehicle is not loaded";
        std::size_t count = 0;
        const std::string& output = m_server->output();
        for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ServerLaunchBomb, ABombOnTheLaunchIsSavedWithItAndStaysOnItsHullAcrossARestart)
{
    spawn("data/debris/motor_launch.xml", {230.0, 0.0, 40.0});
    ASSERT_TRUE(all_added(admin, 1)) << m_server->output();
    const std::uint32_t launch = spawned_id(0);

    // The launch is told of before it has loaded; a bomb for it before then is dropped with a
    // line (a few per interval, then none), and asked for again a little after the line, or once
    // the server has run on well past the request without a word. Not after a fixed few seconds:
    // the unpaced server would spin through them while a loaded machine loads the launch.
    bool told = false;
    const auto place_end = std::chrono::steady_clock::now() + bomb_answer_limit;
    while (!told && std::chrono::steady_clock::now() < place_end)
    {
        const std::size_t drops = not_loaded_drops();
        const std::uint32_t placed_at = heard_tick(admin);
        const auto placed = std::chrono::steady_clock::now();
        place_bomb(launch);
        (void)admin.pump_until(
            [&]
            {
                const auto waited = std::chrono::steady_clock::now() - placed;
                return bomb_told(admin) || (not_loaded_drops() > drops && waited >= bomb_line_retry) ||
                       (waited >= bomb_silent_retry && heard_tick(admin) >= placed_at + bomb_silent_ticks);
            },
            bomb_try_limit);
        told = bomb_told(admin);
    }
    ASSERT_TRUE(told) << m_server->output();

    // Saved with its launch, hull and offset, at the hull's transform applied to the offset.
    ASSERT_TRUE(pump_server_ticks(admin, 2 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const saved_bomb before = saved_bomb_of(scene_file());
    ASSERT_EQ(before.count, 1u) << dynamics_of(scene_file());
    EXPECT_EQ(before.vehicle_id, std::to_string(launch)) << before.text;
    EXPECT_EQ(before.body_id, std::to_string(hull_id)) << before.text;
    for (std::size_t axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(before.offset[axis], bomb_offset[axis], 1e-4) << before.text;
    const saved_hull hull_before = saved_hull_of(state_file(launch));
    ASSERT_TRUE(hull_before.found) << state_file(launch);
    const std::array<double, 3> on_hull_before = hull_before.apply(bomb_offset);
    EXPECT_LT(distance(before.position, on_hull_before), on_hull_margin)
        << "bomb at " << before.position[0] << ", " << before.position[1] << ", " << before.position[2]
        << "; the hull's point at " << on_hull_before[0] << ", " << on_hull_before[1] << ", "
        << on_hull_before[2] << "\n"
        << before.text << "\n"
        << state_file(launch).substr(0, 600);

    // A restart on that save: the launch comes back running, and the bomb sticks to it again.
    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(all_added(keeper, 1)) << m_server->output();
    ASSERT_EQ(spawned_id(0), launch);

    // Saves until the launch has run 10 m from where the save left it; a minute at most.
    saved_hull hull = hull_before;
    double run = 0.0;
    const auto run_end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run < run_after_restart && std::chrono::steady_clock::now() < run_end)
    {
        ASSERT_TRUE(pump_server_ticks(keeper, 2 * 60)) << m_server->output();
        ASSERT_TRUE(save(keeper)) << m_server->output();
        hull = saved_hull_of(state_file(launch));
        ASSERT_TRUE(hull.found) << state_file(launch);
        run = std::hypot(hull.position[0] - hull_before.position[0],
                         hull.position[2] - hull_before.position[2]);
    }
    ASSERT_GE(run, run_after_restart) << state_file(launch);

    const std::string scene = scene_file();
    const saved_bomb after = saved_bomb_of(scene);
    ASSERT_EQ(after.count, 1u) << dynamics_of(scene);
    EXPECT_EQ(after.vehicle_id, std::to_string(launch)) << after.text;
    EXPECT_EQ(after.body_id, std::to_string(hull_id)) << after.text;
    const std::array<double, 3> on_hull = hull.apply(bomb_offset);
    EXPECT_LT(distance(after.position, on_hull), on_hull_margin)
        << "bomb at " << after.position[0] << ", " << after.position[1] << ", " << after.position[2]
        << "; the hull's point at " << on_hull[0] << ", " << on_hull[1] << ", " << on_hull[2] << "\n"
        << after.text;
    expect_no_nan_in("saves");
}

} // namespace
