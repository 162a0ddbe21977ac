#pragma once
// vx_resource_manager: the store of every GPU resource. Code that needs a resource asks the manager
// and gets a counted reference at once; the GL objects are made, updated and deleted later, when the
// renderer runs the frame processing (load_pending, then release_all) on the GL thread. Texture
// deletion is spread over frames, one per frame.
//
// Making, releasing and marking resources never calls GL: on the dedicated server, where the frame
// processing never runs, resources are only registered.
//
// Not synchronised: everything runs on the thread that owns the GL context.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/vx_resource.h"
#include "engine/platform/gpu/vx_resource_buffer.h"
#include "engine/platform/gpu/vx_resource_geometry.h"
#include "engine/platform/gpu/vx_resource_program.h"
#include "engine/platform/gpu/vx_resource_target.h"
#include "engine/platform/gpu/vx_resource_texture.h"

#include <cstdint>
#include <memory>

// The resources of one kind.
struct vx_resource_store
{
    // Made, not yet created on the GPU; newest last.
    vx_resource_list pending;
    // GL objects exist.
    vx_resource_list live;
    // Last reference dropped; GL objects still exist.
    vx_resource_list destroy_later;
    // Live resources whose CPU data changed, ascending by address, no duplicates.
    vx_ring_array<vx_resource*> dirty;

    vx_resource_store() = default;
    // Deletes the destroy-later resources first, then the live, then the pending ones, without
    // releasing their GL objects.
    ~vx_resource_store();
    vx_resource_store(const vx_resource_store&) = delete;
    vx_resource_store& operator=(const vx_resource_store&) = delete;

    // Position of the resource in the dirty set, or -1.
    [[nodiscard]] std::int64_t find_dirty(const vx_resource* resource) const;
};

enum class e_resource_store
{
    textures,
    targets,
    buffers,
    geometries,
    programs,
};

class vx_resource_manager
{
public:
    vx_resource_manager() = default;
    vx_resource_manager(const vx_resource_manager&) = delete;
    vx_resource_manager& operator=(const vx_resource_manager&) = delete;

    // The texture of this key (location kind, path, filters, wrap), shared: a pending or live texture
    // with the same key gets one more reference; otherwise a new one is made. Textures with an empty
    // path (pixels handed over in memory) are never shared.
    vx_resource_texture* get_texture(std::uint8_t kind, const vx_string& path, std::int32_t mag_filter,
                                     std::int32_t min_filter, std::int32_t wrap);
    vx_resource_target* create_target(std::uint32_t width, std::uint32_t height, std::uint32_t colour_format,
                                      std::uint32_t depth_format, vx_string name);
    vx_resource_target_mipmapped* create_target_mipmapped(std::uint32_t width, std::uint32_t height,
                                                          vx_string name);
    vx_resource_target_multiple* create_target_multiple(std::uint32_t width, std::uint32_t height,
                                                        vx_string name);
    // A new program every call.
    vx_resource_program* create_program(std::uint8_t kind, vx_string base_path);
    vx_resource_buffer_index* create_index_buffer(std::uint32_t count);
    // Four vx_vf_pos_uv vertices for the caller to fill.
    vx_resource_buffer_vertex_type<vx_vf_pos_uv>* create_quad_vertex_buffer();
    template <vx_vertex_format VF>
    vx_resource_buffer_vertex_type<VF>* create_vertex_buffer(std::uint32_t count)
    {
        return m_buffers.pending.adopt(std::make_unique<vx_resource_buffer_vertex_type<VF>>(count));
    }
    vx_resource_buffer_vertex_type<vx_vf_pos_uv_clr>* create_vertex_buffer_pos_uv_clr(std::uint32_t count)
    {
        return create_vertex_buffer<vx_vf_pos_uv_clr>(count);
    }
    vx_resource_buffer_vertex_type<vx_vf_pos_clr>* create_vertex_buffer_pos_clr(std::uint32_t count)
    {
        return create_vertex_buffer<vx_vf_pos_clr>(count);
    }
    vx_resource_buffer_instance* create_instance_buffer(std::uint32_t count, std::uint32_t element_size);
    // An empty geometry (no bytes, all counts 0).
    vx_resource_geometry* create_geometry();

    // Drops one reference. At the last one the resource leaves the store's dirty set; a live resource
    // moves to the destroy-later list, a pending one is deleted at once. Name the store of the
    // resource's kind: in another store the resource is not found and stays where it is.
    void release(e_resource_store store, vx_resource* resource);
    // After changing a live buffer's, geometry's or program's CPU side: upload it at the next
    // release_all. A resource already marked stays marked once.
    void mark_dirty(e_resource_store store, vx_resource* resource);

    // Frame processing, in this order once per frame on the GL thread.
    void load_pending(vx_fair_mutex& file_lock);
    void release_all(vx_fair_mutex& file_lock);
    // Releases and deletes the head of the first non-empty destroy-later list (targets, textures,
    // buffers, geometries, programs); false when all are empty.
    bool release_one();
    // Before the GL context goes: deletes every destroy-later resource and releases the GL objects of
    // the live ones, which move back to pending (a new context would make them again). Every store
    // is emptied of GL objects; nothing else changes.
    void release_gpu_objects();

    [[nodiscard]] vx_resource_store& store(e_resource_store kind);

private:
    static void release_destroy_later(vx_resource_store& store);
    static void create_pending(vx_resource_store& store, vx_fair_mutex& file_lock);
    static void update_dirty(vx_resource_store& store, vx_fair_mutex& file_lock);

    vx_resource_store m_textures;
    vx_resource_store m_targets;
    vx_resource_store m_buffers;
    vx_resource_store m_geometries;
    vx_resource_store m_programs;
};
