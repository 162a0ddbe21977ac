// The camera mast and the wall of our own data through the real load and the scene's vehicle
// steps: the fixed camera ranges the wall 40 m ahead with its laser, the pivoting camera's head
// stands at half a turn, and the monitor shows its resolution and takes a press at its centre.
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace
{

std::string camera_mast_file(const char* name)
{
    std::ifstream file(std::string(MV_SOURCE_DIR) + "/rom/data/debris/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

c_scene_vehicle_component_camera* camera_mast_camera(c_scene_vehicle& mast, bool pivoting)
{
    for (const auto& owned : mast.bodies.at(0)->components)
    {
        if (auto* camera = owned->as_camera(); camera != nullptr && camera->has_flag(0x100u) == pivoting)
            return camera;
    }
    return nullptr;
}

using SceneCameraMast = scene_vehicle_pipeline_fixture;

TEST_F(SceneCameraMast, CamerasRangeAndTurnAndTheMonitorTakesAPress)
{
    c_scene_vehicle& mast = add(1, camera_mast_file("camera_mast.xml"), {230.0, 0.0, 40.0}, true);
    // The fixed camera's eye: 3 blocks up, 2 along z, 0.1 m above its centre; the wall 40 m on.
    const vx_vec3d eye{230.0, 0.85, 40.5};
    add(2, camera_mast_file("camera_wall.xml"), {eye.x, eye.y, eye.z + 40.0}, true);
    c_scene_vehicle_component_camera* fixed = camera_mast_camera(mast, false);
    c_scene_vehicle_component_camera* pivot = camera_mast_camera(mast, true);
    c_scene_vehicle_component_monitor* monitor =
        pipeline_find_component<c_scene_vehicle_component_monitor>(mast);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(pivot, nullptr);
    ASSERT_NE(monitor, nullptr);
    for (int t = 0; t < 30; ++t)
        tick();

    const double near_face = eye.z + 40.0 - 0.125;
    EXPECT_TRUE(fixed->hit_flag);
    EXPECT_NEAR(fixed->distance_output.value, near_face - eye.z, 0.3);
    EXPECT_NEAR(fixed->hit_output.value.channels[2], near_face, 0.2);
    EXPECT_NEAR(fixed->hit_output.value.channels[0], eye.x, 0.2);
    EXPECT_NEAR(fixed->hit_output.value.channels[1], eye.y, 0.2);
    EXPECT_NEAR(pivot->yaw, std::numbers::pi_v<float>, 0.001f);
    EXPECT_EQ(pivot->pitch, 0.0f);

    const camera_video_source source = video_value_source(monitor->video_input.value);
    EXPECT_EQ(source.vehicle_id, 1u);
    EXPECT_EQ(source.voxel.y, 3);
    EXPECT_TRUE(source.camera);
    EXPECT_EQ(monitor->composite_output.value.channels[0], 96.0f);
    EXPECT_EQ(monitor->composite_output.value.channels[1], 64.0f);
    monitor->press(true, {0.25f, 0.1f, 0.125f});
    tick();
    EXPECT_TRUE(monitor->composite_output.value.get_bool(0));
    EXPECT_EQ(monitor->composite_output.value.channels[2], 48.0f);
    EXPECT_EQ(monitor->composite_output.value.channels[3], 32.0f);
}

// On a process that draws, the attach gives the monitor its two picture targets at the quality
// level and the removal gives them back; the server (no resources) makes none.
TEST_F(SceneCameraMast, ADrawingProcessMakesTheMonitorsTargetsAndTheRemovalDestroysThem)
{
    c_resource_manager_deferred drawing;
    scene.vehicles.scene_links.resources = &drawing;
    scene.vehicles.scene_links.monitor_quality = 3;
    c_scene_vehicle& mast = add(1, camera_mast_file("camera_mast.xml"), {230.0, 0.0, 40.0}, true);
    c_scene_vehicle_component_monitor* monitor =
        pipeline_find_component<c_scene_vehicle_component_monitor>(mast);
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(monitor->scaled_target.empty());
    EXPECT_FALSE(monitor->base_target.empty());
    EXPECT_EQ(monitor->scaled_width(), 384u);
    EXPECT_EQ(monitor->scaled_height(), 256u);
    std::uint32_t targets = 0;
    drawing.for_each_queued(
        [&](const c_resource_manager_deferred::event& e) {
            targets +=
                dynamic_cast<const c_resource_manager_deferred::event_create_object_target*>(&e) ? 1 : 0;
        });
    EXPECT_EQ(targets, 2u);
    const std::uint32_t before = drawing.queued_count();
    ASSERT_TRUE(scene.vehicles.remove_vehicle(1, scene.physics));
    scene.physics.execute_events();
    EXPECT_GE(drawing.queued_count(), before + 2);
    scene.vehicles.scene_links.resources = nullptr;
    drawing.destroy();

    c_scene_vehicle& served = add(2, camera_mast_file("camera_mast.xml"), {230.0, 0.0, 40.0}, true);
    c_scene_vehicle_component_monitor* headless =
        pipeline_find_component<c_scene_vehicle_component_monitor>(served);
    ASSERT_NE(headless, nullptr);
    EXPECT_TRUE(headless->scaled_target.empty());
    EXPECT_EQ(headless->width_px, 96u);
}

} // namespace
