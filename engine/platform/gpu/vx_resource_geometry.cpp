/*
 * Holds vertex and index bytes only between handover and upload. Setters swap blocks in and record
 * counts; the update sends each non-empty block to its GL buffer, frees it and zeroes the waiting
 * counts. The uploaded counts live on separately, since they describe what the GL buffers contain.
 */
#include "engine/platform/gpu/vx_resource_geometry.h"

#include <algorithm>
#include <utility>

void vx_resource_geometry::swap_bytes(vx_array<std::uint8_t>& vertices, vx_array<std::uint8_t>& indices)
{
    // Swapping moves whole blocks without copying the bytes, and the caller's array is left with
    // whatever was still waiting here.
    std::swap(m_vertex_bytes, vertices);
    std::swap(m_index_bytes, indices);
}

void vx_resource_geometry::set_vertex_bytes(vx_array<std::uint8_t>& bytes, std::uint32_t vertex_count,
                                            std::uint32_t vertex_size)
{
    std::swap(m_vertex_bytes, bytes);
    m_vertex_count = vertex_count;
    m_vertex_size = vertex_size;
}

void vx_resource_geometry::set_index_bytes(vx_array<std::uint8_t>& bytes, std::uint32_t index_count)
{
    std::swap(m_index_bytes, bytes);
    m_index_count = index_count;
}

void vx_resource_geometry::create_gpu_object(vx_fair_mutex&)
{
    gl().gen_buffers(1, &m_vertex_buffer);
    gl().gen_buffers(1, &m_index_buffer);
}

void vx_resource_geometry::release_gpu_object()
{
    gl().delete_buffers(1, &m_vertex_buffer);
    gl().delete_buffers(1, &m_index_buffer);
    m_vertex_buffer = 0;
    m_index_buffer = 0;
}

void vx_resource_geometry::update_gpu_object(vx_fair_mutex&)
{
    const vx_gl_table& g = gl();
    // An empty block means nothing new is waiting, so this half keeps its last upload. Vertices
    // and indices can therefore be replaced independently.
    if (!m_vertex_bytes.empty())
    {
        // Never more than the block holds, whatever the counts say.
        const std::uint64_t bytes =
            std::min<std::uint64_t>(std::uint64_t{m_vertex_size} * m_vertex_count, m_vertex_bytes.size());
        g.bind_buffer(gl_const::array_buffer, m_vertex_buffer);
        // With 24-byte vertices, 100 uploaded and 100 waiting overwrite the same 2400 bytes, while
        // 120 waiting need a new store of 2880 bytes.
        if (m_vertex_size == m_uploaded_vertex_size && m_vertex_count == m_uploaded_vertex_count)
        {
            g.buffer_sub_data(gl_const::array_buffer, 0, static_cast<gl_sizeiptr>(bytes),
                              m_vertex_bytes.data());
        }
        else
        {
            m_uploaded_vertex_size = m_vertex_size;
            m_uploaded_vertex_count = m_vertex_count;
            g.buffer_data(gl_const::array_buffer, static_cast<gl_sizeiptr>(bytes), m_vertex_bytes.data(),
                          gl_const::static_draw);
            gl_drain_errors();
        }
        g.bind_buffer(gl_const::array_buffer, 0);
        // The waiting size and count go with the block; the uploaded ones stay, for the comparison
        // at the next upload.
        m_vertex_bytes.destroy();
        m_vertex_size = 0;
        m_vertex_count = 0;
    }
    if (!m_index_bytes.empty())
    {
        // Each index takes two bytes: 36 indices upload 72 bytes, or only 64 if the block holds no
        // more than that.
        const std::uint64_t bytes =
            std::min<std::uint64_t>(std::uint64_t{m_index_count} * 2, m_index_bytes.size());
        g.bind_buffer(gl_const::element_array_buffer, m_index_buffer);
        if (m_index_count == m_uploaded_index_count)
        {
            g.buffer_sub_data(gl_const::element_array_buffer, 0, static_cast<gl_sizeiptr>(bytes),
                              m_index_bytes.data());
        }
        else
        {
            m_uploaded_index_count = m_index_count;
            g.buffer_data(gl_const::element_array_buffer, static_cast<gl_sizeiptr>(bytes),
                          m_index_bytes.data(), gl_const::static_draw);
            gl_drain_errors();
        }
        g.bind_buffer(gl_const::element_array_buffer, 0);
        m_index_bytes.destroy();
        m_index_count = 0;
    }
}
