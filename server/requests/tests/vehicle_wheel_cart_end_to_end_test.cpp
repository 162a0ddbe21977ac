// The real server program with its default settings: an admin spawns our wheel carts on the base
// island: the free one and the braked one at the top of the shore facing down it (+x), the one
// with bad treads on the flat. Two saves 10 s apart: the free cart rolled down and its wheels
// spin, the braked one holds, the bad treads read the default and the cart rests on its wheels;
// the admin hears of the rolling cart's body and its four wheels. A restart on that save brings
// the carts back where they were and the braked one still holds.

#include "engine/core/math/vx_mat.h"
#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>

namespace
{

constexpr std::chrono::milliseconds cart_answer_limit{20000};

struct cart_reading
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The wheels' saved spin; absent reads 0.
    double spin[4] = {0.0, 0.0, 0.0, 0.0};
    int wheels = 0;
    int treads = 0;
};

double cart_attribute(const std::string& record, const std::string& name)
{
    const std::size_t at = record.find(" " + name + "=\"");
    return at == std::string::npos ? 0.0 : std::stod(record.substr(at + name.size() + 3));
}

// The saved body position and the wheels' records of one cart's state file.
cart_reading cart_read(const std::string& state)
{
    cart_reading reading;
    const std::size_t body = state.find("<b_0>");
    reading.x = server_test::attribute_after(state, body, "pos", "x");
    reading.y = server_test::attribute_after(state, body, "pos", "y");
    reading.z = server_test::attribute_after(state, body, "pos", "z");
    for (std::size_t at = state.find("<c_"); at != std::string::npos; at = state.find("<c_", at + 1))
    {
        const std::size_t name_end = state.find_first_of(" />", at);
        const std::string name = state.substr(at + 1, name_end - at - 1);
        const std::size_t tag_end = state.find('>', at);
        if (tag_end == std::string::npos || state[tag_end - 1] == '/')
            continue;
        const std::size_t end = state.find("</" + name + ">", at);
        if (end == std::string::npos)
            continue;
        const std::string record = state.substr(at, end - at);
        if (record.find("<body>") == std::string::npos)
            continue;
        if (reading.wheels < 4)
            reading.spin[reading.wheels] = cart_attribute(record, "rotation_speed");
        reading.treads += record.find("tire_type") != std::string::npos ? 1 : 0;
        ++reading.wheels;
    }
    return reading;
}

double cart_distance(const cart_reading& a, const cart_reading& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Whether the client heard a motion state of the vehicle with its body and four wheel entries.
bool heard_body_and_wheels(c_server_test_client& client, std::uint32_t vehicle_id)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_set_vehicle_body_motion_state::kind_id)
                continue;
            const auto& motion =
                static_cast<const c_server_to_client_event_set_vehicle_body_motion_state&>(*event);
            if (motion.vehicle_id == vehicle_id && motion.bodies.size() == 5)
                return true;
        }
    }
    return false;
}

// The carts in spawn order.
constexpr std::size_t free_cart = 0;
constexpr std::size_t braked_cart = 1;
constexpr std::size_t bad_cart = 2;

class ServerWheelCart : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The carts' settling and runs are game time, waited for in the server's ticks.
    ServerWheelCart() : vehicle_end_to_end_server(cart_answer_limit) { m_unpaced_ticks = true; }

    void SetUp() override
    {
        open_folder("mv_server_wheel_cart_");
        write_config(admin.player_id());
        start();
        join(admin, "Keeper");
    }

    // The saved state of the n-th cart spawned.
    std::string state(std::size_t n) { return state_file(spawned_id(n)); }

    static void spawn(c_server_test_client& client, const char* file, const vx_vec3d& at, bool down_the_shore)
    {
        client.queue_requests(
            [file, at, down_the_shore](c_client_to_server_request_queue& requests)
            {
                auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
                // The carts roll along their z: a quarter turn about y points it along +x.
                if (down_the_shore)
                    request->transform.set_rotation(vx_mat3_rotation_y(std::numbers::pi_v<float> * 0.5f));
                request->transform.set_translation(at);
                request->file_path = vx_string(file);
                requests.push(std::move(request));
            });
    }

    c_server_test_client admin;
};

TEST_F(ServerWheelCart, TheFreeCartRollsTheBrakedOneHoldsAndBothComeBack)
{
    spawn(admin, "data/debris/wheel_cart.xml", {151.0, 2.5, 30.0}, true);
    spawn(admin, "data/debris/wheel_cart_braked.xml", {151.0, 2.5, 50.0}, true);
    spawn(admin, "data/debris/wheel_cart_bad_tread.xml", {100.0, 3.0, 40.0}, false);
    ASSERT_TRUE(all_added(admin, 3)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(admin, 2 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string free_first = state(free_cart);
    const std::string braked_first = state(braked_cart);
    std::string bad_first = state(bad_cart);
    // The cart may need more than 2 s of ticks to drop onto its wheels and settle: while a
    // second's ticks still move it by more than a centimetre, the height check starts from a later
    // save.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        ASSERT_TRUE(pump_server_ticks(admin, 1 * 60)) << m_server->output();
        ASSERT_TRUE(save(admin)) << m_server->output();
        const std::string later = state(bad_cart);
        const bool settled = std::abs(cart_read(later).y - cart_read(bad_first).y) < 0.01;
        bad_first = later;
        if (settled)
            break;
    }
    // Until the free cart rolled 2.5 m past the braked one (10 s of ticks at most).
    ASSERT_TRUE(pump_server_ticks(admin, 2 * 60)) << m_server->output();
    (void)save_until(
        admin, [&] { return cart_read(state(free_cart)).x - cart_read(state(braked_cart)).x >= 2.5; }, 2 * 60,
        cart_answer_limit);
    const std::string free_second = state(free_cart);
    const std::string braked_second = state(braked_cart);
    const std::string bad_second = state(bad_cart);
    for (const std::string* text : {&free_first, &braked_first, static_cast<const std::string*>(&bad_first),
                                    &free_second, &braked_second, &bad_second})
        EXPECT_FALSE(server_test::holds_nan(*text)) << *text;

    const cart_reading free_a = cart_read(free_first);
    const cart_reading free_b = cart_read(free_second);
    const cart_reading braked_a = cart_read(braked_first);
    const cart_reading braked_b = cart_read(braked_second);
    ASSERT_EQ(free_a.wheels, 4) << free_first;
    ASSERT_EQ(braked_a.wheels, 4) << braked_first;
    EXPECT_GE(free_b.x - braked_b.x, 2.5) << free_second << braked_second;
    EXPECT_LT(free_b.y, braked_b.y);
    bool spinning = false;
    for (double spin : free_a.spin)
        spinning = spinning || spin != 0.0;
    EXPECT_TRUE(spinning) << free_first;
    EXPECT_LT(cart_distance(braked_a, braked_b), 0.3) << braked_first << braked_second;
    for (double spin : braked_b.spin)
        EXPECT_EQ(spin, 0.0);

    const cart_reading bad_a = cart_read(bad_first);
    const cart_reading bad_b = cart_read(bad_second);
    ASSERT_EQ(bad_b.wheels, 4) << bad_second;
    EXPECT_EQ(bad_b.treads, 0) << bad_second;
    EXPECT_NEAR(bad_a.y, bad_b.y, 0.05) << bad_a.x << " " << bad_a.z << " -> " << bad_b.x << " " << bad_b.z;
    EXPECT_TRUE(heard_body_and_wheels(admin, spawned_id(free_cart)));

    stop();
    c_server_test_client keeper;
    write_config(keeper.player_id());
    start();
    join(keeper, "Keeper");
    ASSERT_TRUE(keeper.pump_until([&] { return server_test::vehicle_added(keeper, spawned_id(braked_cart)); },
                                  cart_answer_limit))
        << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const cart_reading braked_c = cart_read(state(braked_cart));
    ASSERT_TRUE(pump_server_ticks(keeper, 3 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const cart_reading braked_d = cart_read(state(braked_cart));
    EXPECT_LT(cart_distance(braked_b, braked_c), 0.3);
    EXPECT_LT(cart_distance(braked_c, braked_d), 0.3);
    const cart_reading free_c = cart_read(state(free_cart));
    // The free cart was still rolling when saved: it goes on from there, not from the top.
    EXPECT_GT(free_c.x, free_b.x - 1.0) << free_b.x << " " << free_b.y << " " << free_b.z << " -> "
                                        << free_c.x << " " << free_c.y << " " << free_c.z;
}

} // namespace
