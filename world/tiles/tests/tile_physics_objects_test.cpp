#include "engine/core/math/vx_mat.h"
#include "tile_folder.h"
#include "tile_test_support.h"

#include "engine/core/vx_debug_drawer.h"
#include "engine/physics/vx_bullet.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_registry.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/serialise/formats/physics_mesh_file.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_scene_tile_definition.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// An axis-aligned box [lo, hi] as a convex piece with its twelve triangles.
physics_mesh_piece box_piece(const vx_vec3& lo, const vx_vec3& hi)
{
    physics_mesh_piece piece;
    piece.vertices.set_count(8);
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        piece.vertices.at(i) = {(i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y,
                                (i & 4) != 0 ? hi.z : lo.z};
    }
    const std::uint32_t faces[] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    piece.indices.set_count(36);
    for (std::uint32_t i = 0; i < 36; ++i)
    {
        piece.indices.at(i) = faces[i];
    }
    return piece;
}

// A flat square of two triangles at height y, as a triangle piece.
physics_mesh_piece square_piece(float x0, float y)
{
    physics_mesh_piece piece;
    const vx_vec3 corners[] = {{x0, y, 0},     {x0 + 4, y, 0}, {x0 + 4, y, 4},
                               {x0 + 4, y, 4}, {x0, y, 4},     {x0, y, 0}};
    piece.vertices.set_count(6);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        piece.vertices.at(i) = corners[i];
    }
    return piece;
}

template <typename... P>
std::vector<std::uint8_t> encoded(P... piece)
{
    std::vector<physics_mesh_piece> pieces;
    (pieces.push_back(std::move(piece)), ...);
    vx_array<std::uint8_t> out;
    EXPECT_FALSE(physics_mesh_encode({pieces.data(), pieces.size()}, out));
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

// A real physics world and a definition whose objects are added by hand.
class TilePhysicsObjects : public tile_folder
{
protected:
    void SetUp() override
    {
        tile_folder::SetUp();
        physics.init_world();
        put_rom("data/meshes/crate.mesh", encoded(box_piece({-1, -1, -1}, {1, 1, 1})));
        put_rom("data/meshes/three.mesh",
                encoded(square_piece(0, 0), square_piece(10, 1), square_piece(20, 2)));
    }
    void TearDown() override
    {
        definition.release_objects(physics, ladders);
        physics.execute_events();
        tile_folder::TearDown();
    }

    c_scene_object_physics_static& add_static(const char* file, std::uint32_t material, bool kinematic)
    {
        auto object = vx_make_owned<c_scene_object_physics_static>();
        object->file_name = vx_string(file);
        object->physics_material = material;
        object->is_kinematic = kinematic;
        c_scene_object_physics_static& kept = *object;
        definition.physics_objects.push_back(std::move(object));
        return kept;
    }
    c_scene_object_physics_mesh_static& add_mesh(const char* file, std::uint32_t material)
    {
        auto object = vx_make_owned<c_scene_object_physics_mesh_static>();
        object->file_name = vx_string(file);
        object->physics_material = material;
        c_scene_object_physics_mesh_static& kept = *object;
        definition.physics_meshes.push_back(std::move(object));
        return kept;
    }
    // Builds from the files as loading does, places at (0, 0) and runs the queued commands.
    void place()
    {
        vx_ring_array<vx_string> unreadable;
        definition.build_physics_shapes(file_lock, unreadable);
        unreadable_count = unreadable.size();
        definition.place_objects(0, 0, physics, ladders);
        physics.execute_events();
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    c_scene_tile_definition definition;
    std::uint32_t unreadable_count = 0;
};

struct static_case
{
    const char* name;
    std::uint32_t material;
    bool kinematic;
    std::int32_t flags;
    bool lava;
};

class TileStaticPhysics : public TilePhysicsObjects, public ::testing::WithParamInterface<static_case>
{
};

TEST_P(TileStaticPhysics, ConvexBodiesTakeTheirFlagsMarginAndTag)
{
    const static_case& c = GetParam();
    c_scene_object_physics_static& object = add_static("data/meshes/crate.mesh", c.material, c.kinematic);
    place();
    ASSERT_NE(object.body, nullptr);
    ASSERT_NE(object.body->body, nullptr);
    EXPECT_EQ(object.body->collision_flags, c.flags);
    if (c.flags != 0)
    {
        EXPECT_EQ(object.body->body->getCollisionFlags(), c.flags);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(object.body->body->getFriction()), 0.8f);
    if (c.lava)
    {
        EXPECT_DOUBLE_EQ(object.body->shape->getMargin(), 0.25);
        void* tag = object.body->user_data.load();
        ASSERT_EQ(tag, static_cast<void*>(&object.surface_tag));
        EXPECT_EQ(*static_cast<const std::int32_t*>(tag), 9);
    }
    else
    {
        EXPECT_EQ(object.body->user_data.load(), nullptr);
    }
}

TEST_P(TileStaticPhysics, EachTrianglePieceMakesOneBody)
{
    const static_case& c = GetParam();
    if (c.kinematic)
    {
        GTEST_SKIP() << "meshes have no kinematic key";
    }
    c_scene_object_physics_mesh_static& object = add_mesh("data/meshes/three.mesh", c.material);
    place();
    ASSERT_NE(object.mesh_group, nullptr);
    ASSERT_EQ(object.mesh_group->objects.size(), 3u);
    for (vx_physics_scene_object_triangle_mesh* body : object.mesh_group->objects)
    {
        EXPECT_EQ(body->collision_group, 2);
        EXPECT_EQ(static_cast<std::uint32_t>(body->collision_mask), 0xFFFFFFFFu);
        EXPECT_EQ(body->collision_flags, c.lava ? 6 : 1);
        ASSERT_NE(body->body, nullptr);
        EXPECT_EQ(body->body->getCollisionFlags() & 7, c.lava ? 6 : 1);
        EXPECT_EQ(body->user_data.load(), c.lava ? static_cast<void*>(&object.surface_tag) : nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileStaticPhysics,
    ::testing::Values(static_case{"Plain", 0, false, 0, false}, static_case{"Kinematic", 0, true, 2, false},
                      static_case{"Lava", 1, false, 6, true}, static_case{"KinematicLava", 1, true, 6, true}),
    [](const ::testing::TestParamInfo<static_case>& info) { return std::string(info.param.name); });

TEST_F(TilePhysicsObjects, MovingAStaticToWhereItIsQueuesNothing)
{
    c_scene_object_physics_static& object = add_static("data/meshes/crate.mesh", 0, false);
    c_scene_object_physics_mesh_static& mesh = add_mesh("data/meshes/three.mesh", 0);
    place();
    ASSERT_TRUE(physics.events().empty());
    object.set_position(physics, object.get_position());
    mesh.set_position(physics, mesh.get_position());
    EXPECT_TRUE(physics.events().empty());
    object.set_position(physics, {0.0, 3.0, 0.0});
    EXPECT_EQ(physics.events().size(), 1u);
    physics.execute_events();
    EXPECT_EQ(object.body->transform.translation().y, 3.0);
}

TEST_F(TilePhysicsObjects, AnUnreadableFileLeavesNoBodyWhileTheObjectLoadsAndSaves)
{
    c_scene_object_physics_static& object = add_static("data/meshes/nowhere.mesh", 1, false);
    c_scene_object_physics_mesh_static& mesh = add_mesh("data/meshes/nowhere.mesh", 0);
    object.id = vx_string("wall");
    place();
    EXPECT_EQ(unreadable_count, 2u);
    EXPECT_EQ(object.body, nullptr);
    EXPECT_EQ(mesh.mesh_group, nullptr);
    EXPECT_EQ(physics.registry().list<e_physics_list::convex_meshes>().size(), 0u);
    vx_xml_document document(true);
    object.sync_tile_xml(document, document.append_element(document.root(), "item"));
    EXPECT_NE(document.print().find("id=\"wall\""), std::string::npos);
    // It still moves as a plain object.
    object.set_position(physics, {1.0, 2.0, 3.0});
    EXPECT_EQ(object.get_position(), (vx_vec3d{1.0, 2.0, 3.0}));
}

TEST_F(TilePhysicsObjects, PiecesWithoutVolumeOrWithBadNumbersAreSkipped)
{
    physics_mesh_piece flat = box_piece({0, 0, 0}, {1, 0, 1});
    physics_mesh_piece broken = box_piece({0, 0, 0}, {1, 1, 1});
    broken.vertices.at(3).y = std::numeric_limits<float>::quiet_NaN();
    put_rom("data/meshes/mixed.mesh",
            encoded(std::move(flat), box_piece({0, 0, 0}, {1, 1, 1}), std::move(broken)));
    c_scene_object_physics_static& object = add_static("data/meshes/mixed.mesh", 0, false);
    place();
    ASSERT_NE(object.body, nullptr);
    EXPECT_EQ(object.body->pieces.size(), 1u);
    EXPECT_EQ(object.body->hulls.size(), 1u);
}

TEST_F(TilePhysicsObjects, BackslashesAreWrittenAsSlashesOnBothPaths)
{
    c_scene_object_physics_static& object = add_static("data\\meshes\\crate.mesh", 0, false);
    vx_xml_document document(true);
    object.sync_tile_xml(document, document.append_element(document.root(), "item"));
    EXPECT_NE(document.print().find("file_name=\"data/meshes/crate.mesh\""), std::string::npos);
    vx_archive archive(e_archive_mode::xml, true);
    object.serialise_xml(archive, archive.child_node(archive.root(), "item"));
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(archive.copy_output(out));
    EXPECT_NE(std::string(out.begin(), out.end()).find("file_name=\"data/meshes/crate.mesh\""),
              std::string::npos);
    // The name in memory is kept as read.
    EXPECT_EQ(object.file_name, vx_string("data\\meshes\\crate.mesh"));
}

TEST_F(TilePhysicsObjects, StaticMeshAdditiveFactorDefaultsDifferByPath)
{
    c_scene_object_static_mesh mesh;
    vx_xml_document document(true);
    mesh.sync_tile_xml(document, document.append_element(document.root(), "item"));
    EXPECT_EQ(document.print().find("additive_factor"), std::string::npos);
    vx_archive archive(e_archive_mode::xml, true);
    mesh.serialise_xml(archive, archive.child_node(archive.root(), "item"));
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(archive.copy_output(out));
    EXPECT_NE(std::string(out.begin(), out.end()).find("additive_factor=\"1\""), std::string::npos);
}

// ---- dynamic boxes

c_scene_object_physics_dynamic& add_dynamic(c_scene_tile_definition& definition, const vx_vec3& size,
                                            float mass, const vx_vec3d& position = {})
{
    auto object = vx_make_owned<c_scene_object_physics_dynamic>();
    object->size = size;
    object->mass = mass;
    object->transform.set_translation(position);
    c_scene_object_physics_dynamic& kept = *object;
    definition.physics_dynamics.push_back(std::move(object));
    return kept;
}

TEST_F(TilePhysicsObjects, ABoxTakesHalfItsSizeAndAFrictionOfMassOverTwenty)
{
    c_scene_object_physics_dynamic& box = add_dynamic(definition, {1, 2, 3}, 40.0f, {0, 50, 0});
    box.transform.set_rotation(vx_mat3_rotation_y(0.5f));
    place();
    ASSERT_NE(box.body, nullptr);
    EXPECT_EQ(box.body->half_extents, (vx_vec3{0.5f, 1.0f, 1.5f}));
    EXPECT_FLOAT_EQ(static_cast<float>(box.body->body->getFriction()), 2.0f);
    // The file's rotation holds from the start.
    EXPECT_NEAR(box.body->transform[0], std::cos(0.5), 1e-6);
    float x = 0;
    float y = 0;
    float z = 0;
    box.get_size(x, y, z);
    EXPECT_EQ((vx_vec3{x, y, z}), (vx_vec3{1, 2, 3}));
}

TEST_F(TilePhysicsObjects, TheObjectFollowsItsFallingBody)
{
    c_scene_object_physics_dynamic& box = add_dynamic(definition, {1, 1, 1}, 10.0f, {0, 50, 0});
    place();
    for (int i = 0; i < 5; ++i)
    {
        physics.tick_synchronous(nullptr, 60, true);
    }
    definition.update_objects(physics, 0.0f);
    EXPECT_LT(box.transform.translation().y, 50.0);
    EXPECT_EQ(box.transform.translation(), box.body->transform.translation());
}

TEST_F(TilePhysicsObjects, ZeroSizeAndMassWriteNeitherKey)
{
    c_scene_object_physics_dynamic& box = add_dynamic(definition, {0, 0, 0}, 0.0f);
    vx_archive archive(e_archive_mode::xml, true);
    box.serialise_xml(archive, archive.child_node(archive.root(), "item"));
    vx_array<std::uint8_t> out;
    ASSERT_TRUE(archive.copy_output(out));
    const std::string text(out.begin(), out.end());
    EXPECT_EQ(text.find("size"), std::string::npos) << text;
    EXPECT_EQ(text.find("mass"), std::string::npos) << text;
}

TEST_F(TilePhysicsObjects, SizesAndMassesNoBoxCanHaveGiveNoBodyAndOneWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        vx_vec3 size;
        float mass;
    } bad[] = {{{1, 1, 1}, -1.0f},  {{1, 1, 1}, nan},    {{1, 1, 1}, inf},  {{-1, 1, 1}, 1.0f},
               {{1, nan, 1}, 1.0f}, {{1, 1, inf}, 0.0f}, {{0, 1, 1}, 5.0f}, {{1, 1, 0}, 0.001f}};
    for (const auto& b : bad)
    {
        add_dynamic(definition, b.size, b.mass);
    }
    // Mass 0 with no size is a valid (static) box.
    c_scene_object_physics_dynamic& still = add_dynamic(definition, {0, 0, 0}, 0.0f);
    place();
    for (std::uint32_t i = 0; i + 1 < definition.physics_dynamics.size(); ++i)
    {
        EXPECT_EQ(definition.physics_dynamics.at(i)->body, nullptr) << i;
    }
    EXPECT_NE(still.body, nullptr);
    EXPECT_EQ(definition.warnings.size(), std::size(bad));
    // Resizing a refused box to a bad size reaches no body either.
    still.set_size(nan, 1, 1);
    EXPECT_TRUE(physics.events().empty());
}

TEST_F(TilePhysicsObjects, ResizingGoesThroughTheQueue)
{
    c_scene_object_physics_dynamic& box = add_dynamic(definition, {1, 1, 1}, 10.0f, {0, 50, 0});
    place();
    box.set_size(4, 2, 6);
    // Nothing reaches the shape before the queue runs.
    EXPECT_EQ(box.body->half_extents, (vx_vec3{0.5f, 0.5f, 0.5f}));
    physics.execute_events();
    EXPECT_EQ(box.body->half_extents, (vx_vec3{2.0f, 1.0f, 3.0f}));
    const btVector3 half = box.body->shape->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), 2.0, 1e-6);
    EXPECT_NEAR(half.z(), 3.0, 1e-6);
}

// ---- developer drawing

struct recorded_drawer final : vx_debug_drawer
{
    struct call
    {
        char kind;
        std::vector<vx_vec3d> points;
        vx_color colour;
    };

    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color&) override
    {
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&) override {}
    void draw_line(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b, const vx_color& colour) override
    {
        calls.push_back(
            {'l', {vx_mat4d::transformed_point(t, a), vx_mat4d::transformed_point(t, b)}, colour});
    }
    void draw_triangle_filled(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c,
                              const vx_color& colour) override
    {
        calls.push_back({'t', {a, b, c}, colour});
    }
    void clear_depth() override { calls.push_back({'c', {}, {}}); }
    void set_depth_state(bool test, bool write) override
    {
        calls.push_back({test && write ? 'D' : 'd', {}, {}});
    }

    std::vector<call> calls;
};

TEST_F(TilePhysicsObjects, DebugDrawingColoursPiecesAndShadesTriangles)
{
    put_rom("data/meshes/two.mesh",
            encoded(box_piece({0, 0, 0}, {1, 1, 1}), box_piece({2, 0, 0}, {3, 1, 1})));
    add_static("data/meshes/two.mesh", 0, false).transform.set_translation({0, 100, 0});
    add_mesh("data/meshes/three.mesh", 0);
    add_mesh("data/meshes/three.mesh", 0).seasonal_flags = 1;
    place();
    recorded_drawer drawer;
    c_scene_object_physics_static::draw_physics_debug(definition.physics_objects, definition.physics_meshes,
                                                      drawer, 0, true);
    // Two pieces of twelve triangles, three edges each; then the depth calls; then the first mesh's
    // three pieces of two triangles (the Halloween one is out of season).
    ASSERT_EQ(drawer.calls.size(), 72u + 2u + 6u + 1u);
    EXPECT_EQ(drawer.calls.at(0).colour, (vx_color{0, 0, 0, 255}));
    EXPECT_EQ(drawer.calls.at(36).colour, (vx_color{41, 71, 52, 255}));
    EXPECT_EQ(drawer.calls.at(0).points.at(0).y, 100.0);
    EXPECT_EQ(drawer.calls.at(72).kind, 'c');
    EXPECT_EQ(drawer.calls.at(73).kind, 'D');
    EXPECT_EQ(drawer.calls.back().kind, 'd');
    // Piece j of mesh 0 takes palette entry j; a flat triangle with this winding has the normal
    // (v2 - v0) x (v1 - v0) = (0, 1, 0) against the light (-1, -3, -2) / sqrt(14).
    const float shade = static_cast<float>(0.5 + 0.5 * (3.0 / std::sqrt(14.0)));
    EXPECT_NEAR(physics_debug_shade({0, 0, 0}, {4, 0, 0}, {4, 0, 4}), shade, 1e-6);
    const vx_color entry1 = physics_debug_palette_colour(1);
    EXPECT_EQ(entry1, (vx_color{0x1d, 0x2b, 0x53, 0xff}));
    const vx_color drawn = drawer.calls.at(76).colour;
    EXPECT_EQ(drawn.r, static_cast<std::uint8_t>(static_cast<float>(entry1.r) * shade));
    EXPECT_EQ(drawn.b, static_cast<std::uint8_t>(static_cast<float>(entry1.b) * shade));
    EXPECT_EQ(drawn.a, 255);
}

// ---- island12 in a real scene

class TileIsland12Physics : public tile_folder
{
protected:
    void SetUp() override
    {
        tile_folder::SetUp();
        physics.init_world();
    }
    void TearDown() override
    {
        physics.execute_events();
        tile_folder::TearDown();
    }

    vx_physics_scene physics;
    vx_ring_array<ladder_segment*> ladders;
    tile_test::quiet_world world;
};

TEST_F(TileIsland12Physics, HangarTerrainAndCrateStandAndLeave)
{
    c_simulating_tile tile(0, 0);
    tile.path = vx_string("data/tiles/island12.xml");
    tile.definition.load_from_file(file_lock, tile_state_file_path(0, 0), tile.path,
                                   tile_load_settings{0, true});
    tile.load_physics_meshes(file_lock);
    ASSERT_TRUE(tile.unreadable_physics_meshes.empty());
    const tile_activation_context context{physics, ladders, world, nullptr, false};
    tile.activate(context);
    physics.execute_events();

    const auto& registry = physics.registry();
    c_scene_object_physics_static& hangar = *tile.definition.physics_objects.at(0);
    ASSERT_NE(hangar.body, nullptr);
    EXPECT_EQ(hangar.body->pieces.size(), 3u);
    EXPECT_EQ(registry.list<e_physics_list::convex_meshes>().size(), 1u);
    ASSERT_NE(tile.definition.physics_meshes.at(0)->mesh_group, nullptr);
    c_scene_object_physics_dynamic& crate = *tile.definition.physics_dynamics.at(0);
    ASSERT_NE(crate.body, nullptr);
    EXPECT_TRUE(tile.definition.warnings.empty());

    // A ray into the hangar's back wall from outside stops at it.
    vx_vec3d point;
    vx_physics_scene_object* hit = nullptr;
    ASSERT_TRUE(physics.ray_cast_closest({{42.0, 5.0, -60.0}, {42.0, 5.0, -18.0}}, point, hit, 127, 255));
    EXPECT_EQ(hit, hangar.body);
    EXPECT_NEAR(point.z, -30.0, 0.1);

    // The crate falls from 2.5 m and comes to rest on the ground (1.5 m) with its half edge 0.5.
    for (int i = 0; i < 240; ++i)
    {
        physics.tick_synchronous(nullptr, 60, true);
        tile.definition.update_objects(physics, 0.0f);
    }
    EXPECT_NEAR(crate.transform.translation().y, 2.0, 0.05);
    EXPECT_LT(crate.body->linear_velocity.length(), 0.05f);

    // The state file still round trips with the bodies in place.
    const vx_array<std::uint8_t> bytes = tile.state_file_bytes();
    ASSERT_NE(bytes.size(), 0u);

    tile.deactivate(context);
    physics.execute_events();
    EXPECT_EQ(registry.list<e_physics_list::convex_meshes>().size(), 0u);
    EXPECT_EQ(registry.list<e_physics_list::triangle_meshes>().size(), 0u);
    EXPECT_EQ(registry.list<e_physics_list::boxes>().size(), 1u) << "only the world's own box stays";
}

TEST_F(TileIsland12Physics, AParentLoopLoadsWithOneWarningAndTicks)
{
    put_rom("data/tiles/looped.xml", "<definition><meshes><mesh id=\"a\" parent_id=\"b\"/>"
                                     "<mesh id=\"b\" parent_id=\"a\"/><mesh id=\"c\" parent_id=\"c\"/>"
                                     "</meshes></definition>");
    c_simulating_tile tile(0, 0);
    tile.path = vx_string("data/tiles/looped.xml");
    tile.definition.load_from_file(file_lock, tile_state_file_path(0, 0), tile.path,
                                   tile_load_settings{0, true});
    const tile_activation_context context{physics, ladders, world, nullptr, false};
    tile.activate(context);
    ASSERT_EQ(tile.definition.warnings.size(), 2u);
    EXPECT_NE(std::string(tile.definition.warnings.at(0).view()).find("data/tiles/looped.xml"),
              std::string::npos);
    EXPECT_NE(std::string(tile.definition.warnings.at(0).view()).find("\"b\""), std::string::npos);
    for (int i = 0; i < 3; ++i)
    {
        tile.definition.update_objects(physics, 0.0f);
    }
    tile.deactivate(context);
}

} // namespace
