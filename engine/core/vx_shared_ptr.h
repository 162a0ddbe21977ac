#pragma once
// vx_shared_ptr<T>: a reference-counted handle. Several holders share one object, which
// is deleted when the last holder lets go.
//
// The count is a plain integer, not atomic: the handles of one object are copied,
// assigned and released by one thread at a time, and cross threads only through a
// hand-over whose completion the sender awaits.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

template <typename T>
class vx_shared_ptr
{
public:
    vx_shared_ptr() = default;
    vx_shared_ptr(const vx_shared_ptr& other) { copy_from(other); }
    vx_shared_ptr(vx_shared_ptr&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    vx_shared_ptr& operator=(const vx_shared_ptr& other)
    {
        copy_from(other);
        return *this;
    }
    vx_shared_ptr& operator=(vx_shared_ptr&& other) noexcept
    {
        if (this != &other)
        {
            release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    ~vx_shared_ptr() { release(); }

    // Shares a newly created object, starting its count at 1; null only releases. The handle owns the
    // object from the call on: when its control block cannot be allocated, the object is deleted, the
    // allocation failure propagates and the handle keeps what it held.
    void reset_new(T* object)
    {
        if (object == nullptr)
        {
            release();
            return;
        }
        std::unique_ptr<T> owned(object);
        control_block* block = new control_block{owned.get(), 0};
        owned.release();
        assign(block);
    }

    // Shares the source's object; an empty source releases.
    void copy_from(const vx_shared_ptr& source) { assign(source.m_block); }

    // Drops this handle's reference (the last one deletes the object); the handle
    // becomes empty.
    void release() { drop(std::exchange(m_block, nullptr)); }
    void reset() { release(); }

    // The object, or null for an empty handle.
    [[nodiscard]] T* get() const { return m_block != nullptr ? m_block->object : nullptr; }
    // The object of a handle that is known to be set.
    [[nodiscard]] T* deref() const
    {
        assert(m_block != nullptr);
        return m_block->object;
    }
    T* operator->() const { return deref(); }
    T& operator*() const { return *deref(); }
    explicit operator bool() const { return m_block != nullptr; }
    friend bool operator==(const vx_shared_ptr& handle, std::nullptr_t) { return handle.m_block == nullptr; }

    // A cache hint for the count that copying or releasing this handle changes; nothing is read.
    void prefetch_count() const { __builtin_prefetch(m_block, 1); }

    // Handles sharing the object; 0 for an empty handle.
    [[nodiscard]] std::uint32_t count() const { return m_block != nullptr ? m_block->count : 0; }

private:
    struct control_block
    {
        T* object;
        std::uint32_t count;
    };

    // Points the handle at `block`. The new reference is counted before the old one is
    // dropped, so a block that is reached through the old object stays alive.
    void assign(control_block* block)
    {
        if (block == m_block)
        {
            return;
        }
        if (block != nullptr)
        {
            ++block->count;
        }
        drop(std::exchange(m_block, block));
    }

    static void drop(control_block* block)
    {
        if (block != nullptr && --block->count == 0)
        {
            delete block->object;
            delete block;
        }
    }

    control_block* m_block = nullptr;
};

// Creates an object and its first handle. When the constructor throws, nothing was allocated that
// outlives the call.
template <typename T, typename... Args>
[[nodiscard]] vx_shared_ptr<T> vx_make_shared(Args&&... args)
{
    vx_shared_ptr<T> handle;
    handle.reset_new(new T(std::forward<Args>(args)...));
    return handle;
}

template <typename T>
inline constexpr bool is_vx_shared_ptr = false;
template <typename T>
inline constexpr bool is_vx_shared_ptr<vx_shared_ptr<T>> = true;
