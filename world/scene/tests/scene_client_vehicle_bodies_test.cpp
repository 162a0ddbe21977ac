// A vehicle loaded through the container into a client's world only shows the server's bodies:
// each body follows its received target and the client's own physics neither drops it nor pushes
// it; on the authority the same body falls under gravity.
#include "net/messages/network_roles.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string client_bodies_raft_text()
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris/marker_raft.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct client_body_case
{
    const char* name;
    bool authority;
    // Where the body's centre is after a second with its target 1 m above where it was loaded,
    // relative to the target, and how far off it may be.
    double offset;
    double tolerance;
};

class SceneClientVehicleBodies : public scene_vehicle_pipeline_fixture,
                                 public testing::WithParamInterface<client_body_case>
{
};

TEST_P(SceneClientVehicleBodies, ABodyShowsItsTargetOnlyOnAClient)
{
    const client_body_case& test = GetParam();
    network_roles_reset_for_tests();
    set_network_roles(test.authority, test.authority);
    c_scene_vehicle& raft = add(1, client_bodies_raft_text(), {0.0, 20.0, 0.0});
    ASSERT_EQ(raft.body_count(), 1u) << load_log.lines;
    c_scene_vehicle_body& body = *raft.bodies.at(0);
    ASSERT_NE(body.physics_object, nullptr);
    vx_mat4d target = raft.body_world_transform(0);
    target.set_translation(target.translation() + vx_vec3d{0.0, 1.0, 0.0});
    body.set_target_transform(1, target);
    for (int t = 0; t < 60; ++t)
    {
        scene.prepare_physics_step(network_tick + 1);
        tick();
    }
    const vx_vec3d at = raft.body_world_transform(0).translation();
    EXPECT_NEAR(at.y - target.translation().y, test.offset, test.tolerance);
    EXPECT_NEAR(at.x, target.translation().x, 0.01);
    EXPECT_NEAR(at.z, target.translation().z, 0.01);
    // What the collector draws: the vehicle's transform, from its body less the centre of mass.
    EXPECT_NEAR(raft.transform.translation().y, raft.vehicle_transform_of_body(0).translation().y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SceneClientVehicleBodies,
    testing::Values(client_body_case{"ClientFollowsTheTarget", false, 0.0, 0.01},
                    // A second of falling from rest: 5 m, and the metre it was never lifted.
                    client_body_case{"AuthorityFalls", true, -6.0, 0.5}),
    [](const testing::TestParamInfo<client_body_case>& info) { return std::string(info.param.name); });

} // namespace
