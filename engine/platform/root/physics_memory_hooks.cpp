/*
 * Routes the physics library's allocations through one aligned allocator and counts the blocks.
 * Plain and aligned requests meet in physics_block_alloc_aligned, so one free function serves
 * both. A static initialiser installs the hooks, and the once flag makes further installs
 * harmless.
 */
#include "engine/platform/root/physics_memory_hooks.h"

#include "engine/core/vx_log_output.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{

// These start from constants, so they are ready before hooks_installed_at_start runs. Relaxed
// order is enough for the counters, as no other data is published through them.
std::atomic<std::int64_t> live_blocks{0};
std::atomic<std::uint64_t> allocated_blocks{0};
std::once_flag install_once;
std::atomic<bool> installed{false};

void* aligned_hook(std::size_t bytes, int alignment)
{
    return physics_block_alloc_aligned(bytes, alignment);
}

void* plain_hook(std::size_t bytes)
{
    return physics_block_alloc(bytes);
}

void free_hook(void* block)
{
    physics_block_free(block);
}

} // namespace

void install_physics_memory_hooks()
{
    std::call_once(install_once,
                   []
                   {
                       btAlignedAllocSetCustom(plain_hook, free_hook);
                       btAlignedAllocSetCustomAligned(aligned_hook, free_hook);
                       // Stored last, so a thread that reads true also sees both hooks set.
                       installed.store(true, std::memory_order_release);
                   });
}

// Installed as the program starts, before any physics allocation: a program that links the hooks
// never frees a block made before them (a pool kept for the next world, say) through them.
[[maybe_unused]] const bool hooks_installed_at_start = (install_physics_memory_hooks(), true);

bool physics_memory_hooks_installed()
{
    return installed.load(std::memory_order_acquire);
}

void* physics_block_alloc_aligned(std::size_t bytes, int alignment)
{
    // The result is a power of two, as posix_memalign demands: 8 gives 16, 24 gives 32.
    std::size_t align = physics_min_alignment;
    if (alignment > 0 && static_cast<std::size_t>(alignment) > align)
    {
        align = std::bit_ceil(static_cast<std::size_t>(alignment));
    }
    void* block = nullptr;
    // Zero bytes become one, because a zero-size request may return null.
    if (posix_memalign(&block, align, bytes != 0 ? bytes : 1) != 0)
    {
        // Formatted on the stack, as the heap has just failed.
        char line[128];
        std::snprintf(line, sizeof line, "physics: out of memory for %zu bytes aligned to %zu\n", bytes,
                      align);
        console_log_output().write(line);
        std::abort();
    }
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    allocated_blocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* physics_block_alloc(std::size_t bytes)
{
    return physics_block_alloc_aligned(bytes, static_cast<int>(physics_min_alignment));
}

void physics_block_free(void* block)
{
    if (block != nullptr)
    {
        live_blocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(block);
    }
}

std::int64_t physics_blocks_live()
{
    return live_blocks.load(std::memory_order_relaxed);
}

std::uint64_t physics_blocks_allocated()
{
    return allocated_blocks.load(std::memory_order_relaxed);
}
