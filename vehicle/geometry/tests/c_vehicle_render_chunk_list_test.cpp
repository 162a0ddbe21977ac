/*
 * Tests a list of render chunks looked up by integer key: adding and removing chunks, uploading
 * their meshes and merging their bounds. Uploads and releases are queued in a deferred resource
 * manager, and read_queue sorts the queued events by kind into vectors that the tests compare. An
 * upload sets its item's bounds, which update_bounds then carries up to the list, so the calls
 * must come in that order.
 */
#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{

using deferred = c_resource_manager_deferred;

// What the queue holds, by kind, in order.
struct queued_events
{
    std::vector<const c_resource_object_base*> created;
    std::vector<std::uint32_t> vertex_counts;
    std::vector<std::uint32_t> index_counts;
    std::vector<const c_resource_object_base*> destroyed;
};

// Reading leaves the queue as it was, so a later call sees the earlier events again and its counts
// are totals since the manager was made.
queued_events read_queue(const deferred& resources)
{
    queued_events seen;
    resources.for_each_queued(
        [&](const deferred::event& event)
        {
            // Each event is tested against the four kinds in turn, and one of any other kind adds
            // nothing.
            if (dynamic_cast<const deferred::event_create_object_geometry*>(&event) != nullptr)
                seen.created.push_back(event.object());
            if (const auto* vertices =
                    dynamic_cast<const deferred::event_update_object_geometry_vertex*>(&event))
                seen.vertex_counts.push_back(vertices->vertex_count);
            if (const auto* indices =
                    dynamic_cast<const deferred::event_update_object_geometry_index*>(&event))
                seen.index_counts.push_back(indices->index_count);
            if (dynamic_cast<const deferred::event_destroy_object*>(&event) != nullptr)
                seen.destroyed.push_back(event.object());
        });
    return seen;
}

// Parts 0 and 2 hold a triangle; part 1 is empty.
c_vehicle_chunk_mesh_set meshes_without_second()
{
    c_vehicle_chunk_mesh_set meshes;
    for (const std::size_t part : {0u, 2u})
    {
        for (const vx_vec3& at :
             {vx_vec3(1.0f, 2.0f, 3.0f), vx_vec3(-1.0f, 5.0f, 0.5f), vx_vec3(0.0f, 0.0f, 4.0f)})
            meshes.parts[part].vertices.push_back({at, 0xFFFFFFFFu, {0.0f, 1.0f, 0.0f}});
        for (const std::uint16_t index : {0, 1, 2})
            meshes.parts[part].indices.push_back(index);
    }
    return meshes;
}

TEST(VehicleRenderChunkList, FindOrAddAddsOnlyNewKeys)
{
    c_vehicle_render_chunk_list list;
    c_vehicle_render_chunk& first = list.find_or_add({16, 0, -32});
    EXPECT_EQ(first.key, vx_vec3i(16, 0, -32));
    EXPECT_TRUE(first.items.empty());
    // Comparing addresses shows that the second call hands back the stored chunk itself, not a
    // copy or a new one with an equal key.
    EXPECT_EQ(&list.find_or_add({16, 0, -32}), &list.chunks.at(0));
    EXPECT_EQ(list.chunks.size(), 1u);
    list.find_or_add({0, 0, 0});
    EXPECT_EQ(list.chunks.size(), 2u);
    EXPECT_EQ(list.find({0, 0, 0}), &list.chunks.at(1));
    EXPECT_EQ(list.find({0, 16, 0}), nullptr);
}

TEST(VehicleRenderChunkList, RemovingKeepsOrderAndFreesTheLast)
{
    deferred resources;
    c_vehicle_render_chunk_list list;
    for (const int x : {0, 16, 32})
        list.find_or_add({x, 0, 0});
    // No chunk has this key, so the call must leave all three in place.
    list.remove(resources, {48, 0, 0});
    EXPECT_EQ(list.chunks.size(), 3u);
    list.remove(resources, {16, 0, 0});
    ASSERT_EQ(list.chunks.size(), 2u);
    EXPECT_EQ(list.chunks.at(0).key.x, 0);
    EXPECT_EQ(list.chunks.at(1).key.x, 32);
    list.remove(resources, {0, 0, 0});
    list.remove(resources, {32, 0, 0});
    EXPECT_TRUE(list.chunks.empty());
    // Zero capacity shows that the storage was given back, which a plain clear would not prove.
    EXPECT_EQ(list.chunks.capacity(), 0u);
}

TEST(VehicleRenderChunkList, OneGeometryPerNonEmptyPartAndEachDestroyedOnce)
{
    deferred resources;
    c_vehicle_render_chunk_list list;
    c_vehicle_render_chunk& chunk = list.find_or_add({});
    c_vehicle_render_chunk_item& item = chunk.add_item();
    item.upload(resources, meshes_without_second());
    EXPECT_FALSE(item.geometry[0].empty());
    EXPECT_TRUE(item.geometry[1].empty());
    EXPECT_FALSE(item.geometry[2].empty());
    EXPECT_EQ(list.geometry_count(), 2u);
    // Taken before the release, so that the created objects can be matched with the destroyed ones
    // afterwards.
    const queued_events uploaded = read_queue(resources);
    EXPECT_EQ(uploaded.created.size(), 2u);
    EXPECT_EQ(uploaded.vertex_counts, (std::vector<std::uint32_t>{3, 3}));
    EXPECT_EQ(uploaded.index_counts, (std::vector<std::uint32_t>{3, 3}));
    // The box spans the extremes of each axis on its own: x from -1 to 1, y from 0 to 5, z from
    // 0.5 to 4. No single vertex lies at either corner.
    EXPECT_EQ(item.bounds, vx_aabbd({-1.0, 0.0, 0.5}, {1.0, 5.0, 4.0}));

    list.update_bounds();
    EXPECT_EQ(list.bounds, item.bounds);

    list.release(resources);
    // The same objects must be destroyed in the order in which they were created.
    EXPECT_EQ(read_queue(resources).destroyed, uploaded.created);
    EXPECT_TRUE(list.chunks.empty());
    // The second release finds nothing.
    list.release(resources);
    EXPECT_EQ(read_queue(resources).destroyed.size(), 2u);
}

TEST(VehicleRenderChunkList, NothingIsUploadedWithoutAFirstPart)
{
    deferred resources;
    c_vehicle_chunk_mesh_set meshes = meshes_without_second();
    // Part 0 keeps its vertices and loses only its indices, which is enough to make it count as
    // empty. Part 2 is still whole, yet must not be uploaded either.
    meshes.parts[0].indices.destroy();
    c_vehicle_render_chunk_item item;
    item.upload(resources, meshes);
    EXPECT_EQ(resources.queued_count(), 0u);
    EXPECT_TRUE(item.geometry[2].empty());
}

TEST(VehicleRenderChunkList, BoundsOfAnEmptyListAndOfAChunkWithoutItemsAreInverted)
{
    c_vehicle_render_chunk_list list;
    list.update_bounds();
    // With the lowest corner at the largest value and the highest at the smallest, the first real
    // box merged in replaces both. Merging one inverted box into another changes nothing, so a
    // chunk without items leaves the list's bounds inverted too.
    const vx_aabbd inverted({DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX});
    EXPECT_EQ(list.bounds, inverted);
    list.find_or_add({});
    list.update_bounds();
    EXPECT_EQ(list.chunks.at(0).bounds, inverted);
    EXPECT_EQ(list.bounds, inverted);
}

} // namespace
