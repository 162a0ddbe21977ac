// Fires on a running vehicle: the world tick steps a burning hull's fire maps, shows their flames
// in the particle manager's fire list (not on a dedicated server, which shows none), and sends one
// request 88 on the process's own request queue when the last fire of the body goes out.

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "world/scene/scene_vehicle_fire_requests.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string fire_launch_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/motor_launch.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct body_fire_end
{
    std::uint32_t vehicle_id;
    std::uint32_t body_id;
};

// Everything waiting on the queue; anything but request 88 fails the test.
std::vector<body_fire_end> drain(c_client_to_server_request_queue& queue)
{
    std::vector<body_fire_end> ends;
    vx_owned_ptr<c_client_to_server_request> request;
    while (queue.pop(request))
    {
        const auto* end =
            dynamic_cast<const c_client_to_server_request_extinguish_vehicle_body_fire*>(request.get());
        EXPECT_NE(end, nullptr) << "request " << request->type;
        if (end != nullptr)
            ends.push_back({end->vehicle_id, end->body_index});
    }
    return ends;
}

class SceneVehicleFires : public scene_vehicle_pipeline_fixture
{
protected:
    // The vehicle steps as the fixture's tick runs them, on a host or a dedicated server, and the
    // particle manager's tick.
    void tick_with_particles(bool dedicated = false)
    {
        tick(dedicated);
        c_scene_tick_state state{arguments, {}, 1, true, dedicated};
        scene.run_tick_step(32, state);
    }

    // A fire on the hull's top surface where a ray from 8 m above the boat's middle strikes it.
    vx_vec3i light_the_deck(c_scene_vehicle& launch)
    {
        c_scene_vehicle_body& body = *launch.bodies.at(0);
        const vx_mat4d body_world = launch.body_world_transform(0);
        const vx_vec3d above = body_world.transform_point({0.0, 8.0, 0.0});
        vx_vec3d strike;
        vx_physics_scene_object* struck = nullptr;
        EXPECT_TRUE(
            scene.physics.ray_cast_closest({above, above - vx_vec3d{0, 20, 0}}, strike, struck, 127, 255));
        EXPECT_EQ(struck, body.physics_object);
        const vx_vec3d local = vx_mat4d_inverse_transform_point(body_world, strike);
        const vx_vec3i voxel{static_cast<std::int32_t>(std::floor(local.x * 4.0 + 0.5)),
                             static_cast<std::int32_t>(std::floor(local.y * 4.0 + 0.5)),
                             static_cast<std::int32_t>(std::floor(local.z * 4.0 + 0.5))};
        EXPECT_TRUE(body.fires.ignite_surface(body.compartments, voxel, 0));
        return voxel;
    }

    c_client_to_server_request_queue requests;
};

TEST_F(SceneVehicleFires, ABurningHullShowsItsFlamesAndItsEndIsSentOnce)
{
    arguments.requests = &requests;
    c_scene_vehicle& launch = add(5, fire_launch_text(), {30.0, 0.0, 0.0}, false, true);
    c_scene_vehicle_body& body = *launch.bodies.at(0);
    ASSERT_NE(body.physics_object, nullptr);
    const vx_vec3i voxel = light_the_deck(launch);
    ASSERT_GT(body.fires.count_cells(), 0);

    // The fire steps run in the world tick: the outer map's flames go to the manager's list.
    const std::uint64_t steps_before = body.fires.steps();
    for (int t = 0; t < 10; ++t)
        tick_with_particles();
    EXPECT_EQ(body.fires.steps(), steps_before + 10);
    ASSERT_NE(body.fires.outer_effect.effect, nullptr);
    const auto& shown = scene.particles.fire_effects;
    EXPECT_NE(std::find(shown.begin(), shown.end(), body.fires.outer_effect.effect), shown.end());
    EXPECT_FALSE(body.fires.outer_effect.effect->particles.empty());
    EXPECT_TRUE(drain(requests).empty()) << "nothing is sent while the body burns";

    // Put out where it burns: the next fire step sends the end, once, with the body's id.
    body.fires.extinguish_around(voxel);
    ASSERT_EQ(body.fires.count_cells(), 0);
    tick_with_particles();
    const std::vector<body_fire_end> ends = drain(requests);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].vehicle_id, 5u);
    EXPECT_EQ(ends[0].body_id, static_cast<std::uint32_t>(body.unique_id));
    // Unfed, the flames die out and their instance leaves the list.
    int ticks = 0;
    while (!scene.particles.fire_effects.empty() && ticks < 400)
    {
        tick_with_particles();
        ++ticks;
    }
    EXPECT_TRUE(scene.particles.fire_effects.empty()) << "after " << ticks << " ticks";
    EXPECT_EQ(body.fires.outer_effect.effect, nullptr);
    EXPECT_TRUE(drain(requests).empty()) << "a body that no longer burns sends nothing more";
}

// A dedicated server steps the fire as a host does, but makes no flame instance: nothing it keeps,
// saves or sends reads the flames.
TEST_F(SceneVehicleFires, ADedicatedServerStepsTheFireAndShowsNoFlames)
{
    arguments.requests = &requests;
    c_scene_vehicle& launch = add(8, fire_launch_text(), {30.0, 0.0, 0.0}, false, true);
    c_scene_vehicle_body& body = *launch.bodies.at(0);
    ASSERT_NE(body.physics_object, nullptr);
    const vx_vec3i voxel = light_the_deck(launch);
    const std::uint64_t steps_before = body.fires.steps();
    for (int t = 0; t < 120; ++t)
        tick_with_particles(true);
    EXPECT_EQ(body.fires.steps(), steps_before + 120);
    EXPECT_EQ(body.fires.outer_effect.effect, nullptr);
    EXPECT_TRUE(scene.particles.fire_effects.empty());
    body.fires.extinguish_around(voxel);
    tick_with_particles(true);
    EXPECT_EQ(drain(requests).size(), 1u) << "the end is still sent";
}

TEST_F(SceneVehicleFires, WithoutARequestQueueTheEndIsDroppedAndTheFireStillSteps)
{
    c_scene_vehicle& launch = add(6, fire_launch_text(), {30.0, 0.0, 0.0}, false, true);
    c_scene_vehicle_body& body = *launch.bodies.at(0);
    const vx_vec3i voxel = light_the_deck(launch);
    tick();
    body.fires.extinguish_around(voxel);
    const std::uint64_t steps_before = body.fires.steps();
    tick();
    EXPECT_EQ(body.fires.steps(), steps_before + 1);

    scene_vehicle_fire_requests dropped(nullptr);
    dropped.push_extinguish(6, body.unique_id);
    scene_vehicle_fire_requests sent(&requests);
    sent.push_extinguish(6, -2);
    const std::vector<body_fire_end> ends = drain(requests);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].body_id, 0xFFFFFFFEu) << "the id's bits go on the wire as they are";
}

} // namespace

// A burning contact announced at step 35 is queued on the authority's own hull and, after the
// next physics step, lights the surface it touched.
TEST_F(SceneVehicleFires, AHotContactLightsTheHullWhereItTouched)
{
    game_settings_get().difficulty.vehicle_damage = true;
    c_scene_vehicle& launch = add(7, fire_launch_text(), {30.0, 0.0, 0.0}, false, true);
    c_scene_vehicle_body& body = *launch.bodies.at(0);
    const vx_vec3i voxel = light_the_deck(launch);
    body.fires.extinguish_all();
    ASSERT_EQ(body.fires.count_cells(), 0);

    vehicle_contact_record burn;
    burn.vehicle_id = 7;
    burn.body_index = 0;
    burn.position =
        vx_vec3d_from_vec3(vx_vec3{static_cast<float>(voxel.x) * 0.25f, static_cast<float>(voxel.y) * 0.25f,
                                   static_cast<float>(voxel.z) * 0.25f} -
                           body.centre_of_mass);
    burn.burning = true;
    scene.pending_vehicle_contacts.push_back(burn);
    c_scene_tick_state state{arguments, {}, 1, true, true};
    scene.run_tick_step(35, state);
    ASSERT_EQ(body.physics_contacts.size(), 1u);
    EXPECT_TRUE(body.physics_contacts.at(0).hot);
    EXPECT_EQ(body.fires.count_cells(), 0) << "nothing burns before the physics results";
    scene.physics.tick_synchronous(nullptr, 60, true);
    scene.apply_physics_results();
    EXPECT_GT(body.fires.count_cells(), 0);
    EXPECT_TRUE(body.physics_contacts.empty());
    body.fires.extinguish_all();
}
