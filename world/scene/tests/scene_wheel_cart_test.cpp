// The wheel carts of our own data through the real load and the scene's vehicle steps: on a flat
// static slab a cart settles on its springs with its blocks clear of the ground; on a slope the
// braked cart holds and the free one rolls down. Their wheels' sync records are the bodies' moving
// parts.
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string cart_text(const char* name)
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<c_scene_vehicle_component_wheel_advanced*> cart_wheels(c_scene_vehicle& cart)
{
    std::vector<c_scene_vehicle_component_wheel_advanced*> wheels;
    for (const auto& owned : cart.bodies.at(0)->components)
    {
        if (auto* wheel = owned->as_wheel_advanced())
            wheels.push_back(wheel);
    }
    return wheels;
}

vx_vec3d cart_position(const c_scene_vehicle& cart)
{
    return cart.bodies.at(0)->physics_object->get_transform().translation();
}

constexpr double slab_top = 20.0;

class SceneWheelCart : public scene_vehicle_pipeline_fixture
{
protected:
    // A static slab whose top lies at slab_top at its centre, tilted about x by `slope` radians
    // (falling toward +z for a positive slope).
    void add_slab(const vx_vec3d& centre, float slope)
    {
        vx_physics_scene_object_box* slab =
            scene.physics.create_box(centre, {15.0f, 0.5f, 40.0f}, 0.0f, 0, 0, false, false);
        vx_mat4d transform;
        transform.set_rotation(vx_mat3_rotation_x(slope));
        const vx_vec3d up(0.0, std::cos(slope), -std::sin(slope));
        transform.set_translation(centre - up * 0.5);
        scene.physics.set_transform(slab, transform);
        scene.physics.execute_events();
    }
};

TEST_F(SceneWheelCart, SettlesOnItsSpringsWithItsBlocksClear)
{
    add_slab({0.0, slab_top, 0.0}, 0.0f);
    c_scene_vehicle& cart = add(1, cart_text("wheel_cart.xml"), {0.0, slab_top + 1.0, 0.0}, false, 1);
    const std::vector<c_scene_vehicle_component_wheel_advanced*> wheels = cart_wheels(cart);
    ASSERT_EQ(wheels.size(), 4u);
    // Each wheel's sync record is one of the body's moving parts; tyre wheels form no track.
    const c_scene_vehicle_body& body = *cart.bodies.at(0);
    ASSERT_EQ(body.moving_parts.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(body.moving_parts.at(i), &wheels.at(i)->sync_state);
        EXPECT_EQ(wheels.at(i)->tire_type, c_scene_vehicle_component_wheel_advanced::e_tire_type::high_speed);
    }
    EXPECT_TRUE(body.wheel_groups.empty());

    for (int t = 0; t < 240; ++t)
        tick();
    const vx_vec3d settled = cart_position(cart);
    for (int t = 0; t < 60; ++t)
        tick();
    const vx_vec3d later = cart_position(cart);
    EXPECT_NEAR(later.y, settled.y, 0.02);
    EXPECT_LT(std::abs(later.x - settled.x) + std::abs(later.z - settled.z), 0.05);
    // The blocks' underside (0.125 below the body's middle) stays clear of the slab.
    EXPECT_GT(later.y - 0.125 - slab_top, 0.2) << later.y;
    for (c_scene_vehicle_component_wheel_advanced* wheel : wheels)
    {
        EXPECT_GT(wheel->spring_compression, 0.0f);
        EXPECT_LT(wheel->spring_compression, 1.0f);
        EXPECT_NE(wheel->anchor_object, nullptr);
        EXPECT_EQ(wheel->sync_state.transform, wheel->body->get_transform());
    }
}

TEST_F(SceneWheelCart, OnASlopeTheBrakedCartHoldsAndTheFreeOneRolls)
{
    // Falling 1 in 10 toward +z; the two carts side by side across it.
    const float slope = 0.1f;
    add_slab({0.0, slab_top, 0.0}, slope);
    c_scene_vehicle& free_cart = add(1, cart_text("wheel_cart.xml"), {-5.0, slab_top + 1.0, 0.0}, false, 1);
    c_scene_vehicle& braked =
        add(2, cart_text("wheel_cart_braked.xml"), {5.0, slab_top + 1.0, 0.0}, false, 1);
    for (int t = 0; t < 120; ++t)
        tick();
    const vx_vec3d free_start = cart_position(free_cart);
    const vx_vec3d braked_start = cart_position(braked);
    for (int t = 0; t < 180; ++t)
        tick();
    const vx_vec3d free_end = cart_position(free_cart);
    const vx_vec3d braked_end = cart_position(braked);
    EXPECT_GT(free_end.z - free_start.z, 2.0) << free_start.z << " -> " << free_end.z;
    EXPECT_LT(free_end.y, free_start.y);
    EXPECT_LT(braked_end.distance(braked_start), 0.3) << braked_start.z << " -> " << braked_end.z;
    for (c_scene_vehicle_component_wheel_advanced* wheel : cart_wheels(braked))
    {
        EXPECT_EQ(wheel->rotation_speed, 0.0f);
        EXPECT_EQ(wheel->is_on, 1);
    }
    bool spinning = false;
    for (c_scene_vehicle_component_wheel_advanced* wheel : cart_wheels(free_cart))
        spinning = spinning || std::abs(wheel->rotation_speed) > 0.1f;
    EXPECT_TRUE(spinning);
}

TEST_F(SceneWheelCart, BadTreadsLoadAsAllRound)
{
    add_slab({0.0, slab_top, 0.0}, 0.0f);
    c_scene_vehicle& cart =
        add(1, cart_text("wheel_cart_bad_tread.xml"), {0.0, slab_top + 1.0, 0.0}, false, 1);
    const std::vector<c_scene_vehicle_component_wheel_advanced*> wheels = cart_wheels(cart);
    ASSERT_EQ(wheels.size(), 4u);
    for (c_scene_vehicle_component_wheel_advanced* wheel : wheels)
        EXPECT_EQ(wheel->tire_type, c_scene_vehicle_component_wheel_advanced::e_tire_type::all_round);
    for (int t = 0; t < 240; ++t)
        tick();
    EXPECT_GT(cart_position(cart).y - 0.125 - slab_top, 0.2);
}

} // namespace
