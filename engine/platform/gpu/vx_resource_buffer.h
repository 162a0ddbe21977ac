#pragma once
// GPU buffers: vertex, index (16-bit) and instance (uniform) buffers. Each keeps a CPU copy of its
// data in one 16-byte-aligned block of count x element size bytes, from which the GL buffer is
// created and later updated; the copy stays after every upload.

#include "engine/core/vx_array.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vertex_formats.h"
#include "engine/platform/gpu/vx_resource.h"

#include <cstdint>
#include <span>

class vx_resource_buffer : public vx_resource
{
public:
    // A block of count x element size bytes (none for 0).
    vx_resource_buffer(std::uint32_t count, std::uint32_t element_size);

    [[nodiscard]] std::uint32_t count() const { return m_count; }
    [[nodiscard]] std::uint32_t element_size() const { return m_element_size; }
    [[nodiscard]] std::uint32_t uploaded_count() const { return m_uploaded_count; }
    [[nodiscard]] gl_uint name() const { return m_name; }
    // The CPU copy; after changing it, mark the buffer dirty with its manager.
    [[nodiscard]] std::span<std::uint8_t> bytes() { return {m_data.data(), m_data.size()}; }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {m_data.data(), m_data.size()}; }
    // A new element count: a fresh block of count x element size bytes (old contents are dropped
    // when the count changes). The next update makes a new GL data store.
    void set_count(std::uint32_t count);

protected:
    // Buffer create, update and release on a GL target.
    void create_on(gl_enum target);
    void update_on(gl_enum target);
    void release_name();

private:
    [[nodiscard]] gl_sizeiptr byte_size() const { return static_cast<gl_sizeiptr>(m_data.size()); }

    std::uint32_t m_uploaded_count = 0;
    gl_uint m_name = 0;
    vx_array<std::uint8_t> m_data;
    std::uint32_t m_count = 0;
    std::uint32_t m_element_size = 0;
};

template <gl_enum Target>
class vx_resource_buffer_type : public vx_resource_buffer
{
public:
    static constexpr gl_enum target = Target;

    using vx_resource_buffer::vx_resource_buffer;

    void create_gpu_object(vx_fair_mutex&) override { create_on(Target); }
    void release_gpu_object() override { release_name(); }
    void update_gpu_object(vx_fair_mutex&) override { update_on(Target); }
};

class vx_resource_buffer_vertex : public vx_resource_buffer_type<gl_const::array_buffer>
{
public:
    vx_resource_buffer_vertex(std::uint32_t count, std::uint32_t vertex_size)
        : vx_resource_buffer_type(count, vertex_size)
    {
    }
};

template <vx_vertex_format VF>
class vx_resource_buffer_vertex_type : public vx_resource_buffer_vertex
{
public:
    explicit vx_resource_buffer_vertex_type(std::uint32_t count)
        : vx_resource_buffer_vertex(count, sizeof(VF))
    {
    }

    // The vertices in the CPU copy.
    [[nodiscard]] std::span<VF> vertices() { return {reinterpret_cast<VF*>(bytes().data()), count()}; }
};

class vx_resource_buffer_index : public vx_resource_buffer_type<gl_const::element_array_buffer>
{
public:
    explicit vx_resource_buffer_index(std::uint32_t count) : vx_resource_buffer_type(count, 2) {}

    [[nodiscard]] std::span<std::uint16_t> indices()
    {
        return {reinterpret_cast<std::uint16_t*>(bytes().data()), count()};
    }
};

class vx_resource_buffer_instance : public vx_resource_buffer_type<gl_const::uniform_buffer>
{
public:
    using vx_resource_buffer_type::vx_resource_buffer_type;
};
