#pragma once
// 16-byte-aligned heap blocks: the storage of every engine container and string.
//
// Running out of memory throws std::bad_alloc; the engine does not catch it, so the
// process ends with a clear message rather than carrying on with a null block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

inline constexpr std::size_t block_alignment = 16;

// A block of at least `bytes` bytes, 16-byte aligned; never null.
[[nodiscard]] inline void* block_alloc(std::size_t bytes)
{
    return ::operator new (bytes, std::align_val_t{block_alignment});
}

// Releases a block of block_alloc; null is ignored.
inline void block_free(void* block) noexcept
{
    ::operator delete (block, std::align_val_t{block_alignment});
}

// Uninitialised, aligned storage for `count` elements of T.
template <typename T>
[[nodiscard]] T* block_alloc_array(std::uint32_t count)
{
    static_assert(alignof(T) <= block_alignment, "engine blocks are 16-byte aligned");
    return static_cast<T*>(block_alloc(std::size_t{count} * sizeof(T)));
}

// Moves a block of bytes to a block of `new_bytes`, keeping the leading bytes that fit
// both; a null block gives a fresh one.
[[nodiscard]] inline void* block_resize(void* block, std::size_t old_bytes, std::size_t new_bytes)
{
    void* resized = block_alloc(new_bytes);
    if (block != nullptr)
    {
        std::memcpy(resized, block, old_bytes < new_bytes ? old_bytes : new_bytes);
        block_free(block);
    }
    return resized;
}
