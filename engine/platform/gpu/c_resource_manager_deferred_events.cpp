/*
 * Carries out the queued work on render objects: each execute finds the concrete object behind its
 * event, then makes, fills or releases the GPU resource that object points at. Create events store
 * the pointer they get from vx_resource_manager in the object; update events read that pointer and
 * do nothing while it is null. Geometry bytes are only handed over and marked dirty, while texture
 * and instance buffer updates call GL directly through the table from gl().
 */
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"

#include "engine/core/data_file.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <algorithm>
#include <cstring>

namespace
{

// The cast is not checked: it holds because each event that uses it takes the concrete object type
// in its constructor. The pointer must not be null.
template <typename Object>
Object& object_as(c_resource_object_base* object)
{
    return *static_cast<Object*>(object);
}

const vx_string resource_target_name("vx_resource_target");

} // namespace

void c_resource_manager_deferred::event_create_object_texture::execute(vx_resource_manager& manager)
{
    object_as<c_resource_object_texture>(object()).resource =
        manager.get_texture(data_location_rom, file_name, mag_filter, min_filter, wrap);
}

void c_resource_manager_deferred::event_create_object_texture_from_data::execute(vx_resource_manager& manager)
{
    vx_resource_texture* texture =
        manager.get_texture(data_location_rooted_path, vx_string(), mag_filter, min_filter, wrap);
    texture->set_pixels(pixel_format, width, height, {pixels.data(), pixels.size()});
    object_as<c_resource_object_texture>(object()).resource = texture;
}

void c_resource_manager_deferred::event_create_object_atlas::execute(vx_resource_manager& manager)
{
    // The name is read from the object when the event runs, not copied at queueing, so it must
    // stay in place until then.
    vx_texture_atlas& atlas = object_as<c_resource_object_atlas>(object()).atlas;
    atlas.texture = manager.get_texture(data_location_rom, atlas.name, texture_filter_linear,
                                        texture_filter_mipmapped, texture_wrap_repeat);
}

void c_resource_manager_deferred::event_create_object_instance_buffer::execute(vx_resource_manager& manager)
{
    object_as<c_resource_object_instance_buffer>(object()).resource =
        manager.create_instance_buffer(element_count, element_size);
}

void c_resource_manager_deferred::event_create_object_geometry::execute(vx_resource_manager& manager)
{
    object_as<c_resource_object_geometry>(object()).resource = manager.create_geometry();
}

void c_resource_manager_deferred::event_create_object_target::execute(vx_resource_manager& manager)
{
    object_as<c_resource_object_target>(object()).resource =
        manager.create_target(width, height, colour_format, depth_format, resource_target_name);
}

void c_resource_manager_deferred::event_update_object_geometry_vertex::execute(vx_resource_manager& manager)
{
    vx_resource_geometry* geometry = object_as<c_resource_object_geometry>(object()).resource;
    // An object without a resource drops the update; the bytes are then freed with the event.
    if (geometry == nullptr)
    {
        return;
    }
    manager.mark_dirty(e_resource_store::geometries, geometry);
    geometry->set_vertex_bytes(vertex_bytes, vertex_count, vertex_size);
}

void c_resource_manager_deferred::event_update_object_geometry_index::execute(vx_resource_manager& manager)
{
    vx_resource_geometry* geometry = object_as<c_resource_object_geometry>(object()).resource;
    if (geometry == nullptr)
    {
        return;
    }
    manager.mark_dirty(e_resource_store::geometries, geometry);
    geometry->set_index_bytes(index_bytes, index_count);
}

void c_resource_manager_deferred::event_update_object_instance_buffer_subdata::execute(vx_resource_manager&)
{
    vx_resource_buffer_instance* buffer = object_as<c_resource_object_instance_buffer>(object()).resource;
    if (buffer == nullptr)
    {
        return;
    }
    const std::span<std::uint8_t> block = buffer->bytes();
    // Clips to the shorter side: 320 bytes for a 256-byte block copy 256 and drop the last 64.
    const std::size_t n = std::min<std::size_t>(bytes.size(), block.size());
    // memcpy must not be given null pointers even for zero bytes, and an empty block may have one.
    if (n != 0)
    {
        std::memcpy(block.data(), bytes.data(), n);
    }
    // Name 0 means there is no GL object; the bytes then stay in the CPU block only.
    if (buffer->name() != 0)
    {
        const vx_gl_table& g = gl();
        g.bind_buffer(gl_const::uniform_buffer, buffer->name());
        g.buffer_sub_data(gl_const::uniform_buffer, 0, static_cast<gl_sizeiptr>(n), block.data());
        g.bind_buffer(gl_const::uniform_buffer, 0);
    }
}

namespace
{

// Runs one pixel upload on a texture that has its GL object (texture 0 is never written). Rows of
// one-byte pixels are packed, so GL must not read a padded row past the last pixel.
template <typename Upload>
void upload_texture_pixels(vx_resource_texture* texture, Upload&& upload)
{
    if (texture == nullptr || texture->name() == 0)
    {
        return;
    }
    const vx_gl_table& g = gl();
    // With GL's default alignment of 4, a row of five one-byte pixels would step 8 bytes, so row
    // two would be read from byte 8 instead of 5.
    g.pixel_storei(gl_const::unpack_alignment, 1);
    g.bind_texture(gl_const::texture_2d, texture->name());
    upload(g);
    g.bind_texture(gl_const::texture_2d, 0);
    // 4 is GL's default. Pixel store state belongs to the context, so leaving 1 would change how
    // later uploads elsewhere are read.
    g.pixel_storei(gl_const::unpack_alignment, 4);
}

} // namespace

void c_resource_manager_deferred::event_update_object_texture::execute(vx_resource_manager&)
{
    upload_texture_pixels(object_as<c_resource_object_texture>(object()).resource,
                          [&](const vx_gl_table& g)
                          {
                              g.tex_image_2d(gl_const::texture_2d, 0, internal_format, width, height, border,
                                             gl_enum(format), gl_enum(type), pixels.data());
                          });
}

void c_resource_manager_deferred::event_update_object_texture_region::execute(vx_resource_manager&)
{
    upload_texture_pixels(object_as<c_resource_object_texture>(object()).resource,
                          [&](const vx_gl_table& g)
                          {
                              // The region must lie inside the existing level 0, or GL rejects the
                              // call and the image stays as it was.
                              g.tex_sub_image_2d(gl_const::texture_2d, 0, x, y, width, height,
                                                 gl_enum(format), gl_enum(type), pixels.data());
                          });
}

void c_resource_manager_deferred::event_destroy_object::execute(vx_resource_manager& manager)
{
    if (m_owned)
    {
        // The release needs the manager, which the object's destructor does not get, so it comes
        // before the delete.
        m_owned->release_resource(manager);
        m_owned.destroy();
    }
}
