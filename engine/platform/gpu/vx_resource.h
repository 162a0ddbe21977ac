#pragma once
// vx_resource: the base of every GPU object (textures, render targets, buffers, geometries,
// programs). A resource is made on the CPU side at once and gets its GL objects later, when the
// resource manager's frame processing runs on the thread that owns the GL context.
//
// vx_resource_list: an intrusive, owning, doubly linked list of resources. A resource is in at most
// one list at a time; the list deletes its members when it removes them or is destroyed.

#include "engine/core/vx_fair_mutex.h"

#include <cstdint>
#include <memory>

class vx_resource_list;

class vx_resource
{
public:
    // A new resource is held by the code that asked for it (count 1). A resource that no manager
    // holds may start from 0.
    explicit vx_resource(std::int32_t reference_count = 1) : m_reference_count(reference_count) {}
    virtual ~vx_resource() = default;
    vx_resource(const vx_resource&) = delete;
    vx_resource& operator=(const vx_resource&) = delete;

    // Makes the GL objects and uploads the first data. Resources that read files pass the file lock
    // on to the file functions.
    virtual void create_gpu_object(vx_fair_mutex& file_lock) { (void)file_lock; }
    // Deletes the GL objects.
    virtual void release_gpu_object() {}
    // Uploads changed CPU data into the existing GL objects (programs: rebuilds from their files,
    // reading under the file lock).
    virtual void update_gpu_object(vx_fair_mutex& file_lock) { (void)file_lock; }

    [[nodiscard]] std::int32_t reference_count() const { return m_reference_count; }
    void add_reference() { ++m_reference_count; }
    // Drops one reference; true when the count went from 1 to 0.
    bool drop_reference() { return m_reference_count-- == 1; }

    // The list that holds the resource, or null.
    [[nodiscard]] const vx_resource_list* owner_list() const { return m_owner; }

private:
    friend class vx_resource_list;

    std::int32_t m_reference_count;
    vx_resource* m_previous = nullptr;
    vx_resource* m_next = nullptr;
    vx_resource_list* m_owner = nullptr;
};

class vx_resource_list
{
public:
    vx_resource_list() = default;
    ~vx_resource_list() { delete_all(); }
    vx_resource_list(const vx_resource_list&) = delete;
    vx_resource_list& operator=(const vx_resource_list&) = delete;

    [[nodiscard]] vx_resource* head() const { return m_head; }
    [[nodiscard]] vx_resource* tail() const { return m_tail; }
    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] bool contains(const vx_resource* resource) const { return resource->m_owner == this; }

    // Takes a new resource and links it at the tail.
    template <typename T>
    T* adopt(std::unique_ptr<T> resource)
    {
        T* raw = resource.release();
        append(raw);
        return raw;
    }
    // Moves a resource (out of the list that holds it, if any) to the tail of this list.
    void append(vx_resource* resource);
    // Unlinks the resource from this list and deletes it.
    void remove(vx_resource* resource);
    // Deletes every member, head first.
    void delete_all();

    // Calls f(resource) for each member, head first. f must not change the list.
    template <typename F>
    void for_each(F&& f) const
    {
        for (vx_resource* r = m_head; r != nullptr; r = r->m_next)
        {
            f(r);
        }
    }

private:
    void unlink(vx_resource* resource);

    vx_resource* m_head = nullptr;
    vx_resource* m_tail = nullptr;
    std::uint32_t m_count = 0;
};
