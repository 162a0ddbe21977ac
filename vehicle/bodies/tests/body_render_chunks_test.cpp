// The chunk set operations over a deferred resource manager whose queue the tests read: the whole
// rebuild and upload, single chunk rebuilds after an edit or damage, the key lists, and the body's
// seam (meshes and uploads on a client, only counts without one).

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "vehicle/bodies/body_render_chunks.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/tests/body_chunk_fixture.h"
#include "vehicle/bodies/vehicle_body_chunk_seam.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace body_chunk_fixture;
using deferred = c_resource_manager_deferred;

// The objects made and destroyed by the queued events.
struct queue_reading
{
    // Pointers are kept rather than counts so that a test can ask about one piece, or compare the
    // two sets to show that what was made was also destroyed.
    std::set<const c_resource_object_base*> created;
    std::set<const c_resource_object_base*> destroyed;
    std::uint32_t vertex_updates = 0;
};

// Walks the queue without changing it and tells events apart by their dynamic type. The reading
// starts from the first event still queued, so a test that builds and then edits sees both steps
// added together.
queue_reading read_queue(const deferred& resources)
{
    queue_reading seen;
    resources.for_each_queued(
        [&](const deferred::event& event)
        {
            if (dynamic_cast<const deferred::event_create_object_geometry*>(&event) != nullptr)
                seen.created.insert(event.object());
            if (dynamic_cast<const deferred::event_update_object_geometry_vertex*>(&event) != nullptr)
                ++seen.vertex_updates;
            if (dynamic_cast<const deferred::event_destroy_object*>(&event) != nullptr)
                seen.destroyed.insert(event.object());
        });
    return seen;
}

// Sums the items over the chunks in the map, not over the records, so a chunk left without an
// entry adds nothing.
std::uint32_t item_count(const vehicle_render_chunk_set& set)
{
    std::uint32_t items = 0;
    for (const c_vehicle_render_chunk& chunk : set.map.chunks)
        items += chunk.items.size();
    return items;
}

class BodyRenderChunks : public ::testing::Test
{
protected:
    // The manager is declared after the body and is therefore destroyed before it. Both sets hand
    // their pieces back here, while the manager still exists.
    void TearDown() override
    {
        body.block_chunks.clear(&resources);
        body.damage_chunks.clear(&resources);
    }

    // Blocks at the origin and at x = 20; the second damaged to 1.
    void build_two_chunks()
    {
        // With chunks 16 cells wide, x = 0 falls in the chunk from 0 and x = 20 in the one from
        // 16, so the two blocks never share a mesh.
        near = fixture.place(body, {0, 0, 0});
        far = fixture.place(body, {20, 0, 0});
        // Only this block is damaged, so a build makes three pieces: two block chunks and one
        // damage chunk.
        far->damage = 1;
        rebuild_render_chunks(body, blocks, damage, false);
        upload_render_chunks(body, resources, blocks, damage);
    }

    block_fixture fixture;
    c_scene_vehicle_body body;
    deferred resources;
    body_chunk_prepared_list blocks;
    body_chunk_prepared_list damage;
    c_scene_vehicle_component_base* near = nullptr;
    c_scene_vehicle_component_base* far = nullptr;
};

TEST_F(BodyRenderChunks, BuildKeepsRecordsOfChunksWithGeometryAndUploadsOneGeometryPerPart)
{
    near = fixture.place(body, {0, 0, 0});
    far = fixture.place(body, {20, 0, 0});
    far->damage = 1;
    rebuild_render_chunks(body, blocks, damage, false);
    ASSERT_EQ(body.block_chunks.chunks.size(), 2u);
    EXPECT_EQ(body.block_chunks.chunks.at(0).min, vx_vec3i(0, 0, 0));
    EXPECT_EQ(body.block_chunks.chunks.at(1).min, vx_vec3i(16, 0, 0));
    // The upper corner is the lower one plus 16 on each axis, which is also where the next chunk
    // starts.
    EXPECT_EQ(body.block_chunks.chunks.at(1).max, vx_vec3i(32, 16, 16));
    ASSERT_EQ(body.damage_chunks.chunks.size(), 1u);
    EXPECT_EQ(body.damage_chunks.chunks.at(0).min, vx_vec3i(16, 0, 0));
    EXPECT_EQ(blocks.size(), 2u);
    EXPECT_EQ(damage.size(), 1u);
    // Meshing queues nothing; the upload does.
    EXPECT_EQ(resources.queued_count(), 0u);

    upload_render_chunks(body, resources, blocks, damage);
    EXPECT_TRUE(blocks.empty());
    const queue_reading seen = read_queue(resources);
    // Two block chunks and one damage chunk give three geometries, with one vertex update for
    // each.
    EXPECT_EQ(seen.created.size(), 3u);
    EXPECT_EQ(seen.vertex_updates, 3u);
    EXPECT_EQ(body.block_chunks.map.geometry_count(), 2u);
    EXPECT_EQ(body.damage_chunks.map.geometry_count(), 1u);
    // Bounds from the first part's vertices: the far block's cube about x = 5 m.
    const c_vehicle_render_chunk* chunk = body.block_chunks.map.find({16, 0, 0});
    ASSERT_NE(chunk, nullptr);
    // A cell is 0.25 m and its cube reaches 0.125 m either side of the centre: 20 · 0.25 = 5, so
    // the cube runs from 4.875 to 5.125.
    EXPECT_NEAR(chunk->bounds.min.x, 4.875, 1e-6);
    EXPECT_NEAR(chunk->bounds.max.x, 5.125, 1e-6);
    // The map's bounds join those of its chunks: from the near block's low side at -0.125 to the
    // far block's high side at 5.125.
    EXPECT_NEAR(body.block_chunks.map.bounds.min.x, -0.125, 1e-6);
    EXPECT_NEAR(body.block_chunks.map.bounds.max.x, 5.125, 1e-6);
}

TEST_F(BodyRenderChunks, AChunkEmptiedByAnEditLosesRecordAndEntryWithItsDestroysQueued)
{
    build_two_chunks();
    const c_vehicle_render_chunk* chunk = body.block_chunks.map.find({16, 0, 0});
    ASSERT_NE(chunk, nullptr);
    // Taken before the rebuild, which destroys the piece. Afterwards the pointer is only looked up
    // in a set and never followed.
    const c_resource_object_base* piece = chunk->items.at(0).geometry[0].object;
    // The block has to leave the body before the rebuild, or the chunk would be meshed with it
    // still in place.
    ASSERT_TRUE(body.remove_component(far));
    body_chunk_key_list keys;
    collect_render_chunks(*near, &body, keys);
    // The removed block can no longer be asked for its chunks, so its cell is given directly. The
    // near block's box -1 .. 1 gives eight keys and this one adds a ninth.
    collect_chunk_keys({20, 0, 0}, {20, 0, 0}, &body, keys);
    c_scene_vehicle_body* const bodies[] = {&body};
    rebuild_listed_block_chunks(keys, resources, bodies, false);
    EXPECT_EQ(body.block_chunks.chunks.size(), 1u);
    EXPECT_EQ(body.block_chunks.map.find({16, 0, 0}), nullptr);
    EXPECT_NE(body.block_chunks.map.find({0, 0, 0}), nullptr);
    const queue_reading seen = read_queue(resources);
    EXPECT_TRUE(seen.destroyed.contains(piece));
    // The kept chunk was rebuilt: its old piece destroyed, a new one made.
    EXPECT_EQ(seen.destroyed.size(), 2u);
    // Three pieces come from the first upload and one from the near chunk's rebuild. The listed
    // chunks that hold no block make none.
    EXPECT_EQ(seen.created.size(), 4u);
    EXPECT_EQ(item_count(body.block_chunks), 1u);
}

TEST_F(BodyRenderChunks, KeyListsHoldEachChunkOfEachBodyOnce)
{
    c_scene_vehicle_body other;
    body_chunk_key_list keys;
    collect_chunk_keys({-1, 0, 15}, {17, 0, 16}, &body, keys);
    // On x, -1 lies in the chunk at -16, 0 to 15 in the one at 0, and 16 and 17 in the one at 16.
    // On z, 15 and 16 lie in different chunks. The negative cell must round down, not towards
    // zero.
    EXPECT_EQ(keys.size(), 3u * 1u * 2u);
    collect_chunk_keys({0, 0, 0}, {16, 0, 16}, &body, keys);
    // This box covers four chunks that are already listed, so nothing is added.
    EXPECT_EQ(keys.size(), 6u);
    collect_chunk_keys({0, 0, 0}, {0, 0, 0}, &other, keys);
    // The key is already there for the first body, but an entry is a body and a key together, so
    // the second body gets its own.
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys.at(0).key, vx_vec3i(-16, 0, 0));
    EXPECT_EQ(keys.at(6).body, &other);
    // A one-voxel component at 15 widened by 1 meets the chunks at 0 and 16 on x.
    near = fixture.place(body, {15, 5, 5});
    body_chunk_key_list component_keys;
    collect_render_chunks(*near, &body, component_keys);
    ASSERT_EQ(component_keys.size(), 2u);
    EXPECT_EQ(component_keys.at(1).key, vx_vec3i(16, 0, 0));
}

TEST_F(BodyRenderChunks, DamageRebuildsMeshOnlyWithASeamAndRepairEmptiesThem)
{
    near = fixture.place(body, {0, 0, 0});
    far = fixture.place(body, {20, 0, 0});
    // No seam: the body counts and nothing is queued.
    near->damage = 1;
    body.rebuild_damage_chunk({0, 0, 0});
    EXPECT_EQ(body.damage_chunk_rebuilds, 1u);
    EXPECT_EQ(resources.queued_count(), 0u);
    EXPECT_TRUE(body.damage_chunks.map.chunks.empty());

    vehicle_body_chunk_seam seam(resources);
    body.render_seam = &seam;
    body.rebuild_damage_chunk({0, 0, 0});
    ASSERT_NE(body.damage_chunks.map.find({0, 0, 0}), nullptr);
    EXPECT_EQ(body.damage_chunks.chunks.size(), 1u);
    // Only the chunk asked for: the far block's chunk is left alone.
    far->damage = 1;
    EXPECT_EQ(body.damage_chunks.map.find({16, 0, 0}), nullptr);

    // Damage equal to the tolerance leaves the block out of the damage mesh. The rebuild then
    // finds no geometry and must drop both the map entry and the record.
    near->damage = near->damage_tolerance;
    body.rebuild_damage_chunk({0, 0, 0});
    EXPECT_TRUE(body.damage_chunks.map.chunks.empty());
    EXPECT_TRUE(body.damage_chunks.chunks.empty());
    const queue_reading seen = read_queue(resources);
    // Equal sets show that the piece made for the damaged block was given back when the chunk
    // emptied.
    EXPECT_EQ(seen.created, seen.destroyed);
    // The call made without a seam counts as well, so three calls give three.
    EXPECT_EQ(body.damage_chunk_rebuilds, 3u);
}

TEST_F(BodyRenderChunks, RebuildAllCoversTheOccupiedBoxWidenedByOne)
{
    // Widened by one, x = 15 reaches 16 and touches the next chunk too, while y and z reach down
    // to -1. Only the chunk holding the block has geometry, so one record remains.
    near = fixture.place(body, {15, 0, 0});
    rebuild_all_block_chunks(body, resources, false);
    EXPECT_EQ(body.block_chunks.chunks.size(), 1u);
    EXPECT_NE(body.block_chunks.map.find({0, 0, 0}), nullptr);
    near->damage = 4;
    rebuild_all_damage_chunks(body, resources);
    EXPECT_NE(body.damage_chunks.map.find({0, 0, 0}), nullptr);
    // 15 · 0.25 = 3.75, plus half a cell of 0.125.
    EXPECT_NEAR(body.damage_chunks.map.bounds.max.x, 3.875, 1e-6);
}

TEST_F(BodyRenderChunks, TheSeamMeshesAtBuildUploadsAtAttachAndReleasesEverythingAtClear)
{
    vehicle_body_chunk_seam seam(resources);
    near = fixture.place(body, {0, 0, 0});
    far = fixture.place(body, {20, 0, 0});
    far->damage = 2;
    vehicle_body_load_data load;
    seam.rebuild_render_chunks(body, load);
    EXPECT_EQ(load.block_meshes.size(), 2u);
    EXPECT_EQ(load.damage_meshes.size(), 1u);
    EXPECT_EQ(resources.queued_count(), 0u);
    seam.upload_render_chunks(body, load);
    // The body gets its seam only after the upload. Clearing then gives the pieces back through it
    // and must also drop the pointer.
    body.render_seam = &seam;
    body.clear();
    EXPECT_EQ(body.render_seam, nullptr);
    const queue_reading seen = read_queue(resources);
    EXPECT_EQ(seen.created.size(), 3u);
    EXPECT_EQ(seen.created, seen.destroyed);
}

// A sign that records its render-resource calls and what the manager held at each.
class recording_sign final : public c_scene_vehicle_component_sign
{
public:
    // Neither override queues anything, so the recorded count shows only what others had queued by
    // then.
    void create_render_resources(deferred& resources, std::int32_t argument) override
    {
        calls.push_back("create " + std::to_string(argument) + " at " +
                        std::to_string(resources.queued_count()));
    }
    void release_render_resources(deferred& resources) override
    {
        calls.push_back("release at " + std::to_string(resources.queued_count()));
    }
    std::vector<std::string> calls;
};

TEST_F(BodyRenderChunks, TheUploadRemakesEverySignsOwnResourcesBeforeItsPieces)
{
    recording_sign sign;
    body.dynamic_components.push_back(&sign);
    near = fixture.place(body, {0, 0, 0});
    rebuild_render_chunks(body, blocks, damage, false);
    upload_render_chunks(body, resources, blocks, damage);
    // Release comes before create, and both see an empty queue, so the sign's turn is over before
    // the first chunk piece is made.
    EXPECT_EQ(sign.calls, (std::vector<std::string>{"release at 0", "create 0 at 0"}));
    EXPECT_GT(resources.queued_count(), 0u) << "the pieces come after";
    // The sign lives on this test's stack and goes before the fixture's body does, so the list
    // must let go of its address here.
    body.dynamic_components.destroy();
}

} // namespace
