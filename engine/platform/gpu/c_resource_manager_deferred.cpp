/*
 * Gives a handle its CPU-side object at once and records the GPU work as events holding a raw
 * pointer to that object. The create methods share one path: return if the handle is filled, make
 * the object, queue its event, then adopt() it into the handle. Updates check the object's kind,
 * some also the byte count, before swapping the caller's bytes into an event. queue() appends to
 * m_queue and the draining methods empty it through take_queue(), both under m_queue_lock. An
 * object's destroy must stay behind its create and updates, and only the order within one queue
 * ensures that.
 */
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include "engine/core/console_log_format.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <limits>
#include <utility>

namespace
{

// The handle's object as the kind an update works on, or null (empty handle, or another kind:
// logged).
template <typename Object>
Object* object_of(const c_resource_handle& handle, const char* update)
{
    if (handle.object == nullptr)
    {
        return nullptr;
    }
    // The runtime check lets the events store a typed pointer. It runs before a caller's array is
    // touched, so a mismatched handle costs the caller no bytes.
    auto* object = dynamic_cast<Object*>(handle.object);
    if (object == nullptr)
    {
        console_log_format(
            "[WARNING] deferred resources: %s refused, the handle holds another kind of object\n", update);
    }
    return object;
}

// True when the pixels are width x height bytes (logged otherwise).
bool pixels_fit(const char* update, std::int32_t width, std::int32_t height,
                const vx_array<std::uint8_t>& pixels)
{
    // The sign tests must come before the casts: -1 x -1 converted to 64 bits multiplies to 1 and
    // would accept a single byte. The 64-bit product matters too, as 65536 x 65536 wraps to 0 in
    // 32 bits and would match an empty array. A zero side passes with no pixels.
    if (width >= 0 && height >= 0 &&
        std::uint64_t(width) * std::uint64_t(height) == std::uint64_t{pixels.size()})
    {
        return true;
    }
    console_log_format("[WARNING] deferred resources: %s refused, %u pixel bytes given for %d x %d\n", update,
                       pixels.size(), width, height);
    return false;
}

} // namespace

c_resource_manager_deferred::c_resource_manager_deferred() = default;

c_resource_manager_deferred::~c_resource_manager_deferred()
{
    destroy();
}

void c_resource_manager_deferred::queue(vx_owned_ptr<event> queued)
{
    // Events are built by the caller beforehand, so the lock covers just the append. The order of
    // appends is the order of execution.
    std::lock_guard lock(m_queue_lock);
    m_queue.push_back(std::move(queued));
}

c_resource_manager_deferred::event_queue c_resource_manager_deferred::take_queue()
{
    std::lock_guard lock(m_queue_lock);
    // The return value is constructed before the guard unlocks, so no event can be queued halfway
    // through the move.
    return std::move(m_queue);
}

std::uint32_t c_resource_manager_deferred::queued_count() const
{
    std::lock_guard lock(m_queue_lock);
    return m_queue.size();
}

void c_resource_manager_deferred::adopt(c_resource_handle& handle,
                                        std::unique_ptr<c_resource_object_base> object)
{
    // Ownership leaves the unique_ptr for the handle's raw pointer. The handle must be empty here,
    // since an object already in it would be lost; each create method checks that first.
    handle.object = object.release();
    handle.manager = this;
}

void c_resource_manager_deferred::create_texture(vx_string file_name, c_resource_handle& handle,
                                                 std::int32_t mag_filter)
{
    // A filled handle wins over the arguments: calling again with another file name changes
    // nothing until the handle has been through queue_destroy_object.
    if (!handle.empty())
    {
        return;
    }
    auto object = std::make_unique<c_resource_object_texture>();
    // Queued before adopt(), while the unique_ptr still owns the object: if making or queueing the
    // event throws, the object is freed and the handle stays empty.
    queue(vx_make_owned<event_create_object_texture>(object.get(), std::move(file_name), mag_filter));
    adopt(handle, std::move(object));
}

void c_resource_manager_deferred::create_texture_from_data(std::uint16_t width, std::uint16_t height,
                                                           const vx_array<std::uint8_t>& pixels,
                                                           c_resource_handle& handle, std::int32_t min_filter)
{
    if (!handle.empty())
    {
        return;
    }
    auto object = std::make_unique<c_resource_object_texture>();
    auto created =
        vx_make_owned<event_create_object_texture_from_data>(object.get(), width, height, min_filter);
    created->pixels.assign_bytes(pixels);
    queue(std::move(created));
    adopt(handle, std::move(object));
}

void c_resource_manager_deferred::create_atlas(vx_fair_mutex& file_lock, vx_string file_name,
                                               c_resource_handle& handle)
{
    if (!handle.empty())
    {
        return;
    }
    auto object = std::make_unique<c_resource_object_atlas>();
    // Loaded before the event is queued, so whichever thread runs the event finds the atlas
    // already filled in.
    object->atlas.load(file_lock, std::move(file_name));
    queue(vx_make_owned<event_create_object_atlas>(object.get()));
    adopt(handle, std::move(object));
}

void c_resource_manager_deferred::create_instance_buffer(std::int32_t element_count,
                                                         c_resource_handle& handle)
{
    if (!handle.empty())
    {
        return;
    }
    // With 64-byte elements the limit is 4294967295 / 64 = 67108863. One element more would need
    // exactly 2^32 bytes, which wraps to 0 in 32 bits.
    constexpr std::uint32_t largest = std::numeric_limits<std::uint32_t>::max() / instance_element_size;
    std::uint32_t count = 0;
    if (element_count < 0 || std::uint32_t(element_count) > largest)
    {
        console_log_format("[WARNING] deferred resources: instance buffer of %d elements made empty\n",
                           element_count);
    }
    else
    {
        count = std::uint32_t(element_count);
    }
    // Object and event get the same corrected count, so the size check in update_instance_buffer
    // agrees with the buffer that was asked for.
    auto object = std::make_unique<c_resource_object_instance_buffer>(count);
    queue(vx_make_owned<event_create_object_instance_buffer>(object.get(), count));
    adopt(handle, std::move(object));
}

void c_resource_manager_deferred::create_geometry(c_resource_handle& handle)
{
    if (!handle.empty())
    {
        return;
    }
    auto object = std::make_unique<c_resource_object_geometry>();
    queue(vx_make_owned<event_create_object_geometry>(object.get()));
    adopt(handle, std::move(object));
}

void c_resource_manager_deferred::create_target(std::int32_t width, std::int32_t height,
                                                std::int32_t colour_format, std::int32_t depth_format,
                                                c_resource_handle& handle)
{
    if (!handle.empty())
    {
        return;
    }
    auto object = std::make_unique<c_resource_object_target>();
    // Clamped before the cast, because a side of -5 would otherwise turn into 4294967291.
    queue(vx_make_owned<event_create_object_target>(
        object.get(), std::uint32_t(std::max(width, 0)), std::uint32_t(std::max(height, 0)),
        std::uint32_t(colour_format), std::uint32_t(depth_format)));
    adopt(handle, std::move(object));
}

void c_resource_manager_deferred::queue_update_geometry_bytes(
    c_resource_handle& handle, vx_array<std::uint8_t>& vertex_bytes, std::uint32_t vertex_count,
    std::uint32_t vertex_size, vx_array<std::uint8_t>* index_bytes, std::uint32_t index_count)
{
    auto* geometry = object_of<c_resource_object_geometry>(handle, "geometry update");
    if (geometry == nullptr)
    {
        return;
    }
    auto vertices = vx_make_owned<event_update_object_geometry_vertex>(geometry, vertex_count, vertex_size);
    std::swap(vertices->vertex_bytes, vertex_bytes);
    queue(std::move(vertices));
    // Null means a vertex-only update. An empty index array is different: it still queues an index
    // event, with the given count.
    if (index_bytes != nullptr)
    {
        auto indices = vx_make_owned<event_update_object_geometry_index>(geometry, index_count);
        std::swap(indices->index_bytes, *index_bytes);
        queue(std::move(indices));
    }
}

void c_resource_manager_deferred::queue_update_geometry_indices(c_resource_handle& handle,
                                                                vx_array<std::uint8_t>& index_bytes,
                                                                std::uint32_t index_count)
{
    auto* geometry = object_of<c_resource_object_geometry>(handle, "geometry index update");
    if (geometry == nullptr)
    {
        return;
    }
    auto indices = vx_make_owned<event_update_object_geometry_index>(geometry, index_count);
    std::swap(indices->index_bytes, index_bytes);
    queue(std::move(indices));
}

void c_resource_manager_deferred::update_instance_buffer(c_resource_handle& handle,
                                                         vx_array<std::uint8_t>& bytes)
{
    auto* buffer = object_of<c_resource_object_instance_buffer>(handle, "instance buffer update");
    if (buffer == nullptr)
    {
        return;
    }
    // A buffer of 10 elements takes up to 640 bytes; 641 are refused, while a shorter array passes
    // and is queued as it is.
    if (std::uint64_t{bytes.size()} > std::uint64_t{buffer->element_count} * instance_element_size)
    {
        console_log_format(
            "[WARNING] deferred resources: instance buffer update refused, %u bytes for %u elements\n",
            bytes.size(), buffer->element_count);
        return;
    }
    auto update = vx_make_owned<event_update_object_instance_buffer_subdata>(buffer);
    std::swap(update->bytes, bytes);
    queue(std::move(update));
}

void c_resource_manager_deferred::update_texture_r8(c_resource_handle& handle, std::int32_t width,
                                                    std::int32_t height, vx_array<std::uint8_t>& pixels)
{
    auto* texture = object_of<c_resource_object_texture>(handle, "texture update");
    // The kind is tested first, so a refused handle does not also log a pixel mismatch.
    if (texture == nullptr || !pixels_fit("texture update", width, height, pixels))
    {
        return;
    }
    auto update = vx_make_owned<event_update_object_texture>(texture, width, height);
    std::swap(update->pixels, pixels);
    queue(std::move(update));
}

void c_resource_manager_deferred::update_texture_region_r8(c_resource_handle& handle, std::int32_t x,
                                                           std::int32_t y, std::int32_t width,
                                                           std::int32_t height,
                                                           vx_array<std::uint8_t>& pixels)
{
    auto* texture = object_of<c_resource_object_texture>(handle, "texture region update");
    if (texture == nullptr || !pixels_fit("texture region update", width, height, pixels))
    {
        return;
    }
    auto update = vx_make_owned<event_update_object_texture_region>(texture, x, y, width, height);
    std::swap(update->pixels, pixels);
    queue(std::move(update));
}

void c_resource_manager_deferred::queue_destroy_object(c_resource_handle& handle)
{
    if (handle.empty())
    {
        return;
    }
    // Goes in behind the events already queued here for this object, so their raw pointers stay
    // valid until they have run. The event reads handle.object, hence clear() comes after it.
    queue(vx_make_owned<event_destroy_object>(handle.object));
    handle.clear();
}

void c_resource_manager_deferred::execute_all(vx_resource_manager& manager)
{
    // Events queued while these run land in the emptied member queue and wait for the next drain;
    // the lock is free by then, so execute() may queue without deadlock.
    event_queue taken = take_queue();
    for (vx_owned_ptr<event>& queued : taken)
    {
        queued->execute(manager);
    }
    taken.delete_all();
}

void c_resource_manager_deferred::discard_all(vx_resource_manager& manager)
{
    event_queue taken = take_queue();
    for (vx_owned_ptr<event>& queued : taken)
    {
        // With create A, update A, destroy A, create B queued, only A's destroy runs. B's handle
        // still holds its object, now without a pending create.
        if (dynamic_cast<event_destroy_object*>(queued.get()) != nullptr)
        {
            queued->execute(manager);
        }
    }
    taken.delete_all();
}

void c_resource_manager_deferred::move_events_to(c_resource_manager_deferred& other)
{
    // Moving to itself would put the taken events behind any that another thread queued in the
    // meantime.
    if (&other == this)
    {
        return;
    }
    event_queue taken = take_queue();
    // take_queue() has already released this manager's lock, so the two locks are never held
    // together and two managers moving into each other cannot deadlock. Holding the other lock
    // through the loop keeps the moved events in one unbroken run.
    std::lock_guard lock(other.m_queue_lock);
    while (!taken.empty())
    {
        other.m_queue.push_back(taken.pop_front());
    }
}

void c_resource_manager_deferred::destroy()
{
    // There is no resource manager to execute against here, so an owner that wants its queued
    // destroys carried out calls execute_all or discard_all first. The destructor ends up here as
    // well.
    m_meshes.release_all();
    event_queue taken = take_queue();
    taken.delete_all();
}
