// Tornadoes: spawn and growth, the fade and removal, the wind, the damage rays and loaded ones.

#include "net/messages/client_to_server_requests.h"
#include "settings/c_game_settings.h"
#include "world/environment/c_scene_weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

class TornadoFixture : public ::testing::Test
{
protected:
    void SetUp() override { saved = game_settings_get(); }
    void TearDown() override { game_settings_get() = saved; }

    c_tornado& spawn(const vx_vec3d& at)
    {
        EXPECT_TRUE(weather.spawn_tornado(at));
        return weather.tornadoes.at(weather.tornadoes.size() - 1);
    }
    void ticks(int n, const weather_tick_context& context = {})
    {
        for (int i = 0; i < n; ++i)
            weather.tick(context);
    }

    c_game_settings saved;
    c_scene_weather weather;
};

float length(const vx_vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

struct ray_copy
{
    vx_vec3d start;
    vx_vec3d end;
    float amount = 0.0f;
};

std::vector<ray_copy> drain_rays(c_client_to_server_request_queue& queue)
{
    std::vector<ray_copy> rays;
    vx_owned_ptr<c_client_to_server_request> request;
    while (queue.pop(request))
    {
        auto* ray = dynamic_cast<c_client_to_server_request_damage_raycast*>(request.get());
        EXPECT_NE(ray, nullptr);
        if (ray != nullptr)
            rays.push_back({ray->start, ray->end, ray->amount});
    }
    return rays;
}

} // namespace

TEST_F(TornadoFixture, SpawnPlacesTheTopAndTheBaseDescendsToTheSea)
{
    struct spawn_case
    {
        double ground;
        double top;
    };
    for (const spawn_case c :
         {spawn_case{0.0, 750.0}, spawn_case{2500.0, 3000.0}, spawn_case{-4000.0, 750.0}})
    {
        c_scene_weather fresh;
        ASSERT_TRUE(fresh.spawn_tornado({5.0, c.ground, 7.0}));
        EXPECT_EQ(fresh.tornadoes.at(0).top_pos.y, c.top) << c.ground;
        EXPECT_EQ(fresh.tornadoes.at(0).base_pos.y, c.top - 1.0) << c.ground;
    }
    c_tornado& tornado = spawn({0.0, 0.0, 0.0});
    ticks(1);
    EXPECT_DOUBLE_EQ(tornado.base_pos.y, 748.5);
    ticks(600);
    EXPECT_NEAR(tornado.base_pos.y, 448.5, 1e-6);
    EXPECT_EQ(tornado.top_pos.y, 750.0);
    ticks(4000);
    // Ten metres below a flat sea at 0.
    EXPECT_NEAR(tornado.base_pos.y, -10.0, 1e-3);
    // Near water it throws up light spray, one particle every 6 ticks, never more than 60.
    ASSERT_FALSE(tornado.debris.empty());
    EXPECT_LE(tornado.debris.size(), c_tornado::max_debris);
    EXPECT_GE(tornado.debris.at(0).colour[0], 200);
}

TEST_F(TornadoFixture, GrowsLivesFadesAndIsRemoved)
{
    c_tornado& tornado = spawn({0.0, 0.0, 0.0});
    ticks(600);
    EXPECT_NEAR(tornado.active_factor, 0.3f, 0.002f);
    EXPECT_EQ(tornado.lifespan, 180.0f);
    ticks(1401);
    EXPECT_EQ(tornado.active_factor, 1.0f);
    ticks(11200);
    EXPECT_TRUE(weather.any_tornado_active());
    ticks(60);
    EXPECT_FALSE(weather.any_tornado_active());
    EXPECT_EQ(weather.tornadoes.size(), 1u);
    ticks(2001);
    EXPECT_TRUE(weather.tornadoes.empty());

    // Despawn skips the lifespan; every tornado fades.
    spawn({0.0, 0.0, 0.0});
    spawn({900.0, 0.0, 0.0});
    ticks(100);
    weather.despawn_tornadoes();
    EXPECT_FALSE(weather.any_tornado_active());
    ticks(101);
    EXPECT_TRUE(weather.tornadoes.empty());
    EXPECT_EQ(weather.first_tornado_strength(), 0.0f);

    // The list stops at 16.
    for (std::uint32_t i = 0; i < c_scene_weather::max_tornadoes; ++i)
        spawn({0.0, 0.0, 0.0});
    EXPECT_FALSE(weather.spawn_tornado({0.0, 0.0, 0.0}));
}

TEST_F(TornadoFixture, WindPullsSwirlsAndIsCapped)
{
    c_tornado tornado;
    tornado.top_pos = {0.0, 750.0, 0.0};
    tornado.base_pos = {0.0, 0.0, 0.0};
    tornado.active_factor = 1.0f;
    const float top_radius = c_tornado::profile(1.0f) * 30.0f;
    tornado.top_radius_squared = top_radius * top_radius;

    // Zero at and beyond the reach of 3000 m from the top.
    EXPECT_EQ(length(tornado.wind_at({3000.0, 10.0, 0.0})), 0.0f);
    EXPECT_EQ(length(tornado.wind_at({0.0, 10.0, -4000.0})), 0.0f);
    // On the axis the direction falls back to (1, 0): the pull runs along -x, the swirl along +z.
    const vx_vec3 on_axis = tornado.wind_at({0.0, 375.0, 0.0});
    EXPECT_LT(on_axis.x, 0.0f);
    EXPECT_GT(on_axis.z, 0.0f);
    // Far out: an inward pull and a swirl, no updraft.
    const vx_vec3 far = tornado.wind_at({1000.0, 5.0, 0.0});
    EXPECT_LT(far.x, 0.0f);
    EXPECT_GT(far.z, 0.0f);
    EXPECT_EQ(far.y, 0.0f);
    // Inside the column near the ground: an updraft, the length at most 100.
    const vx_vec3 inner = tornado.wind_at({20.0, 1.0, 0.0});
    EXPECT_GT(inner.y, 0.0f);
    for (const double x : {1.0, 5.0, 10.0, 15.0, 25.0, 40.0, 200.0})
        EXPECT_LE(length(tornado.wind_at({x, 2.0, 0.0})), 100.0001f) << x;

    // A column with its top at its base stays finite.
    tornado.base_pos = tornado.top_pos;
    for (const double y : {749.0, 750.0, 751.0})
    {
        const vx_vec3 w = tornado.wind_at({3.0, y, 0.0});
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z)) << y;
    }
}

TEST_F(TornadoFixture, DamageRaysOnlyOnTheAuthorityWithVehicleDamage)
{
    c_client_to_server_request_queue queue;
    struct damage_case
    {
        const char* name;
        bool authority;
        bool vehicle_damage;
        bool rays;
    };
    const damage_case cases[] = {{"authority, damage on", true, true, true},
                                 {"client", false, true, false},
                                 {"damage off", true, false, false}};
    for (const damage_case& c : cases)
    {
        c_scene_weather fresh;
        ASSERT_TRUE(fresh.spawn_tornado({0.0, 0.0, 0.0}));
        game_settings_get().difficulty.vehicle_damage = c.vehicle_damage;
        weather_tick_context context;
        context.requests = &queue;
        context.authority = c.authority;
        std::uint32_t forward = 0;
        std::uint32_t backward = 0;
        for (int i = 0; i < 200; ++i)
        {
            fresh.tick(context);
            const c_tornado& tornado = fresh.tornadoes.at(0);
            const std::vector<ray_copy> rays = drain_rays(queue);
            if (!c.rays)
            {
                ASSERT_TRUE(rays.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(rays.size(), 1u) << c.name;
            const ray_copy& ray = rays[0];
            EXPECT_EQ(ray.amount, 2500.0f);
            // Through the lower column: 0.15 of its height apart, never above 0.35 of it.
            const double height = tornado.top_pos.y - tornado.base_pos.y;
            EXPECT_NEAR(std::abs(ray.end.y - ray.start.y), 0.15 * height, 0.01 * height);
            EXPECT_LE(std::max(ray.start.y, ray.end.y), tornado.base_pos.y + 0.36 * height);
            // Bit 16 of the generator after its last step picks the direction.
            const bool upwards = ray.end.y > ray.start.y;
            EXPECT_EQ(upwards, (tornado.random_state & 0x10000u) == 0);
            (upwards ? forward : backward) += 1;
        }
        if (c.rays)
        {
            EXPECT_GT(forward, 20u);
            EXPECT_GT(backward, 20u);
        }
    }
}

TEST_F(TornadoFixture, LoadedTornadoesRecoverOnTheirFirstTick)
{
    c_tornado& tornado = spawn({0.0, 0.0, 0.0});
    tornado.intensity = 0.0f;
    tornado.base_radius_inner = 0.0f;
    tornado.base_radius_outer = 0.0f;
    ticks(1);
    EXPECT_EQ(tornado.intensity, 1.0f);
    EXPECT_EQ(tornado.base_radius_inner, 10.0f);
    EXPECT_EQ(tornado.base_radius_outer, 30.0f);

    // Lifespan 0 at full strength: it starts to fade at once.
    tornado.active_factor = 1.0f;
    tornado.lifespan = 0.0f;
    ticks(1);
    EXPECT_FALSE(tornado.is_active);
    ticks(1);
    EXPECT_LT(tornado.active_factor, 1.0f);
    EXPECT_FLOAT_EQ(weather.first_tornado_strength(), tornado.active_factor);
}

TEST_F(TornadoFixture, DebrisGeometryStaysInItsBuffer)
{
    c_tornado tornado;
    for (int i = 0; i < 3; ++i)
    {
        tornado_debris& particle = tornado.debris.emplace_back();
        particle.position = {static_cast<double>(i), 0.0, 0.0};
        particle.size = 2.0f;
        particle.life = 100;
        particle.remaining = 50;
        particle.colour[0] = 7;
        particle.colour[3] = 255;
    }
    std::vector<tornado_debris_vertex> room(8);
    // Two quads fit; the third is left out.
    EXPECT_EQ(tornado.build_debris_geometry({1, 0, 0}, {0, 1, 0}, room), 8u);
    // Half-way through its life a particle is 1.5 times its size: corners ±1.5 from its centre.
    EXPECT_FLOAT_EQ(room[0].position[0], -1.5f);
    EXPECT_FLOAT_EQ(room[2].position[1], 1.5f);
    EXPECT_EQ(room[0].colour, 0xff000007u);
    EXPECT_FLOAT_EQ(room[0].shade, 0.25f);
}
