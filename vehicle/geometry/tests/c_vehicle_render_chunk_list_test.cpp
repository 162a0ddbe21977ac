#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

namespace
{

// Records what the chunks ask of the resource manager.
class fake_resources final : public vehicle_render_resources
{
public:
    vehicle_geometry_handle create_geometry() override { return ++made; }
    void queue_update_geometry(vehicle_geometry_handle handle, vx_ring_array<vehicle_chunk_vertex> vertices,
                               vx_ring_array<std::uint16_t> indices) override
    {
        updates.push_back({handle, vertices.size(), indices.size()});
    }
    void queue_destroy_object(vehicle_geometry_handle handle) override { destroyed.push_back(handle); }

    struct update
    {
        vehicle_geometry_handle handle;
        std::uint32_t vertices;
        std::uint32_t indices;
    };
    vehicle_geometry_handle made = 0;
    std::vector<update> updates;
    std::vector<vehicle_geometry_handle> destroyed;
};

vehicle_chunk_vertex vertex_at(float x, float y, float z)
{
    vehicle_chunk_vertex vertex;
    const float xyz[3] = {x, y, z};
    std::memcpy(vertex.bytes.data(), xyz, sizeof(xyz));
    return vertex;
}

// Meshes 0 and 2 hold a triangle; mesh 1 is empty.
c_vehicle_chunk_mesh_set meshes_without_second()
{
    c_vehicle_chunk_mesh_set meshes;
    for (const std::size_t mesh : {0u, 2u})
    {
        meshes.vertices[mesh].push_back(vertex_at(1.0f, 2.0f, 3.0f));
        meshes.vertices[mesh].push_back(vertex_at(-1.0f, 5.0f, 0.5f));
        meshes.vertices[mesh].push_back(vertex_at(0.0f, 0.0f, 4.0f));
        for (const std::uint16_t index : {0, 1, 2})
            meshes.indices[mesh].push_back(index);
    }
    return meshes;
}

TEST(VehicleRenderChunkList, FindOrAddAddsOnlyNewKeys)
{
    c_vehicle_render_chunk_list list;
    c_vehicle_render_chunk& first = list.find_or_add({16, 0, -32});
    EXPECT_EQ(first.key, vx_vec3i(16, 0, -32));
    EXPECT_TRUE(first.items.empty());
    EXPECT_EQ(&list.find_or_add({16, 0, -32}), &list.chunks.at(0));
    EXPECT_EQ(list.chunks.size(), 1u);
    list.find_or_add({0, 0, 0});
    EXPECT_EQ(list.chunks.size(), 2u);
}

TEST(VehicleRenderChunkList, RemovingKeepsOrderAndFreesTheLast)
{
    fake_resources resources;
    c_vehicle_render_chunk_list list;
    for (const int x : {0, 16, 32})
        list.find_or_add({x, 0, 0});
    list.remove(resources, {48, 0, 0});
    EXPECT_EQ(list.chunks.size(), 3u);
    list.remove(resources, {16, 0, 0});
    ASSERT_EQ(list.chunks.size(), 2u);
    EXPECT_EQ(list.chunks.at(0).key.x, 0);
    EXPECT_EQ(list.chunks.at(1).key.x, 32);
    list.remove(resources, {0, 0, 0});
    list.remove(resources, {32, 0, 0});
    EXPECT_TRUE(list.chunks.empty());
    EXPECT_EQ(list.chunks.capacity(), 0u);
}

TEST(VehicleRenderChunkList, AnEmptySecondMeshKeepsItsHandleEmptyAndIsNeverDestroyed)
{
    fake_resources resources;
    c_vehicle_render_chunk_list list;
    c_vehicle_render_chunk& chunk = list.find_or_add({});
    c_vehicle_render_chunk_item& item = chunk.add_item();
    item.upload(resources, meshes_without_second());
    EXPECT_NE(item.geometry[0], 0u);
    EXPECT_EQ(item.geometry[1], 0u);
    EXPECT_NE(item.geometry[2], 0u);
    ASSERT_EQ(resources.updates.size(), 2u);
    EXPECT_EQ(resources.updates[0].vertices, 3u);
    EXPECT_EQ(item.bounds, vx_aabbd({-1.0, 0.0, 0.5}, {1.0, 5.0, 4.0}));

    list.update_bounds();
    EXPECT_EQ(list.bounds, item.bounds);

    const std::vector<vehicle_geometry_handle> expected{item.geometry[0], item.geometry[2]};
    list.release(resources);
    EXPECT_EQ(resources.destroyed, expected);
    EXPECT_TRUE(list.chunks.empty());
    // The second release finds nothing.
    list.release(resources);
    EXPECT_EQ(resources.destroyed, expected);
}

TEST(VehicleRenderChunkList, NothingIsUploadedWithoutAFirstMesh)
{
    fake_resources resources;
    c_vehicle_chunk_mesh_set meshes = meshes_without_second();
    meshes.indices[0].destroy();
    c_vehicle_render_chunk_item item;
    item.upload(resources, meshes);
    EXPECT_EQ(resources.made, 0u);
    EXPECT_TRUE(resources.updates.empty());
}

TEST(VehicleRenderChunkList, BoundsOfAnEmptyListAndOfAChunkWithoutItemsAreInverted)
{
    c_vehicle_render_chunk_list list;
    list.update_bounds();
    const vx_aabbd inverted({DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX});
    EXPECT_EQ(list.bounds, inverted);
    list.find_or_add({});
    list.update_bounds();
    EXPECT_EQ(list.chunks.at(0).bounds, inverted);
    EXPECT_EQ(list.bounds, inverted);
}

} // namespace
