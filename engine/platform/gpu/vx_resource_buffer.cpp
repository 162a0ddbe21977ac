/*
 * Keeps element data in a CPU block and carries it into a GL buffer: creation generates the name
 * and the first data store, later updates refresh it, and release deletes the name. The element
 * count of the last upload is shared by creation and update, and decides how an update is done.
 */
#include "engine/platform/gpu/vx_resource_buffer.h"

#include <algorithm>

vx_resource_buffer::vx_resource_buffer(std::uint32_t count, std::uint32_t element_size)
    : m_count(count), m_element_size(element_size)
{
    set_count(count);
}

void vx_resource_buffer::set_count(std::uint32_t count)
{
    const std::uint32_t bytes = count * m_element_size;
    m_count = count;
    if (bytes != m_data.size())
    {
        m_data.set_count(bytes);
        // Zeroed, so nothing stale reaches the GPU.
        std::fill(m_data.begin(), m_data.end(), std::uint8_t{0});
    }
}

void vx_resource_buffer::create_on(gl_enum target)
{
    const vx_gl_table& g = gl();
    g.gen_buffers(1, &m_name);
    g.bind_buffer(target, m_name);
    g.buffer_data(target, byte_size(), m_data.data(), gl_const::static_draw);
    gl_drain_errors();
    g.bind_buffer(target, 0);
    m_uploaded_count = m_count;
}

void vx_resource_buffer::update_on(gl_enum target)
{
    const vx_gl_table& g = gl();
    g.bind_buffer(target, m_name);
    // An unchanged count means the existing store already has the right size, so its contents are
    // overwritten in place.
    if (m_count == m_uploaded_count)
    {
        g.buffer_sub_data(target, 0, byte_size(), m_data.data());
    }
    else
    {
        m_uploaded_count = m_count;
        g.buffer_data(target, byte_size(), m_data.data(), gl_const::static_draw);
        gl_drain_errors();
    }
    g.bind_buffer(target, 0);
}

void vx_resource_buffer::release_name()
{
    gl().delete_buffers(1, &m_name);
    m_name = 0;
}
