#pragma once
// render_bone_palette: the bone matrices a skinned queue entry owns, copied in whole when the
// entry is added (no default values written first) and freed with the entry.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/memory.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

class render_bone_palette
{
public:
    render_bone_palette() = default;
    render_bone_palette(const render_bone_palette&) = delete;
    render_bone_palette& operator=(const render_bone_palette&) = delete;
    render_bone_palette(render_bone_palette&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0))
    {
    }
    render_bone_palette& operator=(render_bone_palette&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        return *this;
    }
    ~render_bone_palette() { block_free(m_data); }

    // The first n matrices of `from` (n = 0: empty).
    void assign(const vx_mat4* from, std::uint32_t n)
    {
        block_free(std::exchange(m_data, nullptr));
        m_count = 0;
        if (n != 0)
        {
            m_data = block_alloc_array<vx_mat4>(n);
            std::memcpy(static_cast<void*>(m_data), from, std::size_t{n} * sizeof(vx_mat4));
            m_count = n;
        }
    }

    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] const vx_mat4* data() const { return m_data; }
    [[nodiscard]] const vx_mat4& at(std::uint32_t i) const
    {
        assert(i < m_count);
        return m_data[i];
    }

private:
    vx_mat4* m_data = nullptr;
    std::uint32_t m_count = 0;
};
