#pragma once
// c_resource_manager_deferred: queued creation, update and destruction of render objects.
//
// Game code that owns something drawable holds c_resource_handles and asks a deferred manager to
// create, update or destroy the render object behind each. The manager does the CPU-side
// bookkeeping at once (the handle holds its object from the first call) and queues the GPU-side
// work as events. Its owner later runs the events, oldest first, against the resource manager
// (execute_all) or drops them (discard_all), which still carries out the destroys so that no render
// object or pending resource outlives its owner's interest.
//
// Threads: the queue has its own lock. Queueing may go on on one thread while another executes,
// discards or moves the queue: those take the whole queue out under the lock and run the events
// outside it. Handles and the mesh cache are not locked; each belongs to one thread at a time.
//
// Byte arrays handed to an update are taken over (swapped with the event's empty array), so the
// caller's array comes back empty; a refused or ignored update leaves the caller its bytes.

#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_shared_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vx_geometry_data.h"

#include <cstdint>
#include <memory>
#include <mutex>

class vx_resource_manager;

// Vertex sizes that queue_update_geometry (vertices and indices) and queue_update_geometry_vertices
// (vertices only) accept.
template <std::uint32_t V>
concept vx_geometry_update_size =
    V == 12 || V == 16 || V == 24 || V == 28 || V == 36 || V == 40 || V == 44 || V == 52;
template <std::uint32_t V>
concept vx_geometry_vertex_update_size = V == 28 || V == 32 || V == 36 || V == 40;

class c_resource_manager_deferred
{
public:
    class event;
    class event_create_object_texture;
    class event_create_object_texture_from_data;
    class event_create_object_atlas;
    class event_create_object_instance_buffer;
    class event_create_object_geometry;
    class event_create_object_target;
    class event_update_object_geometry_vertex;
    class event_update_object_geometry_index;
    class event_update_object_instance_buffer_subdata;
    class event_update_object_texture;
    class event_update_object_texture_region;
    class event_destroy_object;

    // Bytes of one instance-buffer element.
    static constexpr std::uint32_t instance_element_size = 64;

    c_resource_manager_deferred();
    // destroy().
    ~c_resource_manager_deferred();
    c_resource_manager_deferred(const c_resource_manager_deferred&) = delete;
    c_resource_manager_deferred& operator=(const c_resource_manager_deferred&) = delete;

    // ---- creation: nothing when the handle already holds an object; otherwise the handle gets a
    // new render object of the kind, without resource, and one create event is queued.
    // Every caller passes mag filter 1; the min filter is 2 and the wrap 0.
    void create_texture(vx_string file_name, c_resource_handle& handle, std::int32_t mag_filter);
    // One byte per pixel; the bytes are copied, the caller keeps its array.
    void create_texture_from_data(std::uint16_t width, std::uint16_t height,
                                  const vx_array<std::uint8_t>& pixels, c_resource_handle& handle,
                                  std::int32_t min_filter);
    // Reads the atlas file now, on the calling thread; only its texture is deferred.
    void create_atlas(vx_fair_mutex& file_lock, vx_string file_name, c_resource_handle& handle);
    // A negative count, or one whose bytes do not fit 32 bits, is made as 0 elements (logged).
    void create_instance_buffer(std::int32_t element_count, c_resource_handle& handle);
    void create_geometry(c_resource_handle& handle);
    // Formats are e_render_target_format values; negative sides count as 0.
    void create_target(std::int32_t width, std::int32_t height, std::int32_t colour_format,
                       std::int32_t depth_format, c_resource_handle& handle);

    // ---- updates: nothing on an empty handle (the caller keeps its bytes).
    // The vertex event, then the index event; the data keeps its counts and comes back with empty
    // arrays.
    template <std::uint32_t V>
    requires vx_geometry_update_size<V>
    void queue_update_geometry(c_resource_handle& handle, vx_geometry_data<V>& data)
    {
        queue_update_geometry_bytes(handle, data.vertex_bytes, data.vertex_count, V, &data.index_bytes,
                                    data.index_count);
    }
    // The vertex event only; the indices stay with the caller.
    template <std::uint32_t V>
    requires vx_geometry_vertex_update_size<V>
    void queue_update_geometry_vertices(c_resource_handle& handle, vx_geometry_data<V>& data)
    {
        queue_update_geometry_bytes(handle, data.vertex_bytes, data.vertex_count, V, nullptr, 0);
    }
    // The vertex event only, for vertices of any size of the list above, taking the bytes over.
    void queue_update_geometry_vertex_bytes(c_resource_handle& handle, vx_array<std::uint8_t>& vertex_bytes,
                                            std::uint32_t vertex_count, std::uint32_t vertex_size)
    {
        queue_update_geometry_bytes(handle, vertex_bytes, vertex_count, vertex_size, nullptr, 0);
    }
    // The index event only (16-bit indices), taking the bytes over.
    void queue_update_geometry_indices(c_resource_handle& handle, vx_array<std::uint8_t>& index_bytes,
                                       std::uint32_t index_count);
    // Bytes for the start of the buffer. More bytes than the buffer's elements hold are refused
    // (logged); the caller keeps them.
    void update_instance_buffer(c_resource_handle& handle, vx_array<std::uint8_t>& bytes);
    // The whole image, one byte per pixel. Pixels that are not width x height bytes are refused
    // (logged); the caller keeps them.
    void update_texture_r8(c_resource_handle& handle, std::int32_t width, std::int32_t height,
                           vx_array<std::uint8_t>& pixels);
    // One region, one byte per pixel, with the same check.
    void update_texture_region_r8(c_resource_handle& handle, std::int32_t x, std::int32_t y,
                                  std::int32_t width, std::int32_t height, vx_array<std::uint8_t>& pixels);

    // ---- destruction and draining
    // Queues the destroy of the handle's object and empties the handle (its owner may reuse it at
    // once); nothing for an empty handle.
    void queue_destroy_object(c_resource_handle& handle);
    // Runs every queued event, oldest first, then deletes them.
    void execute_all(vx_resource_manager& manager);
    // Runs the destroy events, oldest first, and deletes every other event unexecuted with its
    // bytes: destroyed objects give their references back and are deleted.
    void discard_all(vx_resource_manager& manager);
    // Moves the queued events, oldest first, to the back of the other manager's queue.
    void move_events_to(c_resource_manager_deferred& other);
    // Releases the mesh cache's references (queues nothing) and deletes every queued event
    // unexecuted. Objects of queued destroys are deleted without giving back their resources,
    // which stay with the resource manager until its own teardown.
    void destroy();

    // ---- mesh cache (".mesh" files below "rom/")
    // Nothing when the handle already holds a record. Otherwise the cached record of that name is
    // shared into the handle, or a new one is made, loaded and cached; a file that cannot be read
    // stays cached, not loaded, and is not read again.
    void get_mesh(vx_fair_mutex& file_lock, vx_string file_name, vx_shared_ptr<c_resource_mesh>& handle);
    // Empties the handle when its record is cached; when the cache is then the only holder, the
    // destroy of each part's geometry is queued and the record leaves the cache. Nothing for an
    // empty handle or a record that is not cached.
    void release_mesh(vx_shared_ptr<c_resource_mesh>& handle);
    // Reads the file into the record: one geometry per sub-mesh, made through this queue.
    void load_mesh(vx_fair_mutex& file_lock, vx_string file_name, c_resource_mesh& mesh);

    // Events waiting.
    [[nodiscard]] std::uint32_t queued_count() const;
    // Calls f(const event&) for each queued event, oldest first, under the queue's lock. f must not
    // call the manager.
    template <typename F>
    void for_each_queued(F&& f) const
    {
        std::lock_guard lock(m_queue_lock);
        for (const vx_owned_ptr<event>& queued : m_queue)
        {
            f(*queued);
        }
    }
    [[nodiscard]] const vx_ring_array<vx_shared_ptr<c_resource_mesh>>& mesh_cache() const { return m_meshes; }

private:
    using event_queue = vx_ring_array<vx_owned_ptr<event>>;

    void queue(vx_owned_ptr<event> queued);
    [[nodiscard]] event_queue take_queue();
    // Gives the new object to the handle, made by this manager.
    void adopt(c_resource_handle& handle, std::unique_ptr<c_resource_object_base> object);
    void queue_update_geometry_bytes(c_resource_handle& handle, vx_array<std::uint8_t>& vertex_bytes,
                                     std::uint32_t vertex_count, std::uint32_t vertex_size,
                                     vx_array<std::uint8_t>* index_bytes, std::uint32_t index_count);

    mutable std::mutex m_queue_lock;
    event_queue m_queue;
    vx_ring_array<vx_shared_ptr<c_resource_mesh>> m_meshes;
};
