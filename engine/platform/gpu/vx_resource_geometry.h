#pragma once
// vx_resource_geometry: an index buffer and a vertex buffer fed from CPU bytes that the geometry
// holds until the next upload, then frees. Owners hand it a vx_geometry_data (set_data) and mark
// it dirty with the manager; drawing uses the uploaded index count with 16-bit indices.

#include "engine/core/vx_array.h"
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource.h"

#include <cstdint>

class vx_resource_geometry : public vx_resource
{
public:
    vx_resource_geometry() = default;

    // Generates both buffer names; nothing is uploaded.
    void create_gpu_object(vx_fair_mutex& file_lock) override;
    void release_gpu_object() override;
    // Uploads the waiting bytes (vertex data, then index data) and frees them.
    void update_gpu_object(vx_fair_mutex& file_lock) override;

    // Takes the data's two blocks (the data gets the previous ones) and their counts.
    template <std::uint32_t V>
    void set_data(vx_geometry_data<V>& data)
    {
        swap_bytes(data.vertex_bytes, data.index_bytes);
        m_vertex_size = V;
        m_vertex_count = data.vertex_count;
        m_index_count = data.index_count;
    }

    // Vertex or index bytes alone: the caller's block is swapped with the waiting one (the caller gets
    // the previous bytes back), and the counts are set.
    void set_vertex_bytes(vx_array<std::uint8_t>& bytes, std::uint32_t vertex_count,
                          std::uint32_t vertex_size);
    void set_index_bytes(vx_array<std::uint8_t>& bytes, std::uint32_t index_count);

    [[nodiscard]] std::uint32_t vertex_size() const { return m_vertex_size; }
    [[nodiscard]] std::uint32_t vertex_count() const { return m_vertex_count; }
    [[nodiscard]] std::uint32_t index_count() const { return m_index_count; }
    [[nodiscard]] std::uint32_t uploaded_vertex_size() const { return m_uploaded_vertex_size; }
    [[nodiscard]] std::uint32_t uploaded_vertex_count() const { return m_uploaded_vertex_count; }
    [[nodiscard]] std::uint32_t uploaded_index_count() const { return m_uploaded_index_count; }
    [[nodiscard]] gl_uint vertex_buffer_name() const { return m_vertex_buffer; }
    [[nodiscard]] gl_uint index_buffer_name() const { return m_index_buffer; }
    [[nodiscard]] bool has_vertex_bytes() const { return !m_vertex_bytes.empty(); }
    [[nodiscard]] bool has_index_bytes() const { return !m_index_bytes.empty(); }

private:
    void swap_bytes(vx_array<std::uint8_t>& vertices, vx_array<std::uint8_t>& indices);

    vx_array<std::uint8_t> m_vertex_bytes;
    vx_array<std::uint8_t> m_index_bytes;
    std::uint32_t m_vertex_size = 0;
    std::uint32_t m_vertex_count = 0;
    std::uint32_t m_index_count = 0;
    std::uint32_t m_uploaded_vertex_size = 0;
    std::uint32_t m_uploaded_vertex_count = 0;
    std::uint32_t m_uploaded_index_count = 0;
    gl_uint m_vertex_buffer = 0;
    gl_uint m_index_buffer = 0;
};
