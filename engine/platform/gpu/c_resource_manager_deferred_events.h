/*
 * Defines the queued commands that turn work on render objects into resource manager and GL calls.
 * Each event is built with its object and parameters, has its byte array, if any, filled in after
 * construction, and does its work later in execute. Create events must run before updates of the
 * same object, since updates need the resource pointer that creation stores. The destroy event
 * comes last, because it deletes the object that the other events point to without owning.
 */
#pragma once
// The events of c_resource_manager_deferred: one per kind of queued work, each holding the render
// object it works on. Deleting an event frees the bytes it owns; a destroy event also owns its
// object.

#include "engine/core/vx_array.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_object.h"

#include <cstdint>

class vx_resource_manager;

class c_resource_manager_deferred::event
{
public:
    // Needed so that deleting an event through this base also frees the byte array of the derived
    // event.
    virtual ~event() = default;
    event(const event&) = delete;
    event& operator=(const event&) = delete;

    virtual void execute(vx_resource_manager& manager) = 0;

    [[nodiscard]] c_resource_object_base* object() const { return m_object; }

protected:
    explicit event(c_resource_object_base* object) : m_object(object) {}

private:
    // Not owned: the object must outlive each event that works on it, which holds as long as its
    // destroy event runs after them.
    c_resource_object_base* m_object;
};

class c_resource_manager_deferred::event_create_object_texture final : public event
{
public:
    // The parameter shares the member's name; inside the initialiser's parentheses file_name is
    // the parameter, so the string is moved into the member without a second copy.
    event_create_object_texture(c_resource_object_texture* object, vx_string file_name,
                                std::int32_t mag_filter)
        : event(object), file_name(std::move(file_name)), mag_filter(mag_filter)
    {
    }
    void execute(vx_resource_manager& manager) override;

    vx_string file_name;
    std::int32_t mag_filter;
    std::int32_t min_filter = texture_filter_mipmapped;
    std::int32_t wrap = texture_wrap_repeat;
};

class c_resource_manager_deferred::event_create_object_texture_from_data final : public event
{
public:
    event_create_object_texture_from_data(c_resource_object_texture* object, std::uint16_t width,
                                          std::uint16_t height, std::int32_t min_filter)
        : event(object), width(width), height(height), min_filter(min_filter)
    {
    }
    void execute(vx_resource_manager& manager) override;

    std::uint16_t width;
    std::uint16_t height;
    // Holds width times height pixels in pixel_format; at the default of one byte each, 64 by 32
    // needs 2048 bytes.
    vx_array<std::uint8_t> pixels;
    std::int32_t pixel_format = texture_format_r8;
    std::int32_t mag_filter = texture_filter_linear;
    std::int32_t min_filter;
    std::int32_t wrap = texture_wrap_repeat;
};

// Needs no parameters of its own: execute reads the name from the object's atlas and stores the
// texture there.
class c_resource_manager_deferred::event_create_object_atlas final : public event
{
public:
    explicit event_create_object_atlas(c_resource_object_atlas* object) : event(object) {}
    void execute(vx_resource_manager& manager) override;
};

class c_resource_manager_deferred::event_create_object_instance_buffer final : public event
{
public:
    event_create_object_instance_buffer(c_resource_object_instance_buffer* object,
                                        std::uint32_t element_count)
        : event(object), element_count(element_count)
    {
    }
    void execute(vx_resource_manager& manager) override;

    std::uint32_t element_count;
    std::uint32_t element_size = instance_element_size;
};

// The geometry is made without vertices or indices; separate update events bring them.
class c_resource_manager_deferred::event_create_object_geometry final : public event
{
public:
    explicit event_create_object_geometry(c_resource_object_geometry* object) : event(object) {}
    void execute(vx_resource_manager& manager) override;
};

class c_resource_manager_deferred::event_create_object_target final : public event
{
public:
    event_create_object_target(c_resource_object_target* object, std::uint32_t width, std::uint32_t height,
                               std::uint32_t colour_format, std::uint32_t depth_format)
        : event(object), width(width), height(height), colour_format(colour_format),
          depth_format(depth_format)
    {
    }
    void execute(vx_resource_manager& manager) override;

    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t colour_format;
    std::uint32_t depth_format;
};

class c_resource_manager_deferred::event_update_object_geometry_vertex final : public event
{
public:
    event_update_object_geometry_vertex(c_resource_object_geometry* object, std::uint32_t vertex_count,
                                        std::uint32_t vertex_size)
        : event(object), vertex_count(vertex_count), vertex_size(vertex_size)
    {
    }
    // Hands the bytes to the geometry (its previous bytes come back and go with the event) and marks
    // it dirty.
    void execute(vx_resource_manager& manager) override;

    // Holds vertex_count times vertex_size bytes: three 28-byte vertices make 84. After execute it
    // holds the geometry's previous bytes, so the event must not run twice.
    vx_array<std::uint8_t> vertex_bytes;
    std::uint32_t vertex_count;
    std::uint32_t vertex_size;
};

class c_resource_manager_deferred::event_update_object_geometry_index final : public event
{
public:
    event_update_object_geometry_index(c_resource_object_geometry* object, std::uint32_t index_count)
        : event(object), index_count(index_count)
    {
    }
    void execute(vx_resource_manager& manager) override;

    // 16-bit indices.
    vx_array<std::uint8_t> index_bytes;
    // Counts indices, not bytes: 6 indices take 12 bytes in index_bytes.
    std::uint32_t index_count;
};

class c_resource_manager_deferred::event_update_object_instance_buffer_subdata final : public event
{
public:
    explicit event_update_object_instance_buffer_subdata(c_resource_object_instance_buffer* object)
        : event(object)
    {
    }
    // Copies the bytes to the start of the buffer's CPU block (never past its end) and, when the
    // buffer has its GL object, into that.
    void execute(vx_resource_manager& manager) override;

    // An array shorter than the block leaves the block's remaining bytes unchanged.
    vx_array<std::uint8_t> bytes;
};

class c_resource_manager_deferred::event_update_object_texture final : public event
{
public:
    event_update_object_texture(c_resource_object_texture* object, std::int32_t width, std::int32_t height)
        : event(object), width(width), height(height)
    {
    }
    // Replaces the whole image of a texture that has its GL object.
    void execute(vx_resource_manager& manager) override;

    vx_array<std::uint8_t> pixels;
    // This says how GL stores the image, while format and type describe the bytes in pixels; the
    // defaults give one red byte per pixel.
    std::int32_t internal_format = gl_const::red;
    std::int32_t width;
    std::int32_t height;
    std::int32_t border = 0;
    std::int32_t format = gl_const::red;
    std::int32_t type = gl_const::unsigned_byte;
};

class c_resource_manager_deferred::event_update_object_texture_region final : public event
{
public:
    event_update_object_texture_region(c_resource_object_texture* object, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
        : event(object), x(x), y(y), width(width), height(height)
    {
    }
    // Replaces one region of a texture that has its GL object.
    void execute(vx_resource_manager& manager) override;

    // Rows are as wide as the region, not the texture: a 16 by 8 region of one-byte pixels takes
    // 128 bytes.
    vx_array<std::uint8_t> pixels;
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t format = gl_const::red;
    std::int32_t type = gl_const::unsigned_byte;
};

class c_resource_manager_deferred::event_destroy_object final : public event
{
public:
    // Once execute has run the object is gone, and object() must not be used.
    explicit event_destroy_object(c_resource_object_base* object) : event(object), m_owned(object) {}
    // The object gives its reference back, then is deleted.
    void execute(vx_resource_manager& manager) override;

private:
    // Owned from construction, so an event discarded without running still deletes the object;
    // release_resource is not called in that case.
    vx_owned_ptr<c_resource_object_base> m_owned;
};
