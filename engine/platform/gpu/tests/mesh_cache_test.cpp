/*
 * These tests drive the mesh cache of the deferred resource manager with files written to a
 * temporary rom folder. get_mesh fills a shared handle and queues geometry events; execute_all or
 * discard_all then empties that queue against the resource manager. The checks look at three
 * things together: the reference count of the record, the events waiting in the queue and the
 * pending list of the geometry store. Each cached record holds one reference of the cache itself,
 * which the expected counts include.
 */
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include "mesh_bytes.h"
#include "rom_folder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <typeinfo>

namespace
{

// Each test gets its own managers and its own cache. Members are destroyed in reverse order, so
// deferred_manager goes before the resources it works on.
class MeshCache : public rom_folder
{
protected:
    std::uint32_t queued(const std::type_info& type) const
    {
        std::uint32_t n = 0;
        // typeid on a reference gives the event's actual class, so only that exact class counts.
        // The comparison adds 1 or 0 to n.
        deferred_manager.for_each_queued([&](const c_resource_manager_deferred::event& e)
                                         { n += typeid(e) == type; });
        return n;
    }

    void release(vx_shared_ptr<c_resource_mesh>& handle)
    {
        // Releasing the last handle queues destroy events, and discarding clears them along with
        // anything still waiting, so a test ends with an empty queue.
        deferred_manager.release_mesh(handle);
        deferred_manager.discard_all(resources);
    }

    vx_fair_mutex lock;
    vx_resource_manager resources;
    c_resource_manager_deferred deferred_manager;
};

TEST_F(MeshCache, TwoGetsLoadOnceAndShareTheRecord)
{
    put_rom("meshes/buoy.mesh", make_mesh(two_part_mesh()));
    vx_shared_ptr<c_resource_mesh> first, second;
    deferred_manager.get_mesh(lock, "meshes/buoy.mesh", first);
    // With the file gone, the second get can only succeed from the cache.
    remove_rom("meshes/buoy.mesh");
    deferred_manager.get_mesh(lock, "meshes/buoy.mesh", second);

    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // Three references: the two handles and the cache entry.
    EXPECT_EQ(first.count(), 3u);
    EXPECT_TRUE(first->loaded);
    ASSERT_EQ(first->parts.size(), 2u);
    EXPECT_EQ(deferred_manager.mesh_cache().size(), 1u);
    // One geometry per part: a create, a vertex and an index update each, queued once.
    EXPECT_EQ(queued(typeid(c_resource_manager_deferred::event_create_object_geometry)), 2u);
    EXPECT_EQ(deferred_manager.queued_count(), 6u);

    const c_resource_mesh_part& a = first->parts.at(0);
    EXPECT_EQ(a.layer, 1);
    EXPECT_EQ(a.bounds.min, vx_vec3d(-5, -2, -3));
    // The mesh box is the union of its parts. Minimum x comes from the first part (-5) and maximum
    // y from the second (7).
    EXPECT_EQ(first->bounds.min, vx_vec3d(-5, -2, -3));
    EXPECT_EQ(first->bounds.max, vx_vec3d(1, 7, 3));

    release(first);
    release(second);
}

TEST_F(MeshCache, EachPartUploadsItsArrayAndItsIndexRange)
{
    put_rom("meshes/buoy.mesh", make_mesh(two_part_mesh()));
    vx_shared_ptr<c_resource_mesh> mesh;
    deferred_manager.get_mesh(lock, "meshes/buoy.mesh", mesh);
    deferred_manager.execute_all(resources);

    // Part 1 draws from the second array, so it uploads 3 vertices of 28 bytes and its own 3
    // indices, not all 6 of the file. The resource is examined after execute_all, when the queued
    // create has run.
    const auto* second =
        dynamic_cast<c_resource_object_geometry*>(mesh->parts.at(1).geometry.object)->resource;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->vertex_size(), 28u);
    EXPECT_EQ(second->vertex_count(), 3u);
    EXPECT_EQ(second->index_count(), 3u);
    const auto* first =
        dynamic_cast<c_resource_object_geometry*>(mesh->parts.at(0).geometry.object)->resource;
    EXPECT_EQ(first->vertex_count(), 4u);
    release(mesh);
    deferred_manager.execute_all(resources);
}

TEST_F(MeshCache, ReleasingTheLastHolderQueuesOneDestroyPerPartAndEmptiesTheEntry)
{
    put_rom("meshes/buoy.mesh", make_mesh(two_part_mesh()));
    vx_shared_ptr<c_resource_mesh> first, second;
    deferred_manager.get_mesh(lock, "meshes/buoy.mesh", first);
    deferred_manager.get_mesh(lock, "meshes/buoy.mesh", second);
    deferred_manager.execute_all(resources);
    EXPECT_EQ(resources.store(e_resource_store::geometries).pending.size(), 2u);

    deferred_manager.release_mesh(first);
    EXPECT_FALSE(first);
    // One other holder remains, so no destroy is queued and the parts keep their geometry. The
    // count of 2 is that holder plus the cache.
    EXPECT_EQ(deferred_manager.queued_count(), 0u);
    EXPECT_EQ(second.count(), 2u);
    EXPECT_FALSE(second->parts.at(0).geometry.empty());

    // Now only the cache would hold the record. That ends the entry and queues one destroy for
    // each of the two parts.
    deferred_manager.release_mesh(second);
    EXPECT_FALSE(second);
    EXPECT_TRUE(deferred_manager.mesh_cache().empty());
    EXPECT_EQ(queued(typeid(c_resource_manager_deferred::event_destroy_object)), 2u);
    EXPECT_EQ(deferred_manager.queued_count(), 2u);
    // Discarding the destroy events also takes the two geometries off the pending list, even
    // though they are not executed.
    deferred_manager.discard_all(resources);
    EXPECT_EQ(resources.store(e_resource_store::geometries).pending.size(), 0u);
}

TEST_F(MeshCache, AHandleNotFromTheCacheIsLeftAsItWas)
{
    // Built directly and never entered in the cache, so release_mesh must neither clear the handle
    // nor queue a destroy.
    vx_shared_ptr<c_resource_mesh> stranger = vx_make_shared<c_resource_mesh>(vx_string("meshes/x.mesh"));
    deferred_manager.release_mesh(stranger);
    EXPECT_TRUE(stranger);
    vx_shared_ptr<c_resource_mesh> empty;
    deferred_manager.release_mesh(empty);
    EXPECT_EQ(deferred_manager.queued_count(), 0u);
}

TEST_F(MeshCache, AMissingFileIsCachedNotLoadedAndNeverRetried)
{
    vx_shared_ptr<c_resource_mesh> first;
    deferred_manager.get_mesh(lock, "meshes/later.mesh", first);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->loaded);
    EXPECT_TRUE(first->parts.empty());
    EXPECT_EQ(first->bounds.min, vx_vec3d(0, 0, 0));
    EXPECT_EQ(first->bounds.max, vx_vec3d(0, 0, 0));

    // The file now exists, but the name already has a record from the failed load, and that record
    // is what the second get returns.
    put_rom("meshes/later.mesh", make_mesh(two_part_mesh()));
    vx_shared_ptr<c_resource_mesh> second;
    deferred_manager.get_mesh(lock, "meshes/later.mesh", second);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_FALSE(second->loaded);
    EXPECT_EQ(deferred_manager.queued_count(), 0u);
    release(first);
    release(second);
}

TEST_F(MeshCache, NoSubMeshesGiveALoadedRecordWithInvertedBounds)
{
    mesh_fields m;
    m.arrays = {numbered_vertices(3)};
    m.indices = {0, 1, 2};
    put_rom("meshes/empty.mesh", make_mesh(m));
    vx_shared_ptr<c_resource_mesh> mesh;
    deferred_manager.get_mesh(lock, "meshes/empty.mesh", mesh);
    EXPECT_TRUE(mesh->loaded);
    EXPECT_TRUE(mesh->parts.empty());
    // The box starts inverted, so that the first part merged into it would replace both corners.
    // With no parts it stays that way, which differs from the zero box of a file that failed to
    // load.
    EXPECT_EQ(mesh->bounds.min, vx_vec3d(DBL_MAX, DBL_MAX, DBL_MAX));
    EXPECT_EQ(mesh->bounds.max, vx_vec3d(-DBL_MAX, -DBL_MAX, -DBL_MAX));
    release(mesh);
}

TEST_F(MeshCache, ASecondNameOnAHeldHandleChangesNothing)
{
    put_rom("meshes/a.mesh", make_mesh(two_part_mesh()));
    put_rom("meshes/b.mesh", make_mesh(two_part_mesh()));
    vx_shared_ptr<c_resource_mesh> handle;
    deferred_manager.get_mesh(lock, "meshes/a.mesh", handle);
    c_resource_mesh* held = handle.get();
    const std::uint32_t events = deferred_manager.queued_count();
    // The handle is already filled, so the other name is ignored: no second cache entry and no new
    // events.
    deferred_manager.get_mesh(lock, "meshes/b.mesh", handle);
    EXPECT_EQ(handle.get(), held);
    EXPECT_TRUE(handle->file_name.equals_text("meshes/a.mesh"));
    EXPECT_EQ(deferred_manager.mesh_cache().size(), 1u);
    EXPECT_EQ(deferred_manager.queued_count(), events);
    release(handle);
}

TEST_F(MeshCache, SubMeshesOutsideTheArraysKeepBoundsAndLayerWithoutGeometry)
{
    mesh_fields m = two_part_mesh();
    m.sub_meshes[0].vertex_array = 1; // index 3 is not below the 3 vertices of array 1
    m.sub_meshes[1].first_index = 5;  // 5 + 3 leaves the 6 indices
    mesh_sub_mesh_fields third;
    third.vertex_array = 9;
    third.layer = 2;
    third.index_count = 3;
    m.sub_meshes.push_back(third);
    mesh_sub_mesh_fields good;
    // The defaults give array 0 and first index 0, so indices 0, 1 and 3 all lie below its 4
    // vertices. This is the one part that gets geometry.
    good.index_count = 3;
    m.sub_meshes.push_back(good);
    put_rom("meshes/bad.mesh", make_mesh(m));

    vx_shared_ptr<c_resource_mesh> mesh;
    deferred_manager.get_mesh(lock, "meshes/bad.mesh", mesh);
    ASSERT_EQ(mesh->parts.size(), 4u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(mesh->parts.at(i).geometry.empty()) << i;
    }
    EXPECT_EQ(mesh->parts.at(0).layer, 1);
    EXPECT_EQ(mesh->parts.at(1).bounds.max, vx_vec3d(1, 7, 3));
    EXPECT_EQ(mesh->parts.at(2).layer, 2);
    EXPECT_FALSE(mesh->parts.at(3).geometry.empty());
    // Only a part with geometry counts its indices.
    EXPECT_EQ(mesh->parts.at(2).index_count, 0u);
    EXPECT_EQ(mesh->parts.at(3).index_count, 3u);
    // The -5 comes from part 0, which has no geometry: rejected parts still widen the mesh box.
    EXPECT_EQ(mesh->bounds.min, vx_vec3d(-5, -2, -3));
    // Create, vertex update and index update for the single good part.
    EXPECT_EQ(deferred_manager.queued_count(), 3u);
    release(mesh);
}

TEST_F(MeshCache, DestroyingTheManagerDropsCachedRecordsAndTheirObjects)
{
    put_rom("meshes/buoy.mesh", make_mesh(two_part_mesh()));
    vx_shared_ptr<c_resource_mesh> outlives;
    {
        c_resource_manager_deferred doomed;
        doomed.get_mesh(lock, "meshes/buoy.mesh", outlives);
        doomed.execute_all(resources);
    }
    // The cache's reference went with the manager, leaving this handle as the sole owner of the
    // record.
    EXPECT_EQ(outlives.count(), 1u);
    EXPECT_EQ(outlives->parts.size(), 2u);
    // Dropping the last handle deletes the parts' render objects (the leak check watches them).
    outlives.release();
    // No destroy event was run for these geometries, so both are still on the store's pending
    // list.
    EXPECT_EQ(resources.store(e_resource_store::geometries).pending.size(), 2u);
}

} // namespace
