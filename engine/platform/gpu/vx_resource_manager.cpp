/*
 * Moves resources through the lists of their store: factories put them in pending, creation moves
 * them to live, and the last release moves live ones to destroy-later, where the GL object is
 * deleted before the resource. Beside these owning lists, the dirty set only points at resources
 * that need an update, so a resource must leave it before being deleted. Frame processing drains
 * the lists store by store, with textures treated apart so that their deletion is spread out.
 */
#include "engine/platform/gpu/vx_resource_manager.h"

#include <utility>

vx_resource_store::~vx_resource_store()
{
    // The dirty set does not own its resources; the three lists delete them.
    dirty.free_storage();
    destroy_later.delete_all();
    live.delete_all();
    pending.delete_all();
}

// Binary search over the ascending addresses. With 0x10, 0x20, 0x30 and 0x40 stored, key 0x20
// first meets 0x30 at position 2, lowers hi to 2, then matches at position 1. Key 0x25 takes the
// same first step, then raises lo to 2, which ends the loop with -1. The signed 64-bit result
// leaves room for -1 beside every 32-bit position.
std::int64_t vx_resource_store::find_dirty(const vx_resource* resource) const
{
    // Compared as integers, because ordering unrelated pointers with the built-in less-than is
    // unspecified.
    const auto key = reinterpret_cast<std::uintptr_t>(resource);
    std::uint32_t lo = 0;
    std::uint32_t hi = dirty.size();
    while (lo < hi)
    {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const auto at = reinterpret_cast<std::uintptr_t>(dirty.at(mid));
        if (at == key)
        {
            return mid;
        }
        if (at < key)
        {
            lo = mid + 1;
        }
        else
        {
            hi = mid;
        }
    }
    return -1;
}

vx_resource_store& vx_resource_manager::store(e_resource_store kind)
{
    switch (kind)
    {
    case e_resource_store::textures:
        return m_textures;
    case e_resource_store::targets:
        return m_targets;
    case e_resource_store::buffers:
        return m_buffers;
    case e_resource_store::geometries:
        return m_geometries;
    // Leaves the switch for the return below it, so the function ends in a return on every path.
    case e_resource_store::programs:
        break;
    }
    return m_programs;
}

vx_resource_texture* vx_resource_manager::get_texture(std::uint8_t kind, const vx_string& path,
                                                      std::int32_t mag_filter, std::int32_t min_filter,
                                                      std::int32_t wrap)
{
    vx_resource_texture* found = nullptr;
    const auto look = [&](vx_resource* resource)
    {
        auto* texture = static_cast<vx_resource_texture*>(resource);
        // The first match wins, and pending is searched before live. Textures in destroy-later are
        // not searched, so asking again for one whose last reference is gone makes a new texture.
        if (found == nullptr && texture->matches(kind, path, mag_filter, min_filter, wrap))
        {
            found = texture;
        }
    };
    m_textures.pending.for_each(look);
    m_textures.live.for_each(look);
    if (found != nullptr)
    {
        found->add_reference();
        return found;
    }
    return m_textures.pending.adopt(
        std::make_unique<vx_resource_texture>(kind, path, mag_filter, min_filter, wrap));
}

vx_resource_target* vx_resource_manager::create_target(std::uint32_t width, std::uint32_t height,
                                                       std::uint32_t colour_format,
                                                       std::uint32_t depth_format, vx_string name)
{
    return m_targets.pending.adopt(
        std::make_unique<vx_resource_target>(width, height, colour_format, depth_format, std::move(name)));
}

vx_resource_target_mipmapped*
vx_resource_manager::create_target_mipmapped(std::uint32_t width, std::uint32_t height, vx_string name)
{
    return m_targets.pending.adopt(
        std::make_unique<vx_resource_target_mipmapped>(width, height, std::move(name)));
}

vx_resource_target_multiple* vx_resource_manager::create_target_multiple(std::uint32_t width,
                                                                         std::uint32_t height, vx_string name)
{
    return m_targets.pending.adopt(
        std::make_unique<vx_resource_target_multiple>(width, height, std::move(name)));
}

vx_resource_program* vx_resource_manager::create_program(std::uint8_t kind, vx_string base_path)
{
    return m_programs.pending.adopt(std::make_unique<vx_resource_program>(kind, std::move(base_path)));
}

vx_resource_buffer_index* vx_resource_manager::create_index_buffer(std::uint32_t count)
{
    return m_buffers.pending.adopt(std::make_unique<vx_resource_buffer_index>(count));
}

vx_resource_buffer_vertex_type<vx_vf_pos_uv>* vx_resource_manager::create_quad_vertex_buffer()
{
    return create_vertex_buffer<vx_vf_pos_uv>(4);
}

vx_resource_buffer_instance* vx_resource_manager::create_instance_buffer(std::uint32_t count,
                                                                         std::uint32_t element_size)
{
    return m_buffers.pending.adopt(std::make_unique<vx_resource_buffer_instance>(count, element_size));
}

vx_resource_geometry* vx_resource_manager::create_geometry()
{
    return m_geometries.pending.adopt(std::make_unique<vx_resource_geometry>());
}

void vx_resource_manager::release(e_resource_store kind, vx_resource* resource)
{
    // Null is accepted and ignored. While other references remain, neither the lists nor the dirty
    // mark change.
    if (resource == nullptr || !resource->drop_reference())
    {
        return;
    }
    vx_resource_store& s = store(kind);
    const std::int64_t at = s.find_dirty(resource);
    // The mark must go before the resource does: update_dirty calls through these pointers without
    // checking that the resource still exists.
    if (at >= 0)
    {
        s.dirty.erase_at(static_cast<std::uint32_t>(at));
    }
    if (s.live.contains(resource))
    {
        s.destroy_later.append(resource);
    }
    else if (s.pending.contains(resource))
    {
        // A pending resource has no GL object, either because it was never created or because
        // release_gpu_objects took it away, so it needs no GL call and no wait in destroy-later.
        s.pending.remove(resource);
    }
}

void vx_resource_manager::mark_dirty(e_resource_store kind, vx_resource* resource)
{
    store(kind).dirty.insert_sorted(resource);
}

void vx_resource_manager::create_pending(vx_resource_store& store, vx_fair_mutex& file_lock)
{
    while (!store.pending.empty())
    {
        vx_resource* resource = store.pending.head();
        resource->create_gpu_object(file_lock);
        // Appending to live takes the resource out of pending, which is what ends the loop. The
        // move happens whatever creation achieved: a program that fails to compile becomes live
        // too, and stays unusable until an update succeeds.
        store.live.append(resource);
    }
}

void vx_resource_manager::release_destroy_later(vx_resource_store& store)
{
    while (!store.destroy_later.empty())
    {
        vx_resource* resource = store.destroy_later.head();
        resource->release_gpu_object();
        store.destroy_later.remove(resource);
    }
}

void vx_resource_manager::update_dirty(vx_resource_store& store, vx_fair_mutex& file_lock)
{
    // Taken first: an update never marks or releases, but the set must not change under the loop.
    vx_ring_array<vx_resource*> dirty(std::move(store.dirty));
    for (vx_resource* resource : dirty)
    {
        resource->update_gpu_object(file_lock);
    }
}

void vx_resource_manager::load_pending(vx_fair_mutex& file_lock)
{
    for (vx_resource_store* s : {&m_targets, &m_textures, &m_buffers, &m_geometries, &m_programs})
    {
        create_pending(*s, file_lock);
    }
}

void vx_resource_manager::release_all(vx_fair_mutex& file_lock)
{
    // Textures are missing here on purpose of the pacing: their pending list is drained by
    // load_pending and their destroy-later list by release_one. Creation comes before the updates
    // below, so a marked resource that was still pending has its GL objects by then.
    for (vx_resource_store* s : {&m_targets, &m_buffers, &m_geometries, &m_programs})
    {
        release_destroy_later(*s);
        create_pending(*s, file_lock);
    }
    for (vx_resource_store* s : {&m_programs, &m_buffers, &m_geometries})
    {
        update_dirty(*s, file_lock);
    }
    // The loop above has emptied the other four destroy-later lists, so this call can only find a
    // texture. Three textures released together therefore take three frames to go.
    release_one();
}

bool vx_resource_manager::release_one()
{
    for (vx_resource_store* s : {&m_targets, &m_textures, &m_buffers, &m_geometries, &m_programs})
    {
        if (!s->destroy_later.empty())
        {
            vx_resource* resource = s->destroy_later.head();
            resource->release_gpu_object();
            s->destroy_later.remove(resource);
            return true;
        }
    }
    return false;
}

void vx_resource_manager::release_gpu_objects()
{
    for (vx_resource_store* s : {&m_targets, &m_textures, &m_buffers, &m_geometries, &m_programs})
    {
        release_destroy_later(*s);
        while (!s->live.empty())
        {
            vx_resource* resource = s->live.head();
            resource->release_gpu_object();
            // Appending moves the resource out of live, so the loop ends once each live resource
            // has given up its GL objects and waits in pending.
            s->pending.append(resource);
        }
        s->dirty.destroy();
    }
}
