/*
 * Replaces the aligned forms of operator new and delete for the whole program and counts, per
 * thread, the blocks that go through them. take and give_back do the work; a test takes a snapshot
 * with since_now, runs its code and asks delta for the difference.
 */
#include "counted_blocks.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

thread_local std::int64_t t_allocated = 0;
// Falls below zero on a thread that frees more blocks than it took, such as blocks from another
// thread.
thread_local std::int64_t t_live = 0;

void* take(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
    // For example, 100 bytes at alignment 64 round up to 128; a size of 0 becomes one alignment
    // unit, so it still gets a block of its own.
    void* block = std::aligned_alloc(align, rounded);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    ++t_allocated;
    ++t_live;
    return block;
}

void give_back(void* block) noexcept
{
    // Deleting null is allowed and must not change the count.
    if (block != nullptr)
    {
        --t_live;
        std::free(block);
    }
}

} // namespace

counted_blocks counted_blocks::since_now()
{
    // The snapshot holds the thread's running totals; only delta turns them into differences.
    return {t_allocated, t_live};
}

counted_blocks counted_blocks::delta() const
{
    return {t_allocated - allocated, t_live - live};
}

// Every aligned form is replaced, so that each block is taken and given back by the same pair.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return take(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return take(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    // take throws when memory runs out, and an exception leaving a noexcept function would end the
    // program.
    try
    {
        return take(size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    give_back(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    give_back(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    give_back(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    give_back(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    give_back(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    give_back(block);
}
