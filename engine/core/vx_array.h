#pragma once
// vx_array<T>: a block of exactly size() elements whose count is set as a whole.
// Changing the count discards the old elements and makes fresh default ones; setting
// the same count keeps them. Arrays own their elements and are moved, never copied.
//
// Defaults: integers and bytes are left as the new block holds them (the owner fills
// them); every other element is value-initialised (its constructor, or all zero).
// Arrays of vx_owned_ptr own the objects behind them.

#include "engine/core/memory.h"
#include "engine/core/vx_owned_ptr.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

template <typename T>
class vx_array
{
public:
    using value_type = T;

    vx_array() = default;
    explicit vx_array(std::uint32_t count) { set_count(count); }
    vx_array(const vx_array&) = delete;
    vx_array& operator=(const vx_array&) = delete;
    vx_array(vx_array&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0))
    {
    }
    vx_array& operator=(vx_array&& other) noexcept
    {
        if (this != &other)
        {
            set_count(0);
            m_data = std::exchange(other.m_data, nullptr);
            m_count = std::exchange(other.m_count, 0);
        }
        return *this;
    }
    ~vx_array() { set_count(0); }

    // Makes the array hold exactly n fresh default elements; nothing happens when n
    // equals the current count.
    void set_count(std::uint32_t n)
    {
        if (n == m_count)
        {
            return;
        }
        std::destroy_n(m_data, m_count);
        block_free(std::exchange(m_data, nullptr));
        m_count = 0;
        if (n != 0)
        {
            T* block = block_alloc_array<T>(n);
            if constexpr (std::is_integral_v<T> || std::is_same_v<T, std::byte>)
            {
                std::uninitialized_default_construct_n(block, n);
            }
            else
            {
                std::uninitialized_value_construct_n(block, n);
            }
            m_data = block;
            m_count = n;
        }
    }

    // Empties the array and releases its block.
    void destroy() { set_count(0); }
    // Teardown of an array of owned pointers: deletes every held object in order.
    void delete_all() requires is_vx_owned_ptr<T> { set_count(0); }

    [[nodiscard]] T& at(std::uint32_t i)
    {
        assert(i < m_count);
        return m_data[i];
    }
    [[nodiscard]] const T& at(std::uint32_t i) const
    {
        assert(i < m_count);
        return m_data[i];
    }
    [[nodiscard]] std::uint32_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    [[nodiscard]] T* data() { return m_data; }
    [[nodiscard]] const T* data() const { return m_data; }
    [[nodiscard]] T* begin() { return m_data; }
    [[nodiscard]] T* end() { return m_data + m_count; }
    [[nodiscard]] const T* begin() const { return m_data; }
    [[nodiscard]] const T* end() const { return m_data + m_count; }

    // Byte arrays: copies the source's bytes, reallocating only when the sizes differ.
    void assign_bytes(const vx_array& source) requires(sizeof(T) == 1 && std::is_trivially_copyable_v<T>)
    {
        if (this == &source)
        {
            return;
        }
        if (m_count != source.m_count)
        {
            block_free(std::exchange(m_data, nullptr));
            m_count = 0;
            if (source.m_count != 0)
            {
                m_data = block_alloc_array<T>(source.m_count);
                m_count = source.m_count;
            }
        }
        if (m_count != 0)
        {
            std::memcpy(m_data, source.m_data, m_count);
        }
    }

    [[nodiscard]] bool equals_bytes(const vx_array& other) const
        requires(sizeof(T) == 1 && std::is_trivially_copyable_v<T>)
    {
        return m_count == other.m_count && (m_count == 0 || std::memcmp(m_data, other.m_data, m_count) == 0);
    }

private:
    T* m_data = nullptr;
    std::uint32_t m_count = 0;
};

template <typename T>
[[nodiscard]] std::uint32_t dyn_array_count(const vx_array<T>& array)
{
    return array.size();
}
