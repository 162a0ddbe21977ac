// The real server program with its default settings: an admin spawns our rail carts on the base
// island's rail and our sleds at the top of the shore, all facing +x. Two saves 20 s apart: the
// motor has pushed the free cart along the rail and its front truck turns forward, the braked
// cart stays, the free sled slides further down the shore than the one on friction pads, which
// holds; nothing saved holds "nan" or "inf". A restart on that save brings the cart back on the
// rail and moving, and the anchored sled still holding.

#include "engine/core/math/vx_mat.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

constexpr std::chrono::milliseconds rail_answer_limit{20000};

// The rail runs at y 3; the trucks reach 1.05 m below the cart's voxel origin.
constexpr double cart_height = 3.0 + 1.15;

struct rail_reading
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The first truck record's saved speed (the front truck comes first).
    double front_speed = 0.0;
};

rail_reading rail_read(const std::string& state)
{
    rail_reading reading;
    const std::size_t body = state.find("<b_0>");
    reading.x = server_test::attribute_after(state, body, "pos", "x");
    reading.y = server_test::attribute_after(state, body, "pos", "y");
    reading.z = server_test::attribute_after(state, body, "pos", "z");
    const std::size_t speed = state.find(" rotation_speed=\"");
    if (speed != std::string::npos)
        reading.front_speed = std::stod(state.substr(speed + 17));
    return reading;
}

double rail_distance(const rail_reading& a, const rail_reading& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class ServerRailCart : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t cart_id() const { return spawned_id(0); }
    std::uint32_t braked_id() const { return spawned_id(1); }
    std::uint32_t sled_id() const { return spawned_id(2); }
    std::uint32_t anchored_id() const { return spawned_id(3); }
    // The runs are half a minute of game time.
    ServerRailCart() : boat_pair_server("mv_server_rail_cart_", rail_answer_limit) { m_unpaced_ticks = true; }

    // Our carts and sleds run along their z: a quarter turn about y points them along +x.
    void spawn_facing_x(const char* path, const vx_vec3d& at)
    {
        admin.queue_requests(
            [path, at](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                request->transform.set_rotation(vx_mat3_rotation_y(std::numbers::pi_v<float> * 0.5f));
                request->transform.set_translation(at);
                request->file_path = vx_string(path);
                requests.push(std::move(request));
            });
    }

    rail_reading read(std::uint32_t id) { return rail_read(state_file(id)); }
};

TEST_F(ServerRailCart, TheCartRunsTheBrakeHoldsTheSledSlidesAndThePadsHold)
{
    spawn_facing_x("data/debris/rail_cart.xml", {-30.0, cart_height, 0.0});
    spawn_facing_x("data/debris/rail_cart_braked.xml", {-70.0, cart_height, 0.0});
    spawn_facing_x("data/debris/ski_sled.xml", {151.0, 2.5, 70.0});
    spawn_facing_x("data/debris/ski_sled_anchored.xml", {151.0, 2.5, 90.0});
    ASSERT_TRUE(all_added(admin, 4)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(admin, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const rail_reading cart_a = read(cart_id());
    const rail_reading braked_a = read(braked_id());
    const rail_reading anchored_a = read(anchored_id());
    ASSERT_TRUE(pump_server_ticks(admin, 20 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const rail_reading cart_b = read(cart_id());
    const rail_reading braked_b = read(braked_id());
    const rail_reading sled_b = read(sled_id());
    const rail_reading anchored_b = read(anchored_id());

    EXPECT_GE(cart_b.x - cart_a.x, 15.0) << state_file(cart_id());
    EXPECT_LT(std::abs(cart_b.z), 0.25);
    EXPECT_NEAR(cart_b.y, cart_a.y, 0.2);
    EXPECT_GT(cart_b.front_speed, 0.0);
    EXPECT_LT(rail_distance(braked_a, braked_b), 1.0) << braked_a.x << " -> " << braked_b.x;
    EXPECT_GE(sled_b.x - anchored_b.x, 2.5) << sled_b.x << " " << anchored_b.x;
    EXPECT_LT(rail_distance(anchored_a, anchored_b), 0.3)
        << anchored_a.x << " " << anchored_a.y << " -> " << anchored_b.x << " " << anchored_b.y;
    expect_no_nan_in("saves");
    expect_no_nan_in("working_server");

    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(keeper.pump_until(
        [&]
        {
            return server_test::vehicle_added(keeper, cart_id()) &&
                   server_test::vehicle_added(keeper, anchored_id());
        },
        rail_answer_limit))
        << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const rail_reading cart_c = read(cart_id());
    ASSERT_TRUE(pump_server_ticks(keeper, 5 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const rail_reading cart_d = read(cart_id());
    const rail_reading anchored_d = read(anchored_id());
    EXPECT_LT(std::abs(cart_d.z), 0.25);
    EXPECT_GE(cart_d.x - cart_c.x, 2.0) << cart_c.x << " -> " << cart_d.x;
    EXPECT_LT(rail_distance(anchored_b, anchored_d), 0.3)
        << anchored_b.x << " " << anchored_b.y << " -> " << anchored_d.x << " " << anchored_d.y;
    expect_no_nan_in("saves");
}

} // namespace
