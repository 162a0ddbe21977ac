// A client-role world in this process, built from the project's data, walked by the whole
// collector: island12 loaded at the origin with its render meshes, the marker raft loaded and
// attached through the client's chunk seam, and a rope held by a character-like holder.

#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/render_collect_scene.h"
#include "vehicle/bodies/vehicle_body_chunk_seam.h"
#include "vehicle/scene/c_scene_vehicle.h"
#include "world/objects/ropes/rope_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Gathers all log text in one string, appended as it comes, so a failed vehicle load can print the
// reasons with its assertion.
class kept_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// What a rope's far end hangs on: a scene object that carries it.
class rope_holder final : public c_scene_object, public rope_character
{
public:
    [[nodiscard]] vx_physics_scene_object* rope_physics_object() const override { return nullptr; }
    // The position comes straight from the object's transform, so the test moves the rope's end by
    // setting transforms alone. The remaining overrides answer null, 0 or do nothing.
    [[nodiscard]] vx_vec3d rope_world_position() const override { return transform.translation(); }
    [[nodiscard]] std::uint16_t rope_peer_id() const override { return 0; }
    [[nodiscard]] rope_record* held_rope() const override { return nullptr; }
    void set_held_rope(rope_record*) override {}
    void set_action_state(std::uint32_t) override {}
};

// Building the world is shared by the suite, while the tile, seam, builds, links and log are made
// anew for each test. TearDown therefore has to take the test's vehicles out of the shared world
// before those members die.
class CollectWorldRows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        previous = std::filesystem::current_path();
        // The data paths used below are relative to the project's folder. The old directory is
        // kept and put back at the end of the suite.
        std::filesystem::current_path(MV_SOURCE_DIR);
        world = std::make_unique<shared_world>();
        // Has to be set before the build, which is handed these settings.
        world->settings.headless = false;
        world->scene.build(world->platform, world->resources, world->settings);
        world->assets.load(world->resources, world->platform.file_lock(), 0);
        world->physics.init_world();
    }
    static void TearDownTestSuite()
    {
        // Assets and scene give their resources back to the deferred manager first. Only then is
        // its queue discarded and the world destroyed, as the releases need a living manager.
        world->assets.release(world->resources);
        world->scene.release(world->resources, world->settings);
        world->resources.discard_all(world->gpu);
        world.reset();
        std::filesystem::current_path(previous);
    }

    // Runs after a failed assertion too, so it checks what was really loaded instead of assuming
    // that the test got to its end.
    void TearDown() override
    {
        c_scene& scene = world->scene;
        for (vx_owned_ptr<vehicle_local_entry>& entry : scene.vehicles.entries)
        {
            c_scene_vehicle& vehicle = *entry->vehicle;
            // Body tasks must finish before the vehicle is detached and its bodies cleared, or
            // they could still be working on data that is going away.
            vehicle.wait_body_tasks();
            vehicle.detach_from_scene(links);
            // The chunks go back through the seam that made them, while the bodies still exist.
            // Destroying the entries comes after.
            for (vx_owned_ptr<c_scene_vehicle_body>& body : vehicle.bodies)
                body->clear(&seam);
        }
        scene.vehicles.entries.destroy();
        // The tile has data only if the test called load_island.
        if (tile.data.get() != nullptr)
        {
            for (vx_owned_ptr<c_scene_object_static_mesh>& mesh : tile.data->definition.meshes)
                mesh->release_mesh(&world->resources);
        }
        world->resources.discard_all(world->gpu);
    }

    // island12 loaded at cell (0, 0) with every render mesh of its definition.
    c_pseudo_data_tile& load_island()
    {
        tile.state = 1;
        tile.data = vx_make_owned<c_simulating_tile>(0, 0);
        // The tile is loaded through the file lock with a path that starts at data, while the
        // raft's file is opened directly and needs the rom folder in front.
        tile.data->definition.load_from_file(world->platform.file_lock(), vx_string(),
                                             vx_string("data/tiles/island12.xml"));
        // Loading the definition is not enough for drawing: each static mesh is asked for by its
        // file name here. TearDown releases them one by one.
        for (vx_owned_ptr<c_scene_object_static_mesh>& mesh : tile.data->definition.meshes)
            world->resources.get_mesh(world->platform.file_lock(), mesh->file_name, mesh->mesh);
        return tile;
    }

    // The marker raft loaded, attached and shown at the position.
    c_scene_vehicle& load_raft(const vx_vec3d& position)
    {
        std::ifstream in("rom/data/debris/marker_raft.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        // A file that could not be opened shows up as empty text. This is an EXPECT because a
        // function that returns a reference cannot use ASSERT.
        EXPECT_FALSE(bytes.empty());
        vx_mat4d placed;
        placed.set_translation(position);
        auto entry = vx_make_owned<vehicle_local_entry>();
        entry->vehicle = vx_make_owned<c_scene_vehicle>(placed);
        entry->vehicle->vehicle_id = 1;
        vehicle_load_inputs inputs;
        inputs.definitions = &world->scene.definitions;
        // The span only views the local string, so the bytes have to stay alive until
        // load_from_data returns.
        inputs.data =
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        inputs.body_builds = &builds;
        inputs.first_spawn = true;
        inputs.log = &log;
        inputs.render_seam = &seam;
        entry->vehicle->load_from_data(inputs);
        EXPECT_FALSE(entry->vehicle->load_failed) << log.lines;
        // The links are a fixture member, not a local, because TearDown detaches the vehicle with
        // the same set it was attached with.
        links.physics = &world->physics;
        links.log = &log;
        links.body_builds = &builds;
        links.render_seam = &seam;
        // The client role: this world follows the vehicle and is not the one that decides its
        // state.
        links.is_authority = false;
        entry->vehicle->attach_to_scene(links);
        // Both transforms get the same place, so the raft stands still until a test changes one of
        // them.
        entry->vehicle->transform = placed;
        entry->vehicle->previous_transform = placed;
        entry->state = vehicle_state_ready;
        entry->is_render_vehicle = 1;
        // Moving the entry into the list moves only its pointer, so the returned vehicle stays
        // valid until TearDown destroys the entries.
        return *world->scene.vehicles.entries.push_back(std::move(entry))->vehicle;
    }

    // Members are destroyed from last to first, so the physics, assets and scene go before the
    // resource managers and the platform they were built on.
    struct shared_world
    {
        vx_platform platform;
        vx_resource_manager gpu;
        c_resource_manager_deferred resources;
        c_scene_build_settings settings;
        c_scene scene{c_scene::without_workers};
        c_game_render_assets assets;
        vx_physics_scene physics;
    };
    static inline std::unique_ptr<shared_world> world;
    static inline std::filesystem::path previous;
    c_pseudo_data_tile tile{0, 0};
    // Takes its reference when the fixture is constructed. The test framework does that after
    // SetUpTestSuite, so the shared world already exists.
    vehicle_body_chunk_seam seam{world->resources};
    vx_ring_array<vx_owned_ptr<vehicle_body_load_data>> builds;
    vehicle_scene_links links;
    kept_log log;
};

TEST_F(CollectWorldRows, TheIslandTheRaftsHullAndTheRopeReachTheQueue)
{
    c_scene& scene = world->scene;
    c_pseudo_data_tile& island = load_island();
    // Geometry addresses identify the pieces: the queue's entries are matched against this set by
    // pointer.
    std::set<const c_resource_handle*> island_parts;
    for (const vx_owned_ptr<c_scene_object_static_mesh>& mesh : island.data->definition.meshes)
    {
        ASSERT_NE(mesh->mesh.get(), nullptr) << mesh->file_name.c_str();
        // Only filled parts of layer 0 are expected among the opaque meshes. Other layers and
        // empty parts are left out of the count.
        for (const c_resource_mesh_part& part : mesh->mesh->parts)
            if (part.layer == 0 && !part.geometry.empty())
                island_parts.insert(&part.geometry);
    }
    ASSERT_FALSE(island_parts.empty()) << "island12's render meshes hold opaque parts";

    c_scene_vehicle& raft = load_raft({0.0, 0.0, 25.0});
    std::set<const c_resource_handle*> hull_pieces;
    for (const vx_owned_ptr<c_scene_vehicle_body>& body : raft.bodies)
        for (const c_vehicle_render_chunk& chunk : body->block_chunks.map.chunks)
            for (const c_vehicle_render_chunk_item& piece : chunk.items)
                hull_pieces.insert(&piece.geometry[0]);
    ASSERT_FALSE(hull_pieces.empty()) << "the client's seam meshed the raft";
    // The raft moved 0.5 m along x since the last frame.
    raft.previous_transform.set_translation({-0.5, 0.0, 25.0});

    rope_holder holder;
    holder.transform.set_translation({2.0, 1.0, 20.0});
    // The holder came down from y 1.5 to 1.0, so its previous place lies 0.5 above the present
    // one. The rope's previous transform is checked against that shift.
    holder.transform_previous.set_translation({2.0, 1.5, 20.0});
    auto& rope = scene.ropes.active.push_back(vx_make_owned<rope_record>());
    // An empty geometry object is enough for the rope's handle to count as filled. The test owns
    // it and deletes it below.
    rope->geometry.object = new c_resource_object_geometry;
    rope->held_by = &holder;

    scene.tiles.tiles.push_back(&island);
    render_collect_inputs inputs;
    inputs.assets = &world->assets;
    inputs.camera_position = {0.0, 2.0, 0.0};
    // The viewpoint is passed twice, as a position and in the camera's transform, and the two are
    // kept equal.
    inputs.camera.transform.set_translation(inputs.camera_position);
    auto queue = std::make_unique<c_render_queue>();
    queue->view_flags = view_flag_world | view_flag_vehicles;
    render_collect_scene(scene, inputs, *queue);
    // The island was pushed last, so the last element is the one to remove. The scene outlives the
    // tile it points to.
    scene.tiles.tiles.erase_at(scene.tiles.tiles.size() - 1);
    // The handle is cleared right after the delete so that the rope is not destroyed with a stale
    // pointer. The queue still holds the old address, but below only the rope's transforms are
    // read.
    delete rope->geometry.object;
    rope->geometry.clear();
    scene.ropes.active.destroy();

    std::size_t island_entries = 0;
    for (const c_render_queue::mesh_entry& entry : queue->opaque_meshes)
        island_entries += island_parts.contains(entry.geometry) ? 1 : 0;
    // Entries are counted, not distinct parts, so a part drawn twice makes the total too large
    // just as a missing one makes it too small.
    EXPECT_EQ(island_entries, island_parts.size()) << "every opaque part of the island";

    std::size_t late = 0;
    for (const c_render_queue::mesh_entry& entry : queue->opaque_meshes_late)
        late += hull_pieces.contains(entry.geometry) ? 1 : 0;
    EXPECT_EQ(late, hull_pieces.size()) << "every hull piece as a late opaque entry";
    std::size_t casters = 0;
    for (const c_render_queue::depth_entry& entry : queue->shadow_casters)
        casters += hull_pieces.contains(entry.geometry) ? 1 : 0;
    EXPECT_EQ(casters, hull_pieces.size()) << "each casting its shadow";
    // The test had set the previous x to -0.5. Collecting brings it to the current 0, so the same
    // motion is not drawn again next frame.
    EXPECT_EQ(raft.previous_transform, raft.transform) << "the raft's previous transform stepped";

    ASSERT_EQ(queue->animated_vertex_meshes.size(), 1u) << "the rope";
    const c_render_queue::mesh_entry& line = queue->animated_vertex_meshes.at(0);
    vx_mat4d shifted;
    shifted.set_translation({0.0, 0.5, 0.0});
    // The rope's own transform is the identity, made relative to the queue's origin.
    EXPECT_EQ(line.transform, queue->relative_transform(vx_mat4d()));
    EXPECT_EQ(line.transform_prev, queue->relative_transform(shifted)) << "shifted by the holder's motion";
}

} // namespace
