/*
 * Loads tiles, activates them in a live physics world and probes the result with downward rays,
 * checking where the ground stands, what moves it and that it is destroyed once. Loading only
 * reads the mesh files; activate brings the meshes into the scene, and the tests run
 * physics.execute_events after a change before they probe again. The tile's mesh_groups list and
 * the physics mesh objects refer to the same groups, and an object whose file could not be read
 * has a null one.
 */
#include "tile_folder.h"
#include "tile_test_support.h"

#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/serialise/formats/physics_mesh_file.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{

const vx_string island12("data/tiles/island12.xml");
const char* const terrain_mesh = "data/meshes/island12_terrain_physics.mesh";

using tile_test::quiet_world;

// Tiles loaded as the load task does, in a real physics world.
class TilePhysicsMeshes : public tile_folder
{
protected:
    void SetUp() override
    {
        tile_folder::SetUp();
        physics.init_world();
    }
    void TearDown() override
    {
        // A test may end right after deactivate, so the events still queued are run here, before
        // the scene is destroyed.
        physics.execute_events();
        tile_folder::TearDown();
    }

    // The definition comes first because it names the mesh files that load_physics_meshes then
    // reads. The ground is not in the physics world until the caller activates the tile.
    std::unique_ptr<c_simulating_tile> load(const vx_string& path, std::int32_t x, std::int32_t z)
    {
        auto tile = std::make_unique<c_simulating_tile>(x, z);
        tile->path = path;
        tile->definition.load_from_file(file_lock, tile_state_file_path(x, z), path,
                                        tile_load_settings{0, true});
        tile->load_physics_meshes(file_lock);
        return tile;
    }

    // The height of the first thing a ray straight down from 100 m hits, or none.
    std::optional<double> ground(double x, double z, vx_physics_scene_object** object = nullptr)
    {
        vx_vec3d point;
        vx_physics_scene_object* hit = nullptr;
        // The ray ends at y = -5, so a surface lower than that also counts as none.
        if (!physics.ray_cast_closest({{x, 100.0, z}, {x, -5.0, z}}, point, hit, 127, 255))
        {
            return std::nullopt;
        }
        // object is written only on a hit; after a miss the caller still has its old value.
        if (object != nullptr)
        {
            *object = hit;
        }
        return point.y;
    }

    tile_activation_context context(bool unlock = false)
    {
        return {physics, ladders, world, nullptr, unlock};
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
};

TEST_F(TilePhysicsMeshes, Island12TerrainStandsWhereTheTileIsAndMovesWithItsObject)
{
    // Cell (1, -2) shifts the tile by 1000 in x and -2000 in z, which the probes below add to tile
    // coordinates.
    auto tile = load(island12, 1, -2);
    ASSERT_TRUE(tile->unreadable_physics_meshes.empty());
    c_scene_object_physics_mesh_static& terrain = *tile->definition.physics_meshes.at(0);
    // One triangle mesh per piece of the file: the flat top and the slopes.
    ASSERT_TRUE(terrain.pending_group);
    EXPECT_EQ(terrain.pending_group->objects.size(), 2u);
    tile->activate(context());
    // The queued events have to run before the checks on the world below.
    physics.execute_events();
    ASSERT_EQ(tile->mesh_groups.size(), 1u);
    vx_physics_mesh_group* group = tile->mesh_groups.at(0).created;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(terrain.mesh_group, group);
    // Four meshes of the sea floor and the two terrain pieces.
    EXPECT_EQ(physics.registry().list<e_physics_list::triangle_meshes>().size(), 4u + 2u);
    vx_physics_scene_object* hit = nullptr;
    EXPECT_EQ(ground(1000.0 + 42.0, -2000.0 - 18.0, &hit), std::optional<double>(1.5));
    EXPECT_EQ(hit, group->objects.at(0));
    EXPECT_FLOAT_EQ(static_cast<float>(hit->body->getFriction()), 0.8f);
    EXPECT_TRUE(hit->body->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT);
    // Half-way down the east slope; beyond its foot only open water.
    const std::optional<double> slope = ground(1000.0 + 165.0, -2000.0, &hit);
    ASSERT_TRUE(slope);
    // The height on the slope is interpolated, hence a tolerance, while the flat top is compared
    // exactly.
    EXPECT_NEAR(*slope, -3.5, 1e-4);
    EXPECT_EQ(hit, group->objects.at(1));
    EXPECT_EQ(ground(1000.0 + 185.0, -2000.0), std::nullopt);
    // The same ground is not in the cell the tile file was written for.
    EXPECT_EQ(ground(42.0, -18.0), std::nullopt);
    EXPECT_EQ(tile->find_mesh_groups({{1000.0, 0.0, -2000.0}, {1001.0, 1.0, -1999.0}}).size(), 1u);

    // A move of the object (a logic move or a parent's) takes the ground along.
    vx_mat4d raised = terrain.transform;
    raised.set_translation(raised.translation() + vx_vec3d{0.0, 10.0, 0.0});
    terrain.set_transform(physics, raised);
    physics.execute_events();
    EXPECT_EQ(ground(1000.0 + 42.0, -2000.0 - 18.0), std::optional<double>(11.5));

    // Released once, by the tile: under ASan a second destroy or a use of the freed group fails.
    tile->deactivate(context());
    physics.execute_events();
    EXPECT_EQ(tile->definition.physics_meshes.size(), 0u);
    // The list held six before, so zero shows that the sea floor's meshes went with the terrain's.
    EXPECT_EQ(physics.registry().list<e_physics_list::triangle_meshes>().size(), 0u);
    EXPECT_EQ(ground(1000.0 + 42.0, -2000.0 - 18.0), std::nullopt);
}

TEST_F(TilePhysicsMeshes, RemovingTheObjectTakesItsGroundOutOnce)
{
    auto tile = load(island12, 0, 0);
    tile->activate(context());
    physics.execute_events();
    ASSERT_EQ(ground(42.0, -18.0), std::optional<double>(1.5));
    ASSERT_TRUE(
        tile->definition.remove_object(tile->definition.physics_meshes.at(0).get(), physics, ladders));
    physics.execute_events();
    EXPECT_EQ(ground(42.0, -18.0), std::nullopt);
    // The tile's entry stays in the list with a null pointer, so the later deactivate finds no
    // group to destroy a second time.
    EXPECT_EQ(tile->mesh_groups.at(0).created, nullptr);
    EXPECT_EQ(tile->find_mesh_groups({{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}}).size(), 0u);
    // The sea floor's four meshes are all that is left; the tile destroys nothing twice.
    EXPECT_EQ(physics.registry().list<e_physics_list::triangle_meshes>().size(), 4u);
    tile->deactivate(context());
    physics.execute_events();
    EXPECT_EQ(physics.registry().list<e_physics_list::triangle_meshes>().size(), 0u);
}

TEST_F(TilePhysicsMeshes, GroundTakesTheRestoredPlaceOfItsObject)
{
    auto first = load(island12, 0, 0);
    first->activate(context());
    c_scene_object_physics_mesh_static& terrain = *first->definition.physics_meshes.at(0);
    vx_mat4d raised = terrain.transform;
    // This sets the place outright instead of adding to it; with the flat top at 1.5 the restored
    // ground is at 20 + 1.5 = 21.5.
    raised.set_translation({0.0, 20.0, 0.0});
    terrain.set_transform(physics, raised);
    // Saved before deactivate, which empties the definition's physics meshes, and to the path that
    // load uses for cell (0, 0), so the second tile picks it up.
    ASSERT_TRUE(first->save_object_states(file_lock, tile_state_file_path(0, 0)));
    // The first tile leaves the world, so only the second one's ground can answer the ray.
    first->deactivate(context());
    physics.execute_events();

    auto second = load(island12, 0, 0);
    second->activate(context());
    physics.execute_events();
    EXPECT_EQ(ground(42.0, -18.0), std::optional<double>(21.5));
    second->deactivate(context());
}

// One mesh file that can't be used; bytes is a function, called only when its test runs, and name
// becomes the test's suffix.
struct unreadable_mesh_case
{
    const char* name;
    // Below "rom/".
    const char* file_name;
    // The file's bytes; none leaves it missing.
    std::vector<std::uint8_t> (*bytes)();
};

// One piece: one vertex and an index past it.
std::vector<std::uint8_t> mesh_with_bad_index()
{
    std::vector<std::uint8_t> file{0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    file.insert(file.end(), 12, 0);
    file.insert(file.end(), {1, 0, 5, 0, 0, 0});
    return file;
}

// A good mesh, but reached through a path that leaves the data root.
std::vector<std::uint8_t> committed_terrain()
{
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/" + terrain_mesh, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TileUnreadablePhysicsMesh : public TilePhysicsMeshes,
                                  public ::testing::WithParamInterface<unreadable_mesh_case>
{
};

// The bad mesh is listed first and the ladder after both, so the checks show that one failure
// stops neither the next mesh nor the rest of the tile.
TEST_P(TileUnreadablePhysicsMesh, IsNamedAndTheTileStillEntersTheWorld)
{
    const unreadable_mesh_case& c = GetParam();
    if (c.bytes != nullptr)
    {
        // A name of ../outside.mesh puts the file beside rom/; it exists and holds a good mesh, so
        // only its path can make it unreadable.
        put_rom(c.file_name, c.bytes());
    }
    put_rom("data/tiles/two_grounds.xml",
            std::string("<definition><physics_meshes><physics_mesh id=\"bad\" file_name=\"") + c.file_name +
                "\"/><physics_mesh id=\"good\" file_name=\"" + terrain_mesh +
                "\"/></physics_meshes><ladders><ladder/></ladders></definition>");
    auto tile = load(vx_string("data/tiles/two_grounds.xml"), 0, 0);
    ASSERT_EQ(tile->definition.physics_meshes.size(), 2u);
    ASSERT_EQ(tile->unreadable_physics_meshes.size(), 1u);
    EXPECT_EQ(tile->unreadable_physics_meshes.at(0), vx_string(c.file_name));
    tile->activate(context());
    physics.execute_events();
    // The readable one still loads, tied to its own object.
    ASSERT_EQ(tile->mesh_groups.size(), 1u);
    // object is an index into definition.physics_meshes and still counts the unreadable entry, so
    // the good mesh is 1 although its group is 0.
    EXPECT_EQ(tile->mesh_groups.at(0).object, 1u);
    EXPECT_EQ(tile->definition.physics_meshes.at(0)->mesh_group, nullptr);
    EXPECT_EQ(tile->definition.physics_meshes.at(1)->mesh_group, tile->mesh_groups.at(0).created);
    EXPECT_EQ(ladders.size(), 1u);
    EXPECT_EQ(ground(0.0, 0.0), std::optional<double>(1.5));
    tile->deactivate(context());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileUnreadablePhysicsMesh,
    ::testing::Values(unreadable_mesh_case{"Missing", "data/meshes/nowhere.mesh", nullptr},
                      unreadable_mesh_case{"BadIndex", "data/meshes/bad_index.mesh", mesh_with_bad_index},
                      unreadable_mesh_case{"OutsideTheDataRoot", "../outside.mesh", committed_terrain}),
    [](const ::testing::TestParamInfo<unreadable_mesh_case>& info) { return info.param.name; });

} // namespace
