// A drawing world's chunk work on its two threads: one vehicle is meshed by the load on the
// "vehicle_save" worker while the tick thread rebuilds and uploads another vehicle's damage chunks
// through the same deferred resources. Run under ThreadSanitizer (label "tsan").

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "vehicle/bodies/body_chunk_meshing.h"
#include "world/scene/tests/scene_vehicle_pipeline_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace
{

// Reads the whole file as bytes. A file that cannot be opened gives an empty string here, with no
// error of its own.
std::string chunk_threads_debris(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binds deferred resources to the scene, so that vehicles build and upload chunks as they would in
// a world that draws.
class SceneVehicleChunkThreads : public scene_vehicle_pipeline_fixture
{
protected:
    void SetUp() override
    {
        scene_vehicle_pipeline_fixture::SetUp();
        scene.bind_vehicle_drawing(&resources);
    }
    void TearDown() override
    {
        // The base is torn down while the drawing is still bound. The pointer is cleared
        // afterwards, because the resources belong to this class and are destroyed before the
        // base's members.
        scene_vehicle_pipeline_fixture::TearDown();
        scene.bind_vehicle_drawing(nullptr);
    }

    c_resource_manager_deferred resources;
};

TEST_F(SceneVehicleChunkThreads, AWorkerLoadMeshesBesideATickThreadUpload)
{
    const std::string text = chunk_threads_debris("motor_launch.xml");
    c_scene_vehicle& first = add(1, text, {0, 2, 0});
    c_scene_vehicle_body& hull = *first.bodies.at(0);
    // The first hull must have chunks of its own, or the comparison at the end would mean little.
    ASSERT_FALSE(hull.block_chunks.chunks.empty());

    // The second load runs on the worker while this thread damages and re-meshes the first hull.
    vehicle_add_arguments arguments;
    arguments.vehicle_id = 2;
    arguments.transform.set_translation({30, 2, 0});
    ASSERT_NE(scene.vehicles.add_vehicle(arguments), nullptr);
    // The load task gets its own copy of the text, moved into it, so the worker does not share the
    // string this thread holds.
    vx_array<std::uint8_t> plain;
    plain.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(plain.data(), text.data(), text.size());
    ASSERT_TRUE(scene.vehicles.post_load_text_task(2, std::move(plain), &scene.physics, nullptr,
                                                   library.get(), 0, 0));
    std::uint32_t rebuilds = 0;
    bool requested = false;
    // Gives the worker up to 20000 rounds with a pause of a millisecond each, and ends once
    // vehicle 2 is asked for.
    for (int i = 0; i < 20000 && !requested; ++i)
    {
        c_scene_vehicle_component_base& component = *hull.components.at(i % hull.components.size());
        // Goes from 1 to 40 and starts again, so it is never zero: i = 39 gives 40 and i = 40
        // gives 1. The field is written directly, so the chunk holding that voxel is rebuilt by
        // hand.
        component.damage = 1 + static_cast<std::uint32_t>(i % 40);
        hull.rebuild_damage_chunk(body_chunk_key(component.voxel_position));
        ++rebuilds;
        scene.vehicles.request_vehicle_states(false, [&](std::uint32_t asked) { requested |= asked == 2; });
        if (!requested)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(requested) << load_log.lines;
    EXPECT_GT(rebuilds, 0u);
    ASSERT_TRUE(scene.vehicles.apply_initial_vehicle_state(2, {}, scene.physics));
    scene.physics.execute_events();
    const c_scene_vehicle& second = *scene.vehicles.get_entry(2)->vehicle;
    // Compares block chunks only. The damage done to the first hull goes into its separate damage
    // chunks and should not change this count.
    EXPECT_EQ(second.bodies.at(0)->block_chunks.map.geometry_count(), hull.block_chunks.map.geometry_count())
        << "the same hull meshed on the worker uploads the same pieces";
    EXPECT_FALSE(hull.damage_chunks.chunks.empty());
}

} // namespace
