#pragma once
// Render objects: what game code holds of a drawable thing. A c_resource_handle names one render
// object; the render object gets its GPU resource when the create event that its deferred manager
// queued runs, and gives the resource back when its destroy event runs.
//
// A handle does not own its object. The object lives until the destroy event that the owner queues
// (c_resource_manager_deferred::queue_destroy_object) runs or is discarded; that event owns it from
// queueing on.

#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/gpu/vx_resource_texture.h"
#include "engine/platform/gpu/vx_texture_atlas.h"

#include <cstdint>
#include <utility>

class c_resource_manager_deferred;
class vx_resource_manager;

class c_resource_object_base
{
public:
    c_resource_object_base() = default;
    virtual ~c_resource_object_base() = default;
    c_resource_object_base(const c_resource_object_base&) = delete;
    c_resource_object_base& operator=(const c_resource_object_base&) = delete;

    // Drops the object's reference to its resource, when it has one, on the store of its kind.
    virtual void release_resource(vx_resource_manager& manager) { (void)manager; }
};

class c_resource_object_texture final : public c_resource_object_base
{
public:
    void release_resource(vx_resource_manager& manager) override;

    vx_resource_texture* resource = nullptr;
};

class c_resource_object_atlas final : public c_resource_object_base
{
public:
    // Releases the atlas's texture.
    void release_resource(vx_resource_manager& manager) override;

    vx_texture_atlas atlas;
};

class c_resource_object_instance_buffer final : public c_resource_object_base
{
public:
    explicit c_resource_object_instance_buffer(std::uint32_t count) : element_count(count) {}

    void release_resource(vx_resource_manager& manager) override;

    vx_resource_buffer_instance* resource = nullptr;
    // Elements the buffer is made with; updates may not hold more bytes than these elements.
    std::uint32_t element_count;
};

class c_resource_object_geometry final : public c_resource_object_base
{
public:
    void release_resource(vx_resource_manager& manager) override;

    vx_resource_geometry* resource = nullptr;
};

class c_resource_object_target final : public c_resource_object_base
{
public:
    void release_resource(vx_resource_manager& manager) override;

    vx_resource_target* resource = nullptr;
};

// Held by value by the owner of a drawable thing; empty while object is null. A handle is never
// copied, so one object never has two owners: move construction leaves the source empty, move
// assignment swaps (an object the target held goes back to the source, never lost).
struct c_resource_handle
{
    c_resource_object_base* object = nullptr;
    // The manager that made the object.
    c_resource_manager_deferred* manager = nullptr;

    c_resource_handle() = default;
    c_resource_handle(const c_resource_handle&) = delete;
    c_resource_handle& operator=(const c_resource_handle&) = delete;
    c_resource_handle(c_resource_handle&& other) noexcept
        : object(std::exchange(other.object, nullptr)), manager(std::exchange(other.manager, nullptr))
    {
    }
    c_resource_handle& operator=(c_resource_handle&& other) noexcept
    {
        std::swap(object, other.object);
        std::swap(manager, other.manager);
        return *this;
    }

    [[nodiscard]] bool empty() const { return object == nullptr; }
    void clear()
    {
        object = nullptr;
        manager = nullptr;
    }
};
