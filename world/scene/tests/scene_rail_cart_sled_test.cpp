// The rail carts and ski sleds of our own data through the real load and the scene's vehicle
// steps: on a rail of our own the cart's trucks get bogies, the bogie step rails them and the
// motor pushes the cart along the rail while the braked cart stays; on a tilted slab the free
// sled slides and the sled on friction pads holds.
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/c_scene_vehicle_component_train.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string rail_sled_text(const char* name)
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

template <typename T>
std::vector<T*> rail_sled_parts(c_scene_vehicle& vehicle)
{
    std::vector<T*> found;
    for (const auto& owned : vehicle.bodies.at(0)->components)
    {
        if (auto* part = dynamic_cast<T*>(owned.get()))
            found.push_back(part);
    }
    return found;
}

vx_vec3d rail_sled_position(const c_scene_vehicle& vehicle)
{
    return vehicle.bodies.at(0)->physics_object->get_transform().translation();
}

// The rail's height; the carts' trucks reach 1.05 m below the body's voxel origin.
constexpr double rail_sled_rail_height = 10.0;
constexpr double rail_sled_cart_height = rail_sled_rail_height + 1.15;

class SceneRailCart : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        // Straight rails along z at x = 0 and x = 10: -60 -- 0 -- 60 each.
        for (const double x : {0.0, 10.0})
        {
            const auto first = static_cast<std::uint32_t>(scene.paths.nodes.size());
            for (const double z : {-60.0, 0.0, 60.0})
                scene.paths.add_node({x, rail_sled_rail_height, z});
            scene.paths.add_edge(first, first + 1);
            scene.paths.add_edge(first + 1, first + 2);
        }
        scene.paths.update_edges();
    }
};

TEST_F(SceneRailCart, TheMotorPushesTheCartAlongTheRailAndTheBrakeHolds)
{
    c_scene_vehicle& cart =
        add(1, rail_sled_text("rail_cart.xml"), {0.0, rail_sled_cart_height, -20.0}, false, 1);
    c_scene_vehicle& braked =
        add(2, rail_sled_text("rail_cart_braked.xml"), {10.0, rail_sled_cart_height, -20.0}, false, 1);
    for (c_scene_vehicle* vehicle : {&cart, &braked})
    {
        const std::vector<c_scene_vehicle_component_train*> trucks =
            rail_sled_parts<c_scene_vehicle_component_train>(*vehicle);
        ASSERT_EQ(trucks.size(), 2u);
        for (c_scene_vehicle_component_train* truck : trucks)
        {
            EXPECT_EQ(truck->on_track, 1);
            EXPECT_NE(truck->bogie, nullptr);
            EXPECT_NE(truck->swivel, nullptr);
            // The frontmost truck (largest z) is the master of both.
            EXPECT_EQ(truck->master->voxel_position.z, 3);
            ASSERT_NE(truck->consist, nullptr);
        }
    }
    tick();
    for (c_scene_vehicle* vehicle : {&cart, &braked})
    {
        for (c_scene_vehicle_component_train* truck :
             rail_sled_parts<c_scene_vehicle_component_train>(*vehicle))
            EXPECT_NE(truck->track_slider, nullptr);
    }
    for (int t = 0; t < 60; ++t)
        tick();
    const vx_vec3d cart_start = rail_sled_position(cart);
    const vx_vec3d braked_start = rail_sled_position(braked);
    for (int t = 0; t < 600; ++t)
        tick();
    const vx_vec3d cart_end = rail_sled_position(cart);
    const vx_vec3d braked_end = rail_sled_position(braked);
    // Ten seconds speeding up toward a walking pace, on the rail.
    EXPECT_GT(cart_end.z - cart_start.z, 4.0) << cart_start.z << " -> " << cart_end.z;
    EXPECT_NEAR(cart_end.x, 0.0, 0.25);
    EXPECT_NEAR(cart_end.y, cart_start.y, 0.2);
    EXPECT_LT(braked_end.distance(braked_start), 0.5) << braked_start.z << " -> " << braked_end.z;
    const std::vector<c_scene_vehicle_component_train*> trucks =
        rail_sled_parts<c_scene_vehicle_component_train>(cart);
    for (c_scene_vehicle_component_train* truck : trucks)
    {
        EXPECT_NE(truck->track_slider, nullptr);
        if (truck == truck->master)
        {
            EXPECT_GT(truck->rotation_speed, 0.0f);
        }
    }
}

class SceneSkiSled : public scene_vehicle_pipeline_fixture
{
protected:
    // A static slab whose top lies at `top` at its centre, falling toward +z by `slope` radians.
    void add_slab(double top, float slope)
    {
        vx_physics_scene_object_box* slab =
            scene.physics.create_box({0.0, top, 0.0}, {30.0f, 0.5f, 60.0f}, 0.0f, 0, 0, false, false);
        vx_mat4d transform;
        transform.set_rotation(vx_mat3_rotation_x(slope));
        const vx_vec3d up(0.0, std::cos(slope), -std::sin(slope));
        transform.set_translation(vx_vec3d(0.0, top, 0.0) - up * 0.5);
        scene.physics.set_transform(slab, transform);
        scene.physics.execute_events();
    }
};

TEST_F(SceneSkiSled, OnASlopeTheFreeSledSlidesAndTheAnchoredOneHolds)
{
    constexpr double top = 20.0;
    add_slab(top, 0.3f);
    c_scene_vehicle& free_sled = add(1, rail_sled_text("ski_sled.xml"), {-6.0, top + 1.2, 0.0}, false, 1);
    c_scene_vehicle& anchored =
        add(2, rail_sled_text("ski_sled_anchored.xml"), {6.0, top + 1.2, 0.0}, false, 1);
    EXPECT_EQ(rail_sled_parts<c_scene_vehicle_component_ski>(free_sled).size(), 4u);
    EXPECT_EQ(rail_sled_parts<c_scene_vehicle_component_friction_block>(anchored).size(), 4u);
    for (c_scene_vehicle_component_ski* ski : rail_sled_parts<c_scene_vehicle_component_ski>(free_sled))
        EXPECT_NE(ski->ski_body, nullptr);
    for (int t = 0; t < 120; ++t)
        tick();
    const vx_vec3d free_start = rail_sled_position(free_sled);
    const vx_vec3d anchored_start = rail_sled_position(anchored);
    for (int t = 0; t < 300; ++t)
        tick();
    const vx_vec3d free_end = rail_sled_position(free_sled);
    const vx_vec3d anchored_end = rail_sled_position(anchored);
    EXPECT_GT(free_end.z - free_start.z, 2.5) << free_start.z << " -> " << free_end.z;
    EXPECT_LT(anchored_end.distance(anchored_start), 0.3) << anchored_start.z << " -> " << anchored_end.z;
    // Every pad grips the slab, not its own hull.
    for (c_scene_vehicle_component_friction_block* pad :
         rail_sled_parts<c_scene_vehicle_component_friction_block>(anchored))
    {
        EXPECT_NE(pad->grip_object, nullptr);
        EXPECT_NE(pad->grip_object, anchored.bodies.at(0)->physics_object);
    }
}

} // namespace
