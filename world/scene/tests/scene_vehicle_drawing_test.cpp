// A built world's vehicles through the container's real load and attach: a drawing world (a
// client) meshes its bodies' chunks on the loading worker and uploads them through its deferred
// resources; a headless one (the dedicated server) meshes nothing, queues nothing and steps no
// wake, and the world's release leaves no chunk geometry behind.

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/root/vx_platform.h"
#include "net/messages/byte_array_compression.h"
#include "net/messages/network_roles.h"
#include "settings/c_game_settings.h"
#include "vehicle/bodies/body_chunk_meshing.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

namespace
{

std::string debris_text(const char* name)
{
    std::ifstream in(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/debris" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The geometry objects the manager has been asked to fill and not yet to destroy.
std::uint32_t queued_geometry_uploads(const c_resource_manager_deferred& resources)
{
    std::uint32_t count = 0;
    resources.for_each_queued(
        [&](const c_resource_manager_deferred::event& queued)
        {
            if (dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_vertex*>(
                    &queued) != nullptr)
                ++count;
        });
    return count;
}

struct drawing_case
{
    const char* role;
    bool headless;
};

void PrintTo(const drawing_case& c, std::ostream* out)
{
    *out << c.role;
}

class SceneVehicleDrawing : public ::testing::TestWithParam<drawing_case>
{
protected:
    void SetUp() override
    {
        saved_settings = game_settings_get();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(MV_SOURCE_DIR);
        network_roles_reset_for_tests();
        set_network_roles(true, true);
        settings.headless = GetParam().headless;
        scene.build(platform, resources, settings);
    }
    void TearDown() override
    {
        network_roles_reset_for_tests();
        game_settings_get() = saved_settings;
        std::filesystem::current_path(previous);
    }

    // Loads the file on the container's worker and attaches it as a client would.
    c_scene_vehicle& load(std::uint32_t id, const std::string& text)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = id;
        arguments.transform.set_translation({0, 2, 0});
        EXPECT_NE(scene.vehicles.add_vehicle(arguments), nullptr);
        vx_array<std::uint8_t> plain;
        plain.set_count(static_cast<std::uint32_t>(text.size()));
        std::memcpy(plain.data(), text.data(), text.size());
        vx_array<std::uint8_t> block;
        EXPECT_TRUE(byte_array_compress(plain, block));
        EXPECT_TRUE(
            scene.vehicles.post_load_task(id, block, {}, &scene.physics, nullptr, &scene.definitions, 0, 0));
        bool requested = false;
        for (int i = 0; i < 2000 && !requested; ++i)
        {
            scene.vehicles.request_vehicle_states(false,
                                                  [&](std::uint32_t asked) { requested |= asked == id; });
            if (!requested)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(requested);
        EXPECT_TRUE(scene.vehicles.apply_initial_vehicle_state(id, {}, scene.physics));
        scene.physics.execute_events();
        return *scene.vehicles.get_entry(id)->vehicle;
    }

    c_game_settings saved_settings;
    std::filesystem::path previous;
    vx_platform platform;
    c_resource_manager_deferred resources;
    c_scene_build_settings settings;
    c_scene scene;
};

TEST_P(SceneVehicleDrawing, OnlyADrawingWorldMeshesAndUploadsItsBodies)
{
    const bool draws = !GetParam().headless;
    EXPECT_EQ(scene.vehicles.scene_links.render_seam != nullptr, draws);
    // The bodies' wakes feed only the drawing: a headless world's tasks leave them out.
    EXPECT_EQ(scene.vehicle_tick_inputs(true).wakes, draws);
    const std::uint32_t before = queued_geometry_uploads(resources);

    c_scene_vehicle& launch = load(7, debris_text("motor_launch.xml"));
    ASSERT_FALSE(launch.bodies.empty());
    std::size_t chunks = 0;
    std::size_t pieces = 0;
    std::uint32_t geometries = 0;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : launch.bodies)
    {
        EXPECT_EQ(body->render_seam, scene.vehicles.scene_links.render_seam);
        chunks += body->block_chunks.chunks.size();
        for (const c_vehicle_render_chunk& chunk : body->block_chunks.map.chunks)
            pieces += chunk.items.size();
        geometries += body->block_chunks.map.geometry_count();
    }
    const std::uint32_t uploads = queued_geometry_uploads(resources) - before;
    if (draws)
    {
        EXPECT_GT(chunks, 0u);
        EXPECT_GT(pieces, 0u);
        EXPECT_GE(uploads, geometries) << "every geometry of every piece is filled through the manager";
    }
    else
    {
        EXPECT_EQ(chunks, 0u);
        EXPECT_EQ(pieces, 0u);
        EXPECT_EQ(uploads, 0u);
    }

    // A hit on the hull rebuilds damage chunks where the world draws, and only counts where not.
    c_scene_vehicle_body& hull = *launch.bodies.at(0);
    for (const vx_owned_ptr<c_scene_vehicle_component_base>& component : hull.components)
        component->damage = 10;
    hull.rebuild_damage_chunk(body_chunk_key(hull.components.at(0)->voxel_position));
    EXPECT_EQ(hull.damage_chunks.chunks.empty(), !draws);

    scene.release(resources, settings);
    EXPECT_EQ(scene.vehicles.scene_links.render_seam, nullptr);
    EXPECT_EQ(scene.body_chunk_seam.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Roles, SceneVehicleDrawing,
                         ::testing::Values(drawing_case{"client", false}, drawing_case{"server", true}),
                         [](const ::testing::TestParamInfo<drawing_case>& info) { return info.param.role; });

} // namespace
