// The steered car of our own data: two motors drive the rear wheels and a constant of 1 is wired to
// the front wheels' steering by node number (the brake amount shares the steering's voxel, type
// and mode). On a flat static slab the car drives round and turns through a quarter turn within
// 30 s, staying upright on the slab (unsteered it runs straight off the edge).

#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "world/scene/tests/debris_text.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

class SceneSteeredCar : public scene_vehicle_pipeline_fixture
{
};

// The car's heading about up, in radians, from its forward (+z) axis.
double heading(const c_scene_vehicle& car)
{
    const vx_vec3 forward =
        car.bodies.at(0)->physics_object->get_transform().to_mat3() * vx_vec3{0.0f, 0.0f, 1.0f};
    return std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z));
}

TEST_F(SceneSteeredCar, FrontWheelsTakeTheSteeringAndTheCarTurns)
{
    constexpr double top = 20.0;
    ASSERT_NE(
        scene.physics.create_box({0.0, top - 0.5, 0.0}, {400.0f, 0.5f, 400.0f}, 0.0f, 0, 0, false, false),
        nullptr);
    c_scene_vehicle& car = add(91, debris_text("steered_car.xml"), {0.0, top + 1.0, 0.0}, false, 1);
    for (int i = 0; i < 30; ++i)
        tick();

    // The wire lands on the steering input, not on the brake amount.
    std::uint32_t steered = 0;
    for (const auto& owned : car.bodies.at(0)->components)
    {
        if (auto* wheel = owned->as_wheel_advanced(); wheel != nullptr && wheel->voxel_position.z > 0)
        {
            EXPECT_FLOAT_EQ(wheel->input_float_2.value, 1.0f);
            EXPECT_FLOAT_EQ(wheel->input_float.value, 0.0f);
            ++steered;
        }
    }
    EXPECT_EQ(steered, 2u);

    // Up to 30 s: the heading turns through a quarter turn (unwrapped tick by tick).
    double last = heading(car);
    double turned = 0.0;
    for (int i = 0; i < 1800 && std::fabs(turned) < std::numbers::pi / 2.0; ++i)
    {
        tick();
        const double now = heading(car);
        double step = now - last;
        step -= std::round(step / (2.0 * std::numbers::pi)) * 2.0 * std::numbers::pi;
        turned += step;
        last = now;
    }
    // Still on the slab, upright, having driven: the turn is the steering's, not a fall's.
    const vx_mat4d& frame = car.bodies.at(0)->physics_object->get_transform();
    EXPECT_GT(frame.translation().y, top);
    EXPECT_GT((frame.to_mat3() * vx_vec3{0.0f, 1.0f, 0.0f}).y, 0.9f);

    EXPECT_GE(std::fabs(turned), std::numbers::pi / 2.0)
        << "turned " << turned * 180.0 / std::numbers::pi << " degrees";
}

} // namespace
