#pragma once
// vx_physics_block_pool: fixed-size blocks handed out from one reserved range, last freed first.
// Unlike Bullet's pool it links no free list up front: a block's memory is first touched when the
// block is first handed out, so a large range costs only what is used. Not shared between threads.

#include <cstddef>
#include <cstdint>
#include <memory>

class vx_physics_block_pool
{
public:
    vx_physics_block_pool(std::size_t block_bytes, std::uint32_t capacity)
        : m_block((block_bytes + 15) / 16 * 16), m_capacity(capacity),
          m_range(new unsigned char[m_block * capacity])
    {
    }

    [[nodiscard]] std::size_t block_bytes() const { return m_block; }

    // Null when every block is in use.
    [[nodiscard]] void* allocate()
    {
        if (m_free != nullptr)
        {
            void* block = m_free;
            m_free = *static_cast<void**>(block);
            return block;
        }
        if (m_handed == m_capacity)
            return nullptr;
        return m_range.get() + m_block * m_handed++;
    }

    void free(void* block)
    {
        *static_cast<void**>(block) = m_free;
        m_free = block;
    }

    [[nodiscard]] bool owns(const void* block) const
    {
        const auto* at = static_cast<const unsigned char*>(block);
        return at >= m_range.get() && at < m_range.get() + m_block * m_handed;
    }

private:
    std::size_t m_block;
    std::uint32_t m_capacity;
    std::unique_ptr<unsigned char[]> m_range;
    std::uint32_t m_handed = 0;
    void* m_free = nullptr;
};
