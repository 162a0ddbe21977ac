/*
 * Exercises the queue that stands between code asking for GPU resources and the resource manager
 * that owns them. A create gives the handle an object at once and queues an event; updates and
 * destroys queue further events, and execute_all then carries them out in order against the
 * resource manager. discard_all is the other way to drain the queue: it carries out destroys and
 * drops the rest. Tests look at the queue by event type, at the pending lists of the resource
 * stores and at recorded GL calls. Handles are emptied through queue_destroy_object, and the queue
 * is then drained so that the objects are deleted.
 */
#include "engine/core/data_file.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include "gl_recorder.h"
#include "rom_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{

using deferred = c_resource_manager_deferred;

// Accepted updates empty the array they are given, so tests build a new one for each call.
vx_array<std::uint8_t> byte_array(std::uint32_t n, std::uint8_t value = 7)
{
    vx_array<std::uint8_t> out(n);
    std::fill(out.begin(), out.end(), value);
    return out;
}

// Members are destroyed in reverse order, so the deferred manager goes first, while the resource
// manager still exists.
class DeferredManager : public ::testing::Test
{
protected:
    // The queued events' types, oldest first.
    std::vector<const std::type_info*> queued_types() const
    {
        // typeid on the event reference yields its dynamic type. The pointers may outlive the
        // events, because type_info objects last until the program ends.
        std::vector<const std::type_info*> out;
        deferred_manager.for_each_queued([&](const deferred::event& e) { out.push_back(&typeid(e)); });
        return out;
    }

    // Counts resources that are registered but not yet loaded. Executing a create raises it;
    // releasing a resource that was never loaded lowers it again.
    std::uint32_t pending(e_resource_store kind) { return resources.store(kind).pending.size(); }

    // The handle must be set and must hold exactly the kind asked for: the cast gives null for
    // another kind, and its result is dereferenced directly.
    template <typename Object>
    Object& object(const c_resource_handle& handle)
    {
        return *dynamic_cast<Object*>(handle.object);
    }

    vx_fair_mutex file_lock;
    vx_resource_manager resources;
    c_resource_manager_deferred deferred_manager;
};

// The expected type is held by reference because type_info cannot be copied.
struct create_case
{
    const char* name;
    std::function<void(deferred&, c_resource_handle&)> create;
    const std::type_info& event;
};

TEST_F(DeferredManager, EachCreateQueuesOneEventAndASecondCreateDoesNothing)
{
    const vx_array<std::uint8_t> pixels = byte_array(4);
    // The atlas case takes the file lock because an atlas file is read during the create itself,
    // while the other kinds need no file access at this point.
    const std::vector<create_case> cases = {
        {"texture", [](deferred& d, c_resource_handle& h) { d.create_texture("graphics/a.txtr", h, 1); },
         typeid(deferred::event_create_object_texture)},
        {"texture from data",
         [&](deferred& d, c_resource_handle& h) { d.create_texture_from_data(2, 2, pixels, h, 2); },
         typeid(deferred::event_create_object_texture_from_data)},
        {"atlas",
         [&](deferred& d, c_resource_handle& h) { d.create_atlas(file_lock, "graphics/none.xml", h); },
         typeid(deferred::event_create_object_atlas)},
        {"instance buffer", [](deferred& d, c_resource_handle& h) { d.create_instance_buffer(4, h); },
         typeid(deferred::event_create_object_instance_buffer)},
        {"geometry", [](deferred& d, c_resource_handle& h) { d.create_geometry(h); },
         typeid(deferred::event_create_object_geometry)},
        {"target", [](deferred& d, c_resource_handle& h) { d.create_target(64, 32, 4, 1, h); },
         typeid(deferred::event_create_object_target)},
    };
    for (const create_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c_resource_handle handle;
        c.create(deferred_manager, handle);
        c_resource_object_base* first = handle.object;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(handle.manager, &deferred_manager);
        // The handle is already set, so this call must neither replace the object nor queue a
        // second event; otherwise the first object would lose its only handle.
        c.create(deferred_manager, handle);
        EXPECT_EQ(handle.object, first);
        const auto types = queued_types();
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(*types[0], c.event);
        // The queue now holds a create and a destroy. The discard drops the create, so no resource
        // is made, and carries out the destroy, which deletes the object; that is why all four
        // stores stay empty.
        deferred_manager.queue_destroy_object(handle);
        deferred_manager.discard_all(resources);
        EXPECT_EQ(pending(e_resource_store::textures) + pending(e_resource_store::buffers) +
                      pending(e_resource_store::geometries) + pending(e_resource_store::targets),
                  0u);
    }
    // The copy of the pixels leaves the caller's array as it was.
    EXPECT_EQ(pixels.size(), 4u);
}

TEST_F(DeferredManager, ExecutingCreatesMakesEachKindsResource)
{
    // Set up before the first create so that a GL call made while queueing or executing would be
    // recorded.
    gl_recorder gl_calls;
    c_resource_handle texture, from_data, buffer, geometry, target;
    deferred_manager.create_texture("graphics/sky.txtr", texture, 1);
    deferred_manager.create_texture_from_data(2, 2, byte_array(4), from_data, 0);
    deferred_manager.create_instance_buffer(3, buffer);
    deferred_manager.create_geometry(geometry);
    deferred_manager.create_target(64, 32, render_target_format_rgba8, render_target_format_depth, target);
    deferred_manager.execute_all(resources);
    EXPECT_EQ(deferred_manager.queued_count(), 0u);

    vx_resource_texture* sky = object<c_resource_object_texture>(texture).resource;
    // The resource exists after execute_all, but it only carries the path and sampling settings;
    // loading is left to load_pending.
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->matches(data_location_rom, vx_string("graphics/sky.txtr"), 1, texture_filter_mipmapped,
                             texture_wrap_repeat));
    vx_resource_texture* pixels = object<c_resource_object_texture>(from_data).resource;
    ASSERT_NE(pixels, nullptr);
    ASSERT_NE(pixels->pending_image(), nullptr);
    // Four bytes for 2 x 2 pixels is one byte per pixel, hence the single-channel format. The
    // image waits in the resource until it is loaded.
    EXPECT_EQ(pixels->pending_image()->format, texture_format_r8);
    EXPECT_EQ(pixels->pending_image()->width, 2);
    vx_resource_buffer_instance* instances = object<c_resource_object_instance_buffer>(buffer).resource;
    ASSERT_NE(instances, nullptr);
    // An instance element takes 64 bytes, so three of them give 192.
    EXPECT_EQ(instances->bytes().size(), 3u * 64);
    EXPECT_NE(object<c_resource_object_geometry>(geometry).resource, nullptr);
    vx_resource_target* made = object<c_resource_object_target>(target).resource;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width(), 64u);
    EXPECT_TRUE(made->name().equals_text("vx_resource_target"));
    // Queueing and executing never reach GL; only the frame processing does.
    EXPECT_TRUE(gl_calls.calls.empty());

    for (c_resource_handle* h : {&texture, &from_data, &buffer, &geometry, &target})
    {
        deferred_manager.queue_destroy_object(*h);
    }
    // None of these resources was loaded, so releasing them takes them straight out of the pending
    // lists.
    deferred_manager.execute_all(resources);
    for (e_resource_store kind : {e_resource_store::textures, e_resource_store::buffers,
                                  e_resource_store::geometries, e_resource_store::targets})
    {
        EXPECT_EQ(pending(kind), 0u);
    }
}

TEST_F(DeferredManager, GeometryUpdateTakesTheBytesOnlyFromASetHandle)
{
    vx_geometry_data<28> data(4, 6);
    c_resource_handle handle;
    // An unset handle has no object to update: nothing is queued, and the caller keeps its 4 x 28
    // = 112 vertex bytes and 6 x 2 = 12 index bytes.
    deferred_manager.queue_update_geometry(handle, data);
    EXPECT_EQ(data.vertex_bytes.size(), 4u * 28);
    EXPECT_EQ(data.index_bytes.size(), 12u);
    EXPECT_EQ(deferred_manager.queued_count(), 0u);

    deferred_manager.create_geometry(handle);
    deferred_manager.queue_update_geometry(handle, data);
    // The bytes moved into the events rather than being copied. The counts stay behind, so the
    // caller's data still says 4 and 6 although its arrays are empty.
    EXPECT_TRUE(data.vertex_bytes.empty());
    EXPECT_TRUE(data.index_bytes.empty());
    EXPECT_EQ(data.vertex_count, 4u);
    EXPECT_EQ(data.index_count, 6u);
    const auto types = queued_types();
    // One geometry update becomes two events, vertices before indices, after the create.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(*types[1], typeid(deferred::event_update_object_geometry_vertex));
    EXPECT_EQ(*types[2], typeid(deferred::event_update_object_geometry_index));

    // Vertices only: the indices stay with the caller.
    vx_geometry_data<32> vertices_only(2, 3);
    deferred_manager.queue_update_geometry_vertices(handle, vertices_only);
    EXPECT_TRUE(vertices_only.vertex_bytes.empty());
    EXPECT_EQ(vertices_only.index_bytes.size(), 6u);
    // The create, the vertex and index events of the first update, and the vertices of the second.
    EXPECT_EQ(deferred_manager.queued_count(), 4u);

    deferred_manager.execute_all(resources);
    vx_resource_geometry* geometry = object<c_resource_object_geometry>(handle).resource;
    ASSERT_NE(geometry, nullptr);
    // Queue order: the 32-byte vertices replaced the 28-byte ones; the indices of the first update stay.
    EXPECT_EQ(geometry->vertex_size(), 32u);
    EXPECT_EQ(geometry->vertex_count(), 2u);
    // The second update named three indices but did not send them, so the six of the first still
    // count.
    EXPECT_EQ(geometry->index_count(), 6u);
    EXPECT_TRUE(geometry->has_index_bytes());
    EXPECT_EQ(resources.store(e_resource_store::geometries).find_dirty(geometry), 0);
    deferred_manager.queue_destroy_object(handle);
    deferred_manager.execute_all(resources);
}

TEST_F(DeferredManager, CreateDestroyCreateOnOneHandleLeavesTheSecondObject)
{
    c_resource_handle handle;
    deferred_manager.create_geometry(handle);
    c_resource_object_base* first = handle.object;
    deferred_manager.queue_destroy_object(handle);
    // The handle is cleared when the destroy is queued, not when it is executed, which lets the
    // next create use it straight away.
    EXPECT_EQ(handle.object, nullptr);
    EXPECT_EQ(handle.manager, nullptr);
    deferred_manager.create_geometry(handle);
    ASSERT_NE(handle.object, nullptr);
    // The first object lives until its queued destroy is carried out, so its address cannot have
    // been reused and the comparison is meaningful.
    EXPECT_NE(handle.object, first);
    EXPECT_EQ(deferred_manager.queued_count(), 3u);

    deferred_manager.execute_all(resources);
    // The first geometry was made, released while pending (deleted at once) and its object deleted.
    ASSERT_EQ(pending(e_resource_store::geometries), 1u);
    EXPECT_EQ(resources.store(e_resource_store::geometries).pending.head(),
              object<c_resource_object_geometry>(handle).resource);
    deferred_manager.queue_destroy_object(handle);
    deferred_manager.execute_all(resources);
    EXPECT_EQ(pending(e_resource_store::geometries), 0u);
}

TEST_F(DeferredManager, UpdatesWhoseCreateWasDiscardedDoNothing)
{
    gl_recorder gl_calls;
    c_resource_handle texture, geometry, buffer;
    deferred_manager.create_texture_from_data(2, 2, byte_array(4), texture, 0);
    deferred_manager.create_geometry(geometry);
    deferred_manager.create_instance_buffer(1, buffer);
    // This drops the three creates but leaves the handles set, with objects that will never get a
    // resource.
    deferred_manager.discard_all(resources);

    vx_array<std::uint8_t> pixels = byte_array(4);
    deferred_manager.update_texture_r8(texture, 2, 2, pixels);
    vx_array<std::uint8_t> region = byte_array(1);
    deferred_manager.update_texture_region_r8(texture, 1, 1, 1, 1, region);
    vx_geometry_data<16> data(3, 3);
    deferred_manager.queue_update_geometry(geometry, data);
    vx_array<std::uint8_t> instances = byte_array(64);
    deferred_manager.update_instance_buffer(buffer, instances);
    // Texture, region and instance updates queue one event each and the geometry update two.
    // Queueing asks only for a fitting object, so a resource that was never made shows up no
    // earlier than execution.
    EXPECT_EQ(deferred_manager.queued_count(), 5u);
    // Each update finds its object without a resource and must skip it; going on would dereference
    // null.
    deferred_manager.execute_all(resources);

    EXPECT_TRUE(gl_calls.calls.empty());
    EXPECT_EQ(object<c_resource_object_geometry>(geometry).resource, nullptr);
    EXPECT_EQ(pending(e_resource_store::geometries), 0u);
    // The objects still belong to the handles although their creates are gone, so they need a
    // destroy like others.
    for (c_resource_handle* h : {&texture, &geometry, &buffer})
    {
        deferred_manager.queue_destroy_object(*h);
    }
    deferred_manager.execute_all(resources);
}

// On the server nothing but the end-of-frame discard drains the queue: a create and a destroy of
// one object must leave nothing behind (the leak check of the sanitizer build watches the object).
TEST_F(DeferredManager, DiscardCarriesOutDestroysAndDropsTheRest)
{
    c_resource_handle handle;
    deferred_manager.create_geometry(handle);
    deferred_manager.queue_destroy_object(handle);
    // The create is dropped, so the destroy meets an object without a resource and only has the
    // object itself to delete.
    deferred_manager.discard_all(resources);
    EXPECT_EQ(deferred_manager.queued_count(), 0u);
    EXPECT_EQ(pending(e_resource_store::geometries), 0u);

    // A resource made at build is given back when its destroy is discarded.
    c_resource_handle built;
    deferred_manager.create_texture("graphics/sea.txtr", built, 1);
    // Executing, not discarding, is what makes the texture; the discard below then has a real
    // resource to release.
    deferred_manager.execute_all(resources);
    ASSERT_EQ(pending(e_resource_store::textures), 1u);
    deferred_manager.queue_destroy_object(built);
    deferred_manager.discard_all(resources);
    EXPECT_EQ(pending(e_resource_store::textures), 0u);
}

TEST_F(DeferredManager, CreateDestroyLoopWithADiscardEveryFrameHoldsItsMemory)
{
    std::vector<c_resource_handle> held(16);
    for (c_resource_handle& h : held)
    {
        deferred_manager.create_geometry(h);
    }
    // The one execute in this test: it builds the 16 geometries that the frames below replace.
    // Later creates are only ever discarded.
    deferred_manager.execute_all(resources);
    for (int frame = 0; frame < 200; ++frame)
    {
        // The handles are taken in turn, so each comes round every 16 frames: frame 0 and frame 16
        // both use handle 0. The first visit destroys a built geometry, later ones an object whose
        // create was discarded.
        c_resource_handle& h = held[static_cast<std::size_t>(frame) % held.size()];
        deferred_manager.queue_destroy_object(h);
        deferred_manager.create_geometry(h);
        vx_geometry_data<28> data(64, 96);
        // The discarded update owns 64 x 28 = 1,792 vertex bytes and 96 x 2 = 192 index bytes,
        // which have to be freed with its events each frame.
        deferred_manager.queue_update_geometry(h, data);
        c_resource_handle brief;
        deferred_manager.create_instance_buffer(8, brief);
        deferred_manager.queue_destroy_object(brief);
        deferred_manager.discard_all(resources);
        // Only the 16 built geometries that were not yet replaced stay registered.
        const std::uint32_t replaced = std::min<std::uint32_t>(static_cast<std::uint32_t>(frame) + 1, 16);
        // After frame 0 one geometry is replaced and 15 remain; after frame 15 none remain, and
        // the count stays at 0 for the other 184 frames.
        ASSERT_EQ(pending(e_resource_store::geometries), 16 - replaced);
        ASSERT_EQ(pending(e_resource_store::buffers), 0u);
        ASSERT_EQ(deferred_manager.queued_count(), 0u);
    }
    for (c_resource_handle& h : held)
    {
        deferred_manager.queue_destroy_object(h);
    }
    deferred_manager.discard_all(resources);
}

TEST_F(DeferredManager, RefusedByteCountsLeaveTheCallerItsBytes)
{
    c_resource_handle texture, buffer, geometry;
    deferred_manager.create_texture_from_data(4, 4, byte_array(16), texture, 0);
    deferred_manager.create_instance_buffer(2, buffer);
    deferred_manager.create_geometry(geometry);
    // Nothing is executed before the refusals, so the sizes are checked when an update is queued,
    // against what the object knows, and not against a finished resource.
    const std::uint32_t created = deferred_manager.queued_count();

    struct refused_case
    {
        const char* name;
        std::uint32_t bytes;
        // Takes the array by non-const reference, since an accepted update would empty it; that is
        // how the loop tells a refusal from an acceptance.
        std::function<void(vx_array<std::uint8_t>&)> update;
    };
    // A 4 x 4 texture needs exactly 16 bytes, so 15 and 17 both fail. Sides of -4 and 0 multiply
    // to the 0 bytes given, so the sign has to be checked apart from the product. Sides of 65,536
    // multiply to 2^32, which wraps to 0 in 32 bits. The buffer holds 2 x 64 = 128 bytes, so 129
    // is one too many. In the last two cases the object is of the wrong kind, whatever the size.
    const std::vector<refused_case> cases = {
        {"texture short", 15, [&](auto& b) { deferred_manager.update_texture_r8(texture, 4, 4, b); }},
        {"texture long", 17, [&](auto& b) { deferred_manager.update_texture_r8(texture, 4, 4, b); }},
        {"texture negative side", 0, [&](auto& b) { deferred_manager.update_texture_r8(texture, -4, 0, b); }},
        {"region short", 3,
         [&](auto& b) { deferred_manager.update_texture_region_r8(texture, 1, 1, 2, 2, b); }},
        {"region sides overflowing", 1,
         [&](auto& b) { deferred_manager.update_texture_region_r8(texture, 0, 0, 65536, 65536, b); }},
        {"instance buffer over its elements", 129,
         [&](auto& b) { deferred_manager.update_instance_buffer(buffer, b); }},
        {"texture update on a geometry", 16,
         [&](auto& b) { deferred_manager.update_texture_r8(geometry, 4, 4, b); }},
        {"instance update on a texture", 16,
         [&](auto& b) { deferred_manager.update_instance_buffer(texture, b); }},
    };
    for (const refused_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx_array<std::uint8_t> bytes = byte_array(c.bytes);
        c.update(bytes);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(deferred_manager.queued_count(), created);
    }

    vx_array<std::uint8_t> exact = byte_array(16);
    deferred_manager.update_texture_r8(texture, 4, 4, exact);
    // Exactly the buffer's capacity, the largest update it accepts.
    vx_array<std::uint8_t> full = byte_array(128);
    deferred_manager.update_instance_buffer(buffer, full);
    EXPECT_TRUE(exact.empty());
    EXPECT_TRUE(full.empty());
    EXPECT_EQ(deferred_manager.queued_count(), created + 2);
    for (c_resource_handle* h : {&texture, &buffer, &geometry})
    {
        deferred_manager.queue_destroy_object(*h);
    }
    deferred_manager.discard_all(resources);
}

TEST_F(DeferredManager, InstanceBufferCountsOutsideTheirBytesAreMadeEmpty)
{
    // A negative count has no size, and 0x7FFFFFFF elements of 64 bytes would need about 137 GB, a
    // product that no longer fits 32 bits. Both still yield a resource, so code holding the handle
    // finds an empty buffer rather than null.
    for (std::int32_t count : {-1, 0x7FFFFFFF})
    {
        c_resource_handle handle;
        deferred_manager.create_instance_buffer(count, handle);
        deferred_manager.execute_all(resources);
        EXPECT_TRUE(object<c_resource_object_instance_buffer>(handle).resource->bytes().empty()) << count;
        deferred_manager.queue_destroy_object(handle);
        deferred_manager.execute_all(resources);
    }
}

TEST_F(DeferredManager, UpdatesReachGlOnceTheResourcesHaveTheirObjects)
{
    gl_recorder gl_calls;
    c_resource_handle texture, buffer;
    deferred_manager.create_texture_from_data(4, 4, byte_array(16), texture, 0);
    deferred_manager.create_instance_buffer(2, buffer);
    deferred_manager.execute_all(resources);
    // Loading gives the resources their GL objects. Without it the updates below would have
    // nothing to upload into, and execute_all would make no GL calls for them.
    resources.load_pending(file_lock);
    // Drops the calls made by loading, so the counts below cover the updates alone.
    gl_calls.calls.clear();

    vx_array<std::uint8_t> image = byte_array(16);
    deferred_manager.update_texture_r8(texture, 4, 4, image);
    vx_array<std::uint8_t> region = byte_array(6);
    deferred_manager.update_texture_region_r8(texture, 1, 2, 3, 2, region);
    vx_array<std::uint8_t> instances = byte_array(64, 9);
    // 64 bytes fill only the first of the two elements; unlike a texture, an instance buffer
    // accepts fewer bytes than it holds.
    deferred_manager.update_instance_buffer(buffer, instances);
    deferred_manager.execute_all(resources);

    const gl_uint texture_name = object<c_resource_object_texture>(texture).resource->name();
    vx_resource_buffer_instance* uniform = object<c_resource_object_instance_buffer>(buffer).resource;
    const auto tex = gl_calls.only("glTexImage2D");
    ASSERT_EQ(tex.size(), 1u);
    EXPECT_EQ(tex[0].args, (std::vector<std::int64_t>{gl_const::texture_2d, 0, gl_const::red, 4, 4, 0,
                                                      gl_const::red, gl_const::unsigned_byte, 1}));
    const auto sub = gl_calls.only("glTexSubImage2D");
    ASSERT_EQ(sub.size(), 1u);
    // After the target and level come the offset 1, 2 and the size 3 x 2, which matches the six
    // bytes given.
    EXPECT_EQ(sub[0].args, (std::vector<std::int64_t>{gl_const::texture_2d, 0, 1, 2, 3, 2, gl_const::red,
                                                      gl_const::unsigned_byte, 1}));
    const auto binds = gl_calls.only("glBindTexture");
    // Each of the two texture updates binds the texture and then binds 0 again, so it leaves no
    // texture bound behind it.
    ASSERT_EQ(binds.size(), 4u);
    EXPECT_EQ(binds[0].args[1], texture_name);
    EXPECT_EQ(binds[1].args[1], 0);
    const auto buffer_sub = gl_calls.only("glBufferSubData");
    ASSERT_EQ(buffer_sub.size(), 1u);
    // The upload starts at offset 0 and covers the 64 bytes given, not the whole 128-byte buffer.
    EXPECT_EQ(buffer_sub[0].args, (std::vector<std::int64_t>{gl_const::uniform_buffer, 0, 64}));
    EXPECT_EQ(uniform->bytes()[63], 9);
    // The buffer's own copy changes over the same range: byte 63 is the last one written, and byte
    // 64, the start of the second element, keeps its zero.
    EXPECT_EQ(uniform->bytes()[64], 0);

    deferred_manager.queue_destroy_object(texture);
    deferred_manager.queue_destroy_object(buffer);
    deferred_manager.execute_all(resources);
    // A loaded texture is put on the destroy_later list, whereas one that is still pending is
    // deleted at once.
    EXPECT_EQ(resources.store(e_resource_store::textures).destroy_later.size(), 1u);
}

TEST_F(DeferredManager, MovedEventsKeepTheirOrderBehindTheTargetsOwn)
{
    // Declared before the handles, so it outlives them: two of them are filled by this manager.
    c_resource_manager_deferred render_queue;
    c_resource_handle a, b, c;
    deferred_manager.create_geometry(a);
    render_queue.create_texture("graphics/b.txtr", b, 1);
    render_queue.create_geometry(c);
    render_queue.move_events_to(deferred_manager);
    EXPECT_EQ(render_queue.queued_count(), 0u);
    const auto types = queued_types();
    // The target's own event comes first, then the moved ones in the order they were queued.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(*types[0], typeid(deferred::event_create_object_geometry));
    EXPECT_EQ(*types[1], typeid(deferred::event_create_object_texture));
    EXPECT_EQ(*types[2], typeid(deferred::event_create_object_geometry));
    for (c_resource_handle* h : {&a, &b, &c})
    {
        // Two of these objects were created through the other manager, yet they can be destroyed
        // here because their events now wait in this queue.
        deferred_manager.queue_destroy_object(*h);
    }
    deferred_manager.discard_all(resources);
}

TEST_F(DeferredManager, DestroyingTheManagerFreesQueuedDestroysAndEvents)
{
    // Held by pointer so that the test can destroy the manager while its queue is still full.
    auto doomed = std::make_unique<c_resource_manager_deferred>();
    c_resource_handle handle, kept_alive;
    doomed->create_geometry(handle);
    doomed->execute_all(resources);
    doomed->queue_destroy_object(handle);
    vx_geometry_data<28> data(3, 3);
    doomed->create_geometry(kept_alive);
    doomed->queue_update_geometry(kept_alive, data);
    // Five events are now waiting: the destroy of the built object, then a create, two update
    // events and a destroy for the second one. The manager's destructor has to free both objects
    // and the update bytes without a resource manager to call.
    doomed->queue_destroy_object(kept_alive);
    doomed.reset();
    // The geometry made by the executed create stays with the resource manager until its teardown.
    EXPECT_EQ(pending(e_resource_store::geometries), 1u);
}

// One thread queues creates and destroys the whole time while another discards; the sanitizer build
// watches for races on the queue and for objects that are lost.
TEST_F(DeferredManager, DiscardOnAnotherThreadWhileQueueing)
{
    std::atomic<bool> done = false;
    // Each round queues four events: a create, vertices, indices and a destroy. A discard may fall
    // between them and drop the create while the updates are still to come; the destroy then
    // deletes an object that never had a resource.
    std::thread update(
        [&]
        {
            for (int i = 0; i < 5000; ++i)
            {
                c_resource_handle handle;
                deferred_manager.create_geometry(handle);
                vx_geometry_data<28> data(4, 6);
                deferred_manager.queue_update_geometry(handle, data);
                deferred_manager.queue_destroy_object(handle);
            }
            done = true;
        });
    // Only this thread touches the resource manager; the queue is what the two threads share.
    while (!done)
    {
        deferred_manager.discard_all(resources);
    }
    update.join();
    // The loop can end with events still queued, because the flag may be set just after its last
    // discard. Joining first means nothing can be added after this final one.
    deferred_manager.discard_all(resources);
    EXPECT_EQ(deferred_manager.queued_count(), 0u);
}

using DeferredAtlas = rom_folder;

TEST_F(DeferredAtlas, AtlasIsReadAtOnceAndItsTextureRequestedAtExecute)
{
    // Only the atlas description is written; the texture it names has no file here, so the checks
    // below rest on the request and not on loaded pixels.
    put_rom("graphics/ui/atlas_icons.xml",
            R"(<atlas name="graphics/ui/icons.txtr" width="64" height="32"><regions>)"
            R"(<region name="a" l="0.5" r="1" b="0" t="0.25"/></regions></atlas>)");
    vx_fair_mutex lock;
    vx_resource_manager resources;
    c_resource_manager_deferred deferred_manager;
    c_resource_handle handle;
    deferred_manager.create_atlas(lock, "graphics/ui/atlas_icons.xml", handle);
    // The atlas is stored inside the handle's object, so this reference stays good until the
    // queued destroy is executed.
    auto& atlas = dynamic_cast<c_resource_object_atlas&>(*handle.object).atlas;
    EXPECT_TRUE(atlas.name.equals_text("graphics/ui/icons.txtr"));
    EXPECT_EQ(atlas.regions.size(), 1u);
    // Name and regions are there before execute_all, but the texture has to come from the resource
    // manager, which a create does not receive.
    EXPECT_EQ(atlas.texture, nullptr);
    deferred_manager.execute_all(resources);
    ASSERT_NE(atlas.texture, nullptr);
    EXPECT_TRUE(atlas.texture->matches(data_location_rom, vx_string("graphics/ui/icons.txtr"),
                                       texture_filter_linear, texture_filter_mipmapped, texture_wrap_repeat));
    deferred_manager.queue_destroy_object(handle);
    deferred_manager.execute_all(resources);
    // Destroying the atlas also gives back the texture it requested.
    EXPECT_EQ(resources.store(e_resource_store::textures).pending.size(), 0u);
}

} // namespace
