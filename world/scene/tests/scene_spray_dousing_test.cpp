// Spray in the running world: a hose of our own (a fixture owner of a strip in the scene's set)
// plays on a burning motor launch, whose fires go out where the jet strikes; then on a fire
// object's node, which goes out with one event 81 to the remote peer and one reported position.

#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/server_to_client_events.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string spray_launch_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A hand-held hose: sprays from a fixed nozzle every tick while on, lets go when dropped.
struct fixture_hose
{
    void spray(particle_strip_set& set)
    {
        if (!strip)
            strip = particle_strip_set_add_strip(set, 1);
        if (strip)
            particle_strip_extend(*strip, nozzle, velocity, 1.0f, 0, 0xFFFFFFFFu);
    }

    vx_vec3d nozzle;
    // Metres per tick; the points fly at half of it.
    vx_vec3 velocity;
    particle_strip_handle strip;
};

class SceneSprayDousing : public scene_vehicle_pipeline_fixture
{
protected:
    // The spray step, then the vehicle steps that put out what it hit.
    void spray_tick(fixture_hose& hose)
    {
        hose.spray(scene.spray_strips);
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(21, state);
        tick();
    }
};

TEST_F(SceneSprayDousing, AHosePutsOutTheFireWhereItStrikesTheHull)
{
    c_scene_vehicle& launch = add(1, spray_launch_text(), {30.0, 0.0, 0.0}, false, true);
    c_scene_vehicle_body& body = *launch.bodies.at(0);
    ASSERT_NE(body.physics_object, nullptr);
    // Where a jet from 8 m above the middle of the boat strikes it.
    const vx_mat4d body_world = launch.body_world_transform(0);
    const vx_vec3d above = body_world.transform_point({0.0, 8.0, 0.0});
    vx_vec3d strike;
    vx_physics_scene_object* struck = nullptr;
    ASSERT_TRUE(
        scene.physics.ray_cast_closest({above, above - vx_vec3d{0, 20, 0}}, strike, struck, 127, 255));
    ASSERT_EQ(struck, body.physics_object);
    // A fire there, on the hull's surface.
    const vx_vec3d local = vx_mat4d_inverse_transform_point(body_world, strike);
    const vx_vec3i voxel{static_cast<std::int32_t>(std::floor(local.x * 4.0 + 0.5)),
                         static_cast<std::int32_t>(std::floor(local.y * 4.0 + 0.5)),
                         static_cast<std::int32_t>(std::floor(local.z * 4.0 + 0.5))};
    body.fires.ignite_surface(body.compartments, voxel, 0);
    ASSERT_GT(body.fires.count_cells(), 0);

    // Without spray the fire stays.
    for (int t = 0; t < 5; ++t)
        tick();
    ASSERT_GT(body.fires.count_cells(), 0);

    fixture_hose hose{above, {0.0f, -2.0f, 0.0f}, {}};
    int ticks = 0;
    while (body.fires.count_cells() > 0 && ticks < 60)
    {
        spray_tick(hose);
        ++ticks;
    }
    EXPECT_EQ(body.fires.count_cells(), 0) << "after " << ticks << " ticks of spray";
    // The strip ends once the hose is dropped.
    hose.strip.reset();
    for (int t = 0; t < 301; ++t)
    {
        c_scene_tick_state state{arguments, {}, 1, true, true};
        scene.run_tick_step(21, state);
    }
    EXPECT_TRUE(scene.spray_strips.strips.empty());
}

TEST_F(SceneSprayDousing, AnObjectFireGoesOutWithOneEventAndOneReport)
{
    fake_session session;
    fake_peer& host = session.add(0, "host");
    fake_peer& remote = session.add(1, "remote");
    arguments.session = &session;

    // A small fire object's node: one point of spray (0.06 / 0.1) puts it out.
    vx_shared_ptr<world_fire_node> fire = scene.layers.add_fire();
    fire->position = {500, 2, 500};
    fire->intensity = 0.5f;
    fire->radius = 0.1f;
    fire->fire_id = 42;
    // A large tile fire (no object id) within the same spray: weakened, never announced.
    vx_shared_ptr<world_fire_node> tile_fire = scene.layers.add_fire();
    tile_fire->position = {500, 2, 503};
    tile_fire->intensity = 0.5f;
    tile_fire->radius = 10.0f;

    // The object fire announces that it burns, once, before any spray.
    c_scene_tick_state state{arguments, {}, 1, true, true};
    scene.run_tick_step(25, state);
    ASSERT_EQ(remote.events.size(), 1u);
    remote.events.clear();

    fixture_hose hose{{500, 6, 500}, {0.0f, -0.4f, 0.0f}, {}};
    std::uint32_t reports = 0;
    for (int t = 0; t < 200 && fire->intensity > 0.0f; ++t)
    {
        hose.spray(scene.spray_strips);
        scene.run_tick_step(21, state);
        scene.run_tick_step(25, state);
        reports += scene.doused_fires.size();
        if (!scene.doused_fires.empty())
        {
            EXPECT_EQ(scene.doused_fires.at(0), fire->position);
        }
    }
    scene.run_tick_step(25, state);
    reports += scene.doused_fires.size();
    EXPECT_EQ(fire->intensity, 0.0f);
    EXPECT_FALSE(fire->ignited);
    EXPECT_LT(tile_fire->intensity, 0.5f);
    EXPECT_GT(tile_fire->intensity, 0.0f);
    EXPECT_EQ(reports, 1u);
    ASSERT_EQ(remote.events.size(), 1u);
    ASSERT_EQ(remote.events.front()->type_id, c_server_to_client_event_sync_fire_magnitude::kind_id);
    const auto& out =
        static_cast<const c_server_to_client_event_sync_fire_magnitude&>(*remote.events.front());
    EXPECT_EQ(out.object_id, 42u);
    EXPECT_EQ(out.magnitude, 0.0f);
    EXPECT_FALSE(out.is_lit);
    EXPECT_TRUE(host.events.empty()) << "the server's own peer is not sent to";
}

// Jets carried by vehicle bodies reach every burning fire in their reach in the same tick, whichever
// vehicle carries them and from the tick their strip first holds points; a fire that is not lit and
// one out of reach are left alone.
TEST_F(SceneSprayDousing, JetsOnVehicleBodiesDouseEveryFireInReachInTheSameTick)
{
    c_scene_vehicle& first = add(1, spray_launch_text(), {30.0, 0.0, 0.0}, false, true);
    c_scene_vehicle& second = add(2, spray_launch_text(), {60.0, 0.0, 0.0}, false, true);
    const auto lit_fire = [&](const vx_vec3d& at, bool ignited)
    {
        vx_shared_ptr<world_fire_node> fire = scene.layers.add_fire();
        fire->position = at;
        fire->intensity = 0.5f;
        fire->radius = 10.0f;
        fire->ignited = ignited;
        return fire;
    };
    const vx_shared_ptr<world_fire_node> unlit = lit_fire({700, 2, 700}, false);
    const vx_shared_ptr<world_fire_node> near_second = lit_fire({700, 2, 700}, true);
    const vx_shared_ptr<world_fire_node> near_first = lit_fire({400, 2, 400}, true);
    const vx_shared_ptr<world_fire_node> far = lit_fire({900, 2, 100}, true);
    // Jets held still over each fire (no flight: only the fires' step runs).
    fixture_hose over_first{{400, 3, 400}, {}, {}};
    fixture_hose over_second{{700, 3, 700}, {}, {}};
    c_scene_tick_state state{arguments, {}, 1, true, true};

    over_first.spray(first.bodies.at(0)->particle_strips);
    scene.run_tick_step(25, state);
    EXPECT_LT(near_first->intensity, 0.5f);
    EXPECT_EQ(near_second->intensity, 0.5f) << "no jet reaches it yet";

    over_first.spray(first.bodies.at(0)->particle_strips);
    over_second.spray(second.bodies.at(0)->particle_strips);
    const float first_before = near_first->intensity;
    scene.run_tick_step(25, state);
    EXPECT_LT(near_first->intensity, first_before);
    EXPECT_LT(near_second->intensity, 0.5f) << "the second vehicle's new jet is seen in its first tick";
    EXPECT_EQ(unlit->intensity, 0.5f);
    EXPECT_EQ(far->intensity, 0.5f);
}

} // namespace
