// Animals as live objects of the world container: set up when their record goes live, ticked
// with their record, refused when their kind or size cannot have a body.

#include "engine/core/rate_limited_log.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/physics/vx_physics_world.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_animals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Drives animal records through the object registry of a worker-free scene and checks what comes
// out on the record, its live object, the index and the log. The fixture lends the scene a mesh
// library that finds nothing and a log that keeps its lines, so missing meshes and refusals can be
// counted. Some tests spawn records directly, which takes them out of the index first if they were
// created in it. Another indexes stored records in bulk, where a bad kind or size is turned away
// before going live.
class no_animal_meshes final : public animal_mesh_library
{
public:
    // Returning false takes the missing-mesh path, while the kept path shows that a load was
    // attempted.
    bool load(c_skinned_mesh_instance&, c_resource_manager_deferred*, const char* path) override
    {
        paths.emplace_back(path);
        return false;
    }
    std::vector<std::string> paths;
};

class kept_lines final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

class SceneAnimals : public ::testing::Test
{
protected:
    SceneAnimals()
    {
        // The scene keeps plain pointers to these two, so they are set before a test creates its
        // first record.
        scene.live_objects.animal_meshes = &meshes;
        scene.objects.log = &log;
        scene.physics.init_world();
    }
    // Clearing needs the physics scene, which is still alive here because members are destroyed
    // only after this body.
    ~SceneAnimals() override { scene.objects.clear(scene.physics); }

    c_object_record& animal_at(std::int32_t kind, float size, const vx_vec3d& at)
    {
        vx_mat4d m;
        m.set_translation(at);
        c_object_record* record = scene.objects.create_animal_record(m, kind, size);
        EXPECT_NE(record, nullptr);
        return *record;
    }

    no_animal_meshes meshes;
    kept_lines log;
    // Declared last so that it is destroyed first, while the meshes and log it points to still
    // exist.
    c_scene scene{c_scene::without_workers};
};

TEST_F(SceneAnimals, AnimalRecordsGoLiveWithBodiesAndWildOnesAreDiscardedOnUnload)
{
    c_object_record& wild = animal_at(0, 1.0f, {0.0, -5.0, 0.0});
    c_object_record& mission = animal_at(1, 1.0f, {50.0, -5.0, 0.0});
    // Must be set before the spawn below: going live marks an ordinary animal for discard and
    // spares a mission one.
    mission.is_mission = true;
    c_object_record& kraken = animal_at(4, 1.0f, {-50.0, -20.0, 0.0});
    for (c_object_record* record : {&wild, &mission, &kraken})
    {
        scene.objects.unindex_record(*record);
        scene.objects.spawn_object(*record);
        ASSERT_TRUE(record->live_object);
        c_scene_object_animal* animal = record->live_object->as_animal();
        ASSERT_NE(animal, nullptr);
        EXPECT_NE(animal->body, nullptr);
        EXPECT_EQ(animal->alive, 1);
        EXPECT_EQ(animal->owner_record, record);
    }
    EXPECT_TRUE(wild.is_discard);
    EXPECT_FALSE(mission.is_discard);
    EXPECT_FALSE(wild.is_removed);
    // The meshes were asked for and missing: the animals keep their bodies without clips.
    EXPECT_EQ(meshes.paths.size(), 2u);

    // The animal tick sits between two physics steps, so the second step runs with what the tick
    // did to the bodies. The sync comes last and brings the body's transform to the animal and its
    // track, which is why the comparisons below can be exact.
    scene.physics.tick_synchronous(nullptr, 60, true);
    scene_tick_animals(scene, 1);
    scene.physics.tick_synchronous(nullptr, 60, true);
    scene_sync_animals(scene, true);
    c_scene_object_animal* shark = wild.live_object->as_animal();
    EXPECT_EQ(shark->wake_updates, 1u);
    EXPECT_EQ(shark->track.transform, shark->transform);
    EXPECT_EQ(shark->transform, shark->body->transform);
    EXPECT_NEAR(wild.bounds.max.y, 2.625, 1e-6);
    EXPECT_NEAR(wild.bounds.min.x, -0.19, 1e-6);
    // At the same size of 1.0, kind 1 reaches five times as high as kind 0: 2.625 * 5 = 13.125.
    EXPECT_NEAR(mission.bounds.max.y, 2.625 * 5.0, 1e-5);

    scene.objects.destroy_record(wild, scene.physics);
    scene.objects.destroy_record(kraken, scene.physics);
    scene.physics.tick_synchronous(nullptr, 60, true);
    // The mission animal is still live at this point, so zero also means that it holds no
    // constraint of its own.
    EXPECT_EQ(scene.physics.simulation().world().getNumConstraints(), 0);
}

TEST_F(SceneAnimals, KindsTwoAndThreeGetNoLiveAnimalAndLeave)
{
    for (const std::int32_t kind : {2, 3})
    {
        c_object_record& record = animal_at(kind, 1.0f, {0.0, -5.0, 0.0});
        scene.objects.unindex_record(record);
        scene.objects.spawn_object(record);
        ASSERT_TRUE(record.live_object);
        EXPECT_EQ(record.live_object->as_animal(), nullptr);
        // The record still gets a live object, just not an animal, and is flagged both removed and
        // discarded so that it leaves.
        EXPECT_TRUE(record.is_removed);
        EXPECT_TRUE(record.is_discard);
    }
}

TEST_F(SceneAnimals, RecordsOfKindsOrSizesWithoutABodyStayStoredOutOfTheIndexWithOneLineEach)
{
    const auto stored = [&](std::uint32_t id, std::int32_t kind, float size)
    {
        c_object_record& record =
            scene.objects.create_record_unindexed(vx_mat4d{}, dynamic_object_type_animal);
        (void)id;
        record.animal_type = kind;
        record.animal_scale = size;
        return &record;
    };
    c_object_record* seven = stored(1, 7, 1.0f);
    c_object_record* two = stored(2, 2, 1.0f);
    // Kind 0 is valid, as the first test shows, so only the NaN size can get this record refused.
    c_object_record* nan = stored(3, 0, std::numeric_limits<float>::quiet_NaN());
    c_object_record* fine = stored(4, 1, 2.0f);
    // Of the four records, kinds 2 and 1 enter the index; kind 7 and the NaN size are refused with
    // one line each, in creation order. Kind 2 passes here although it gets no live animal when
    // spawned.
    scene.objects.index_stored_records();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("animal record " + std::to_string(seven->id) + " has kind 7"),
              std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[1].find("animal record " + std::to_string(nan->id) + " has kind 0"),
              std::string::npos)
        << log.lines[1];
    std::vector<c_object_record*> found;
    scene.objects.query_index({{-100.0, -100.0, -100.0}, {100.0, 100.0, 100.0}}, found);
    ASSERT_EQ(found.size(), 2u);
    // The query promises no order, so this picks whichever result is not the kind 2 record.
    EXPECT_EQ(found[0] == two ? found[1] : found[0], fine);
    // Kept as they were, to be saved unchanged.
    EXPECT_EQ(seven->animal_type, 7);
    // NaN compares unequal even to itself, so an equality check could not show that the size was
    // kept.
    EXPECT_TRUE(std::isnan(nan->animal_scale));
    EXPECT_EQ(scene.objects.records().size(), 4u);
}

TEST_F(SceneAnimals, RecordsThatCannotGoLiveAreLoggedAFewLinesAnInterval)
{
    // A save full of bad records must not fill the log: the registry's rate-limited lines carry them.
    constexpr std::uint32_t refused = rate_limited_log::default_lines_per_interval + 4;
    for (std::uint32_t i = 0; i < refused; ++i)
    {
        c_object_record& record =
            scene.objects.create_record_unindexed(vx_mat4d{}, dynamic_object_type_animal);
        record.animal_type = 7;
        record.animal_scale = 1.0f;
        scene.objects.spawn_object(record);
        // A refused record still holds a live object; only the animal is absent.
        ASSERT_TRUE(record.live_object);
        EXPECT_EQ(record.live_object->as_animal(), nullptr);
    }
    ASSERT_EQ(log.lines.size(), rate_limited_log::default_lines_per_interval);
    for (const std::string& line : log.lines)
        EXPECT_NE(line.find("[WARNING] object record "), std::string::npos) << line;
    EXPECT_NE(log.lines[0].find("gets no live object: its animal kind or size cannot live"),
              std::string::npos)
        << log.lines[0];
    // Lines over the limit are counted rather than lost: (limit + 4) - limit = 4.
    EXPECT_EQ(scene.objects.live_lines().suppressed(),
              refused - rate_limited_log::default_lines_per_interval);
}

} // namespace
