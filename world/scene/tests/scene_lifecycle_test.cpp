/*
 * Takes scenes from construction through build and release to destruction, and checks what each
 * stage starts, fills and leaves behind. Worker threads are counted through /proc/self/task, so
 * the tests need Linux. Tests that build a scene hand release the same resources and settings as
 * build, before the scene is destroyed. The working folder, the game settings and the item table
 * belong to the whole process, so these tests must not run side by side within one.
 */
#include "definitions/inventory_item_table.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/root/vx_platform.h"
#include "engine/serialise/vx_xml_document.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{

// Threads of this process whose name is `name`.
int threads_named(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        // A thread may end between the listing and this read; getline then fails and the thread is
        // not counted.
        std::ifstream comm(task.path() / "comm");
        std::string line;
        // Linux keeps at most 15 characters of a thread's name, so a longer `name` would never
        // match.
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

// The count of threads named `name` once it reaches `expected`: a new worker names itself on its
// own thread, and a joined thread leaves the task list a moment after the join. Gives up after
// five seconds and returns what it saw last.
int threads_named_once(const std::string& name, int expected)
{
    // The first count comes before any sleep, so a count that is already right costs no wait. The
    // result may still differ from `expected`, so callers have to compare it.
    int seen = threads_named(name);
    for (int i = 0; i < 500 && seen != expected; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = threads_named(name);
    }
    return seen;
}

// Counts every thread of the process, the caller included, at one moment and without waiting for
// late starters or leavers.
int thread_count()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Holds its worker for a while, so that what is posted behind it is still queued.
// Holds its worker for 200 ms once it runs, so that what is posted after it stays queued.
class blocking_task final : public vx_thread_task
{
public:
    // The wait has to happen in this destructor and not in the base's: by the time the base's
    // runs, `started` is already gone while run() could still be using it.
    ~blocking_task() override { wait_while_in_flight(); }
    void run() override
    {
        // Set before the sleep, so that a waiting test gets nearly the whole 200 ms to queue work
        // behind this task.
        started.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Returns only once a worker has picked the task up, so the task must have been posted first.
    void wait_until_started() const
    {
        while (!started.load())
        {
            std::this_thread::yield();
        }
    }

    // Atomic because the worker writes it while the test's thread reads it.
    std::atomic<bool> started{false};
};

// A global, since the callback is a plain function pointer and carries no state. A plain int is
// enough because the test reads it after the scene, and its physics worker with it, is gone.
int substeps_run = 0;
// Has the signature of Bullet's internal tick callback, which runs once per substep, so a count of
// zero means that no step was simulated.
void count_substep(btDynamicsWorld*, btScalar)
{
    ++substeps_run;
}

// A fresh working folder holding one definition file, the compass's; the previous working folder
// comes back at the end.
class definitions_folder
{
public:
    // The old working folder is saved before the body changes it. The process id in the name keeps
    // test processes that run at the same time out of each other's folder.
    definitions_folder()
        : m_previous(std::filesystem::current_path()),
          m_root(std::filesystem::temp_directory_path() / ("scene_test_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_root / "rom/data/definitions");
        // The unnamed stream closes at the end of this statement, so the file is complete on disk
        // before a scene reads it.
        std::ofstream(m_root / "rom/data/definitions/inventory_equipment_compass.xml") << "<definition/>\n";
        std::filesystem::current_path(m_root);
    }
    // Steps out of the folder before deleting it, so that the process is not left in a working
    // folder that no longer exists.
    ~definitions_folder()
    {
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_root);
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

} // namespace

TEST(SceneLifecycle, WorkersLiveExactlyAsLongAsTheScene)
{
    // Taken as a baseline, so that the checks hold even if other threads of these names already
    // run.
    const int physics_before = threads_named("physics");
    const int streaming_before = threads_named("streaming");
    // Repeated so that a worker left over from one round would show up as one too many in the
    // next.
    for (int round = 0; round < 4; ++round)
    {
        auto scene = vx_make_owned<c_scene>();
        // The scene must lie on a 32 byte boundary, so the allocation behind vx_make_owned has to
        // honour that alignment.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(scene.get()) % 32, 0u);
        EXPECT_TRUE(scene->has_workers());
        EXPECT_EQ(threads_named_once("physics", physics_before + 1), physics_before + 1);
        EXPECT_EQ(threads_named_once("streaming", streaming_before + 1), streaming_before + 1);
        // No build has run yet, so these are the values that construction alone gives.
        EXPECT_EQ(scene->version, 4u);
        EXPECT_EQ(scene->mineral_regrow_ticks, 18000);
        EXPECT_EQ(scene->update_task.rate, 180.0f);
        EXPECT_EQ(scene->update_task.step_count, 1u);
        EXPECT_TRUE(scene->objects.records().empty());
        EXPECT_TRUE(scene->save_name.is_empty());
        // Destroyed by hand, not at the end of the block, so that the counts below see the scene
        // gone.
        scene.destroy();
        EXPECT_EQ(threads_named_once("physics", physics_before), physics_before);
        EXPECT_EQ(threads_named_once("streaming", streaming_before), streaming_before);
    }
}

TEST(SceneLifecycle, WorkerlessConstructionStartsNoThread)
{
    // All threads are counted, not just the two known names, so a worker under another name would
    // be noticed too.
    const int before = thread_count();
    auto scene = vx_make_owned<c_scene>(c_scene::without_workers);
    EXPECT_FALSE(scene->has_workers());
    EXPECT_FALSE(scene->streaming_worker.has_value());
    // Threads of earlier tests may still be leaving the task list; none may be added.
    EXPECT_LE(thread_count(), before);
    scene.destroy();
    EXPECT_LE(thread_count(), before);
}

// The gate occupies the physics worker, a step is queued behind it, and the scene goes while the
// gate still sleeps. The running task must finish and the queued one must never run.
TEST(SceneLifecycle, DestructionCancelsAQueuedPhysicsStep)
{
    // Declared before the scene so that it outlives the worker that runs it.
    blocking_task gate;
    substeps_run = 0;
    auto scene = vx_make_owned<c_scene>();
    // This test never calls build, so it has to create the physics world itself, with the counting
    // callback.
    scene->physics.init_world(nullptr, &count_substep);
    ASSERT_TRUE(scene->physics_worker->post(&gate));
    // Without this wait the gate could itself still be queued when the scene goes, and the check
    // below that it is done would depend on timing.
    gate.wait_until_started();
    ASSERT_TRUE(scene->physics.post_step(*scene->physics_worker, 180, true));
    scene.destroy();
    EXPECT_EQ(substeps_run, 0);
    EXPECT_EQ(gate.state(), e_task_state::done);
}

// GoogleTest makes a new fixture for each test, so platform, resources and settings start fresh
// every time.
class SceneBuild : public ::testing::Test
{
protected:
    // Must be set before build, which derives the clock's day length from it: 60 gives 216000
    // ticks, 3600 for each unit of the setting.
    void SetUp() override { game_settings_get().day_night_length = 60; }

    vx_platform platform;
    c_resource_manager_deferred resources;
    c_scene_build_settings settings;
};

TEST_F(SceneBuild, NewWorldClockStartsAtFiveToNoonOnTheFirstOfJune2032)
{
    auto scene = vx_make_owned<c_scene>();
    scene->build(platform, resources, settings);
    const c_world_clock& clock = scene->clock;
    EXPECT_EQ(clock.day_length, 216000);
    // A day of 216000 ticks has 9000 to the hour and 150 to the minute: 107250 is 11 hours (99000)
    // and 8250 ticks more, which is 55 minutes.
    EXPECT_EQ(clock.tick, 107250);
    EXPECT_EQ(clock.total_ticks, 0);
    EXPECT_EQ(clock.get_time().hour, 11);
    EXPECT_EQ(clock.get_time().minute, 55);
    // Day and month count from 0, so day 0 of month 5 is the first of June.
    EXPECT_EQ(clock.day, 0);
    EXPECT_EQ(clock.month, 5);
    EXPECT_EQ(clock.year, 2032);
    EXPECT_TRUE(clock.headless);
    EXPECT_TRUE(scene->physics.simulation().has_world());
    // The sound table, the environment sounds and the names kept from the bank.
    EXPECT_GE(scene->audio_context.table.bank.file_names.size(), 498u + 10u);
    EXPECT_EQ(scene->audio_context.table.bank.find(vx_string("audio/fx2/marlinvale_door_open_02.ogg")), 499);
    // These checks compare addresses: the scene's sound parts must point at the shared objects
    // themselves, not at copies.
    EXPECT_EQ(scene->audio_context.music, &audio_music_state_get());
    EXPECT_EQ(scene->audio.platform_store, &platform.audio_state());
    EXPECT_EQ(scene->environment_audio.context, &scene->audio_context);
    EXPECT_EQ(scene->environment_audio.ocean.second_tuning, -80.0f);
    EXPECT_EQ(scene->environment_audio.wind.altitude_pair[0], 100.0f);
    EXPECT_EQ(scene->sky_weather.sounds, &scene->audio_context);
    // The number in a file's name is not its slot: slot 9 here holds crash_large_04, and slot 0 of
    // the landings holds land_01.
    EXPECT_EQ(scene->vehicle_body_sounds.names[9], "audio/fx2/marlinvale_crash_large_04.ogg");
    EXPECT_EQ(scene->character_sounds.footsteps[9], "audio/footsteps/cn_foot_concrete_dry_09.ogg");
    EXPECT_EQ(scene->character_sounds.landings[0], "audio/fx2/marlinvale_land_01.ogg");
    EXPECT_EQ(scene->character_sounds.parachute_loop, "audio/fx4/parachute_loop.ogg");
    // No client assets on the server: the noise textures stay empty, without error.
    EXPECT_TRUE(scene->weather.noise_textures[0].empty());
    EXPECT_FALSE(scene->map_data.mask_texture.empty());
    scene->release(resources, settings);
}

// A client's build loads the sky's images and its sphere, bolt and cloud meshes from the data folder; the
// server's loads no mesh and its manager discards the queued images.
TEST_F(SceneBuild, OnlyAClientLoadsTheSkyLightningAndCloudAssets)
{
    // A working folder with our bolt and cloud meshes, copied from the project's data.
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("scene_sky_meshes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "rom/data/meshes");
    const std::filesystem::path meshes = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/meshes";
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(meshes))
    {
        const std::string name = file.path().filename().string();
        if (name.starts_with("lightning_state_") || name.starts_with("cloud_") || name == "sky_sphere.mesh")
            std::filesystem::copy_file(file.path(), root / "rom/data/meshes" / name);
    }
    // The build looks for its data below the working folder, so it now finds only the meshes
    // copied above.
    std::filesystem::current_path(root);
    struct role
    {
        const char* name;
        bool client;
    };
    for (const role& each : {role{"server", false}, role{"client", true}})
    {
        SCOPED_TRACE(each.name);
        // Each role starts from a copy of the fixture's settings, so nothing carries over from the
        // server's round to the client's.
        c_scene_build_settings build = settings;
        build.headless = !each.client;
        build.meshes = each.client;
        // Hides the fixture's member of the same name: each role gets its own mesh cache, which
        // the check for the cached bolt below relies on.
        c_resource_manager_deferred resources;
        auto scene = vx_make_owned<c_scene>();
        scene->build(platform, resources, build);
        // Only the client moves the rain particles it draws.
        EXPECT_EQ(scene->precipitation.drawn, each.client);
        for (const vx_shared_ptr<c_resource_mesh>& bolt : scene->lightning.bolt_meshes)
        {
            // Fatal on a mismatch, because the client's branch follows the pointer next.
            ASSERT_EQ(static_cast<bool>(bolt), each.client);
            if (each.client)
            {
                EXPECT_TRUE(bolt->loaded) << bolt->file_name.c_str();
                // Also fatal, since at(0) below needs at least one part.
                ASSERT_FALSE(bolt->parts.empty()) << bolt->file_name.c_str();
                EXPECT_FALSE(bolt->parts.at(0).geometry.empty()) << bolt->file_name.c_str();
            }
        }
        for (const vx_shared_ptr<c_resource_mesh>& cloud : scene->clouds.meshes)
        {
            ASSERT_EQ(static_cast<bool>(cloud), each.client);
            if (each.client)
            {
                EXPECT_TRUE(cloud->loaded) << cloud->file_name.c_str();
                ASSERT_FALSE(cloud->parts.empty()) << cloud->file_name.c_str();
                EXPECT_FALSE(cloud->parts.at(0).geometry.empty()) << cloud->file_name.c_str();
            }
        }
        ASSERT_EQ(static_cast<bool>(scene->sky.sphere_mesh), each.client);
        if (each.client)
        {
            EXPECT_TRUE(scene->sky.sphere_mesh->loaded);
            ASSERT_FALSE(scene->sky.sphere_mesh->parts.empty());
            EXPECT_FALSE(scene->sky.sphere_mesh->parts.at(0).geometry.empty());
        }
        bool bolt_cached = false;
        for (const vx_shared_ptr<c_resource_mesh>& cached : resources.mesh_cache())
            bolt_cached = bolt_cached || cached->file_name == "data/meshes/lightning_state_02.mesh";
        EXPECT_EQ(bolt_cached, each.client) << "the server reads no mesh";
        // Both roles must hold these handles, the server too, although its images are never used.
        for (const c_resource_handle& texture : scene->sky.sun_textures)
            EXPECT_FALSE(texture.empty());
        for (const c_resource_handle& texture : scene->sky.moon_textures)
            EXPECT_FALSE(texture.empty());
        scene->release(resources, build);
        // Release itself must drop the meshes; the checks come before destroy, while the members
        // can still be read.
        for (const vx_shared_ptr<c_resource_mesh>& bolt : scene->lightning.bolt_meshes)
            EXPECT_FALSE(bolt);
        for (const vx_shared_ptr<c_resource_mesh>& cloud : scene->clouds.meshes)
            EXPECT_FALSE(cloud);
        EXPECT_FALSE(scene->sky.sphere_mesh);
        scene.destroy();
        vx_resource_manager manager;
        resources.discard_all(manager);
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
}

// The viewer's underwater sound: its names from the table at the build, then the weather step
// tells it whether the viewer is below the sea's surface.
TEST_F(SceneBuild, TheWeatherStepFollowsTheViewerIntoAndOutOfTheSea)
{
    auto scene = vx_make_owned<c_scene>();
    scene->build(platform, resources, settings);
    // A reference into the scene, so each check sees what the latest step left; it must not be
    // used once the scene is gone.
    const underwater_sound& sound = scene->underwater_audio;
    EXPECT_EQ(sound.loop_file, "audio/fx2/marlinvale_underwater_loop.ogg");
    EXPECT_EQ(sound.submerge_files[1], "audio/fx2/marlinvale_water_submerge_02.ogg");
    EXPECT_EQ(sound.emerge_files[2], "audio/fx2/marlinvale_water_emerge_03.ogg");
    EXPECT_EQ(sound.positional_manager, &scene->audio);
    c_scene_tick_arguments arguments;
    // Runs step 14 alone with the viewer at height y, so no other part of a tick can change the
    // result.
    const auto weather_step = [&](double y)
    {
        c_scene_tick_state state{arguments, {12.0, y, -7.0}, 1, true, true};
        scene->run_tick_step(14, state);
    };
    weather_step(-40.0);
    EXPECT_TRUE(sound.under_water);
    EXPECT_EQ(sound.listener_position, (vx_vec3d{12.0, -40.0, -7.0}));
    // Together with the first call this makes twelve steps below the surface, by which time the
    // fader has reached full volume.
    for (int i = 0; i < 11; ++i)
        weather_step(-40.0);
    EXPECT_FLOAT_EQ(sound.fader.get(), 1.0f);
    weather_step(60.0);
    EXPECT_FALSE(sound.under_water);
    EXPECT_FLOAT_EQ(sound.fader.target, 1.0f) << "the emerge tick leaves the loop's fader";
    // The fade-out starts one step late: the first step above the sea only clears under_water, and
    // this second one moves the target from 1 to 0.
    weather_step(60.0);
    EXPECT_FLOAT_EQ(sound.fader.target, 0.0f);
    scene->release(resources, settings);
}

TEST_F(SceneBuild, ItemTablePointsAtTheSceneDefinitionsUntilTheSceneGoes)
{
    {
        // Declared before the scene, so it is destroyed after it. The inner block ends both before
        // the table is looked at again.
        const definitions_folder folder;
        auto scene = vx_make_owned<c_scene>();
        scene->build(platform, resources, settings);
        const c_component_definition* compass =
            scene->definitions.find_by_name(vx_string("inventory_equipment_compass"));
        // Without this check a missing compass would make both sides null for kind 8 and the loop
        // would pass.
        ASSERT_NE(compass, nullptr);
        // The folder holds a single definition, so kind 8 finds the compass and every other kind
        // stays null.
        for (std::int32_t kind = 0; kind < inventory_item_count; ++kind)
            EXPECT_EQ(inventory_item_get_definition(kind).definition, kind == 8 ? compass : nullptr) << kind;
        scene->release(resources, settings);
    }
    // The table outlives the scene, so a pointer left here would lead into definitions that no
    // longer exist.
    for (const inventory_item_info& row : inventory_item_table())
        EXPECT_EQ(row.definition, nullptr) << row.name.c_str();
}

TEST_F(SceneBuild, ReleaseEmptiesPhysicsObjectsAndVehicles)
{
    auto scene = vx_make_owned<c_scene>();
    scene->build(platform, resources, settings);

    c_object_record& record = scene->objects.create_character_record(vx_mat4d{});
    record.live_object = vx_make_owned<c_scene_object>();
    record.live_object->physics_object =
        scene->physics.create_capsule({0, 10, 0}, 0.5f, 1.0f, 80.0f, 0, 0, false, true, 0);
    // Only borrows the record that the objects own, so release has to clear it along with them.
    scene->local_player = &record;
    scene->vehicle_registry.records.push_back(vx_make_owned<vehicle_registry_record>());
    add_ready_vehicle(scene->vehicles, 4, {0, 30, 0}, vehicle_two_bodies)
        ->vehicle->attach_to_scene(scene->physics);
    scene->volcanoes.records.push_back(vx_make_owned<volcano_record>());
    // Must run before the count below, which expects the new bodies to be in the world.
    scene->physics.execute_events();
    // Taken before release and read after it: release empties the physics world but keeps it
    // alive.
    const vx_physics_world& world = scene->physics.simulation().world();
    // The physics scene's static box, the character's capsule and the vehicle's two bodies make
    // four.
    ASSERT_EQ(world.getNumCollisionObjects(), 4);

    scene->release(resources, settings);
    EXPECT_TRUE(scene->objects.records().empty());
    EXPECT_TRUE(scene->objects.records_by_id().empty());
    EXPECT_EQ(scene->local_player, nullptr);
    EXPECT_TRUE(scene->vehicle_registry.records.empty());
    EXPECT_TRUE(scene->vehicles.entries.empty());
    EXPECT_TRUE(scene->radios.empty());
    // Only the physics scene's own static box is left.
    ASSERT_EQ(world.getNumCollisionObjects(), 1);
    EXPECT_TRUE(scene->map_data.mask_texture.empty());
    scene.destroy();
}

TEST(SceneTiles, AddingATileReachesTheWorldsParts)
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_scene_tile_definition definition;
    vx_xml_document document(false);
    // One volcano, one rock and two track nodes, a linked to b, so that each part of the world has
    // a small known count to reach.
    ASSERT_TRUE(document.parse_text("<definition><volcano_markers><volcano radius=\"30\"/></volcano_markers>"
                                    "<mineral_rocks><rock ore_type=\"2\"/></mineral_rocks><train_tracks>"
                                    "<track id=\"a\"><links><link id=\"b\"/></links></track><track id=\"b\"/>"
                                    "</train_tracks></definition>"));
    serialise_child_definition(document, document.root(), definition);
    const tile_add_context parts = scene->tile_add_parts(true);
    ASSERT_NE(scene->tiles.add_tile(parts, 5, 6, "data/tiles/t.xml", &definition, true), nullptr);
    ASSERT_EQ(scene->volcanoes.records.size(), 1u);
    EXPECT_EQ(scene->volcanoes.records.at(0)->radius, 30.0f);
    // Column 5 of the tile grid puts the volcano at x = 5000, so a tile is 1000 wide.
    EXPECT_DOUBLE_EQ(scene->volcanoes.records.at(0)->position.x, 5000.0);
    ASSERT_EQ(scene->minerals.rocks.size(), 1u);
    EXPECT_EQ(scene->minerals.rocks.at(0).type, 2);
    EXPECT_EQ(scene->paths.nodes.size(), 2u);
    // A loaded world adds the volcano its save lacks, and only once.
    ASSERT_NE(scene->tiles.add_tile(parts, 7, 6, "data/tiles/t.xml", &definition, false), nullptr);
    // An occupied cell is refused and changes nothing.
    EXPECT_EQ(scene->tiles.add_tile(parts, 5, 6, "data/tiles/t.xml", &definition, false), nullptr);
    // Of the three calls the first two each add a volcano and the refused one none: 1 + 1 + 0. The
    // rock came only with the first call, whose last argument is true.
    EXPECT_EQ(scene->volcanoes.records.size(), 2u);
    EXPECT_EQ(scene->minerals.rocks.size(), 1u);
}
