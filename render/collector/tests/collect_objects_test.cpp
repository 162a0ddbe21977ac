// The collector's object section on a small scene: despawn fades, drill rod copies, the dropped
// strobe's and beacon's lights and what reaches the queue for a live movable object.

#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_objects.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/objects/c_scene_object_movable.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace
{

// The fade is the ticks left divided by 60, or by the whole lifespan when that is shorter, held to
// 0..1. A despawn tick of 100 at age 70 leaves 30 of 60, so 0.5; a despawn tick of 30 at age 15
// leaves 15 of 30, also 0.5 and not 0.25. A despawn tick of zero or below means no fade at any
// age.
TEST(MovableFade, ObjectsFadeOutOverTheirLastSixtyTicks)
{
    struct row
    {
        std::int32_t despawn_tick;
        std::int32_t age;
        float alpha;
    };
    const row rows[] = {
        {100, 70, 0.5f}, {100, 100, 0.0f}, {100, 130, 0.0f}, {100, 40, 1.0f},
        {0, 5000, 1.0f}, {-3, 10, 1.0f},   {30, 15, 0.5f},   {30, 0, 1.0f},
    };
    for (const row& r : rows)
        EXPECT_FLOAT_EQ(movable_despawn_alpha(r.despawn_tick, r.age), r.alpha)
            << r.despawn_tick << " " << r.age;
}

// The segment count is held to 1..64, so 0 still draws one rod and 1000000 cannot flood the queue.
// A rod at scale 2, or a crate, gives one copy whatever its count says.
TEST(MovableFade, OnlyUnscaledDrillRodsDrawTheirSegmentsAndAtMostSixtyFour)
{
    struct row
    {
        std::int32_t type;
        float scale;
        std::uint32_t segments;
        std::uint32_t copies;
    };
    const row rows[] = {
        {movable_object_type_drill_rod, 1.0f, 5, 5}, {movable_object_type_drill_rod, 1.0f, 1000000, 64},
        {movable_object_type_drill_rod, 1.0f, 1, 1}, {movable_object_type_drill_rod, 1.0f, 0, 1},
        {movable_object_type_drill_rod, 2.0f, 5, 1}, {movable_object_type_crate, 1.0f, 5, 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(movable_segment_copies(r.type, r.scale, r.segments), r.copies)
            << r.type << " " << r.segments;
}

// A scene never built with one live movable record; its model, when given, is one opaque part.
class CollectObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inputs.camera_position = {0.0, 0.0, -20.0};
        inputs.camera.transform.set_translation(inputs.camera_position);
        auto* mesh = new c_resource_mesh(vx_string("crate"));
        mesh->parts.set_count(1);
        // The geometry is a fixture member, not a heap object of the mesh, so TearDown has to take
        // this pointer back before the mesh is released.
        mesh->parts.at(0).geometry.object = &geometry;
        models[movable_object_type_crate].reset_new(mesh);
        // Both types share one mesh, which is why TearDown resets the geometry pointer through the
        // crate slot alone.
        models[movable_object_type_drill_rod] = models[movable_object_type_crate];
        inputs.movable_models = models;
        movable = new c_scene_object_movable();
        movable->type = movable_object_type_crate;
        // The record holds the object from here on. The member movable is a second pointer to it
        // for the tests, not to be used once a test resets live_object.
        record.live_object.reset(movable);
        record.type = dynamic_object_type_crate;
        scene->objects.add_live(record);
    }

    void TearDown() override
    {
        // The scene outlives the fixture, so a record left in its live list would be a dangling
        // one for the next test.
        scene->objects.remove_live(record);
        models[movable_object_type_crate]->parts.at(0).geometry.object = nullptr;
        for (vx_shared_ptr<c_resource_mesh>& model : models)
            model.reset();
    }

    // Each call fills a new queue, so the counts a test reads belong to that call alone. What the
    // collector writes back into the objects does carry over to the next call.
    std::unique_ptr<c_render_queue> collect(std::uint32_t flags = view_flag_world)
    {
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = flags;
        render_collect_context ctx(inputs, *scene, *queue);
        render_collect_frame_values(ctx);
        collect_objects(ctx);
        return queue;
    }

    static inline std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_object_geometry geometry;
    std::array<vx_shared_ptr<c_resource_mesh>, movable_object_type_count> models;
    render_collect_inputs inputs;
    c_object_record record;
    c_scene_object_movable* movable = nullptr;
};

TEST_F(CollectObjects, AMovableDrawsLateFadesAndKeepsItsPreviousTransform)
{
    // The previous transform stays at its default origin, which is why the first entry's
    // transform_prev is zero.
    movable->transform.set_translation({1.0, 2.0, 3.0});
    record.state = 4;
    const auto drawn = collect();
    ASSERT_EQ(drawn->opaque_meshes_late.size(), 1u);
    // Entries read back in world coordinates here, although the camera stands at z = -20.
    EXPECT_EQ(drawn->opaque_meshes_late.at(0).transform.translation(), (vx_vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(drawn->opaque_meshes_late.at(0).transform_prev.translation(), (vx_vec3{0.0f, 0.0f, 0.0f}))
        << "drawn from where it was last frame";
    EXPECT_EQ(movable->transform_previous.translation(), (vx_vec3d{1.0, 2.0, 3.0}));

    // 100 - 70 leaves 30 of the last 60 ticks, so the opacity is 0.5 and the entry moves from the
    // late opaque list to the dithered one.
    record.lifespan = 100;
    record.time_alive = 70;
    const auto fading = collect();
    EXPECT_EQ(fading->opaque_meshes_late.size(), 0u);
    ASSERT_EQ(fading->opaque_dither_meshes.size(), 1u);
    EXPECT_FLOAT_EQ(fading->opaque_dither_meshes.at(0).dither_opacity, 0.5f);

    // With no ticks left the object is skipped altogether, not queued with an opacity of 0.
    record.time_alive = 100;
    const auto gone = collect();
    EXPECT_EQ(gone->opaque_meshes_late.size() + gone->opaque_dither_meshes.size(), 0u);

    // A record that is not live, or a frozen view's write-back.
    record.time_alive = 0;
    record.state = 3;
    EXPECT_EQ(collect()->opaque_meshes_late.size(), 0u);
    record.state = 4;
    // The previous transform still holds {1, 2, 3} from the earlier collects, so a write-back by
    // the frozen view would show up as 9.
    movable->transform.set_translation({9.0, 9.0, 9.0});
    (void)collect(view_flag_world | view_flag_frozen);
    EXPECT_EQ(movable->transform_previous.translation(), (vx_vec3d{1.0, 2.0, 3.0}));
}

TEST_F(CollectObjects, DrillRodsDrawOneCopyPerSegmentAlongTheirLength)
{
    record.state = 4;
    // The scale is left alone: a scaled rod would draw one copy instead of three.
    movable->type = movable_object_type_drill_rod;
    movable->segment_count = 3;
    const auto queue = collect();
    ASSERT_EQ(queue->opaque_meshes_late.size(), 3u);
    // Centred on the rod: z = 5 - 5n, 15 - 5n ... 5n - 5.
    EXPECT_EQ(queue->opaque_meshes_late.at(0).transform.translation().z, -10.0f);
    EXPECT_EQ(queue->opaque_meshes_late.at(1).transform.translation().z, 0.0f);
    EXPECT_EQ(queue->opaque_meshes_late.at(2).transform.translation().z, 10.0f);

    // A model list shorter than the types draws nothing for the types past it.
    inputs.movable_models = std::span(models).first(movable_object_type_drill_rod);
    // The span ends just before the drill rod's index, so the rod is the first type without a
    // model.
    EXPECT_EQ(collect()->opaque_meshes_late.size(), 0u);
}

TEST_F(CollectObjects, TheStrobeFlashesInItsFirstTenTicksAndTheBeaconGlowsRed)
{
    record.state = 4;
    // The record was added as a crate; the collector goes by the type it finds when it runs, so it
    // need not be added again.
    record.type = dynamic_object_type_equipment;
    struct row
    {
        std::int32_t item;
        bool active;
        std::int32_t ticks;
        std::uint32_t flags;
        std::size_t lights;
    };
    // Tick 65 lights like tick 5, as a cycle of 60 ticks would have it, and tick 15 is past the
    // flash. Item 23 flashes in the plain view, item 24 only under night vision, and item 12 has
    // no light.
    const row rows[] = {
        {23, true, 5, view_flag_world, 1},  {23, true, 65, view_flag_world, 1},
        {23, true, 15, view_flag_world, 0}, {23, false, 5, view_flag_world, 0},
        {24, true, 5, view_flag_world, 0},  {24, true, 5, view_flag_world | view_flag_night_vision, 1},
        {12, true, 5, view_flag_world, 0},
    };
    for (const row& r : rows)
    {
        record.item_data.item = r.item;
        record.item_data.is_active = r.active;
        record.time_alive = r.ticks;
        const auto queue = collect(r.flags);
        ASSERT_EQ(queue->omni_lights.size(), r.lights) << r.item << " " << r.ticks;
        if (r.lights == 1)
            EXPECT_FLOAT_EQ(queue->omni_lights.at(0).radius, 30.0f) << "full at the middle of the flash";
    }
    // The item data still holds item 12, which gave no light above, so this light comes from the
    // record's type.
    record.type = dynamic_object_type_bomb;
    record.time_alive = 30;
    const auto beacon = collect();
    ASSERT_EQ(beacon->omni_lights.size(), 1u);
    EXPECT_FLOAT_EQ(beacon->omni_lights.at(0).radius, 0.5f);
    EXPECT_FLOAT_EQ(beacon->omni_lights.at(0).color.y, 0.1f);
}

TEST_F(CollectObjects, DroppedEquipmentShowsItsItemsMeshInItsColourAndUnknownItemsNothing)
{
    c_game_render_assets assets;
    auto* mesh = new c_resource_mesh(vx_string("item"));
    mesh->parts.set_count(1);
    mesh->parts.at(0).geometry.object = &geometry;
    assets.meshes_item_stowed[12].reset_new(mesh);
    inputs.assets = &assets;
    // With no movable models, whatever is drawn must come from the item meshes in the assets.
    inputs.movable_models = {};
    record.state = 4;
    record.type = dynamic_object_type_equipment;
    // The colour is packed with red in the lowest byte: 200, 30, 30, 255 becomes 0xFF1E1EC8.
    record.item_data.color = {200, 30, 30, 255};
    struct row
    {
        std::int32_t item;
        std::size_t drawn;
    };
    // Item 12 has the one mesh set above, 13 is a neighbour without one, and -1 must be rejected
    // before it is used as an index.
    const row rows[] = {{12, 1}, {13, 0}, {-1, 0}, {79, 0}, {100000, 0}};
    for (const row& r : rows)
    {
        record.item_data.item = r.item;
        const auto queue = collect();
        ASSERT_EQ(queue->opaque_meshes_late.size(), r.drawn) << r.item;
        if (r.drawn == 1)
            EXPECT_EQ(queue->opaque_meshes_late.at(0).override_color[0],
                      200u | (30u << 8) | (30u << 16) | (255u << 24));
    }
    // This has to happen while assets still holds the mesh, because the geometry belongs to the
    // fixture.
    mesh->parts.at(0).geometry.object = nullptr;
}

TEST_F(CollectObjects, AnAnimalWithItsModelIsDrawnInItsRecordsBoundsAndKeepsItsTransform)
{
    anim_mesh_description description;
    description.bones.emplace_back().name = "root";
    auto& part = description.parts.emplace_back();
    part.name = "body";
    // The vertices lie on one line at x = 0, 1 and 2; the collector is checked for the entry, not
    // for the shape.
    for (int v = 0; v < 3; ++v)
        anim_put_vertex(part.vertex_bytes, {float(v), 0, 0}, {255, 255, 255, 255}, {0, 1, 0}, {1, 0, 0, 0});
    part.indices = {0, 1, 2};

    vx_mat4d at;
    at.set_translation({5.0, -2.0, 8.0});
    auto* animal = new c_scene_object_animal(&record, at, 0, 1.0f);
    // This replaces the movable from SetUp, so movable is not used in the rest of this test.
    record.live_object.reset(animal);
    record.type = dynamic_object_type_animal;
    record.transform = at;
    // The box is relative to the record's position: -1 around x = 5 gives the 4.0 expected below.
    record.bounds = {{-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}};
    record.state = 4;
    EXPECT_EQ(collect()->opaque_anim_meshes.size(), 0u) << "nothing before its model is loaded";

    std::string reason;
    ASSERT_TRUE(animal->mesh.build(nullptr, anim_file_write(description), reason)) << reason;
    const auto queue = collect();
    ASSERT_EQ(queue->opaque_anim_meshes.size(), 1u);
    const auto& entry = queue->opaque_anim_meshes.at(0);
    EXPECT_EQ(entry.bounds.min.x, 4.0) << "the record's box around its position";
    EXPECT_EQ(entry.transform.translation(), (vx_vec3{5.0f, -2.0f, 8.0f}));
    EXPECT_EQ(animal->transform_previous, animal->transform);
}

} // namespace
