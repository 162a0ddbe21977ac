#pragma once
// Storage of the scene's queued commands. A tick queues and deletes the same kinds of small
// commands again and again (forces, impulses, velocities); their blocks are kept on free lists,
// one per size class, so a steady tick takes nothing from the heap.

#include <cstddef>
#include <cstdint>

class vx_physics_event_pool
{
public:
    // Block sizes are rounded up to this step; larger commands go to the heap directly. The
    // largest class holds commands of two double matrices (hinge frames).
    static constexpr std::size_t size_step = 16;
    static constexpr std::size_t largest_pooled = 512;
    // Blocks kept per size class, counting those shared by every thread and the ones a thread
    // keeps for itself as that thread sees them; a freed block beyond this goes back to the heap.
    static constexpr std::uint32_t kept_per_class = 16384;
    // Free blocks per size class a thread keeps for itself, taken and given without a lock.
    static constexpr std::uint32_t cached_per_thread = 64;

    // A block of at least `size` bytes (aligned for any command of default alignment).
    [[nodiscard]] static void* allocate(std::size_t size);
    // Gives back a block from allocate with the same size.
    static void release(void* block, std::size_t size) noexcept;
    // Puts `count` new free blocks into the size class of `size`, within the kept bound, so that
    // that many more commands at once take nothing from the heap. Nothing for sizes not pooled.
    static void add_blocks(std::size_t size, std::uint32_t count);
    // Gives up to `count` free blocks of the size class of `size` back to the heap, the calling
    // thread's own first (the undoing of add_blocks; blocks in use stay with their commands).
    static void remove_blocks(std::size_t size, std::uint32_t count) noexcept;
    // Free blocks kept for the size class of `size`: the shared ones and the calling thread's own
    // (0 for sizes not pooled).
    [[nodiscard]] static std::uint32_t kept_blocks(std::size_t size) noexcept;
};
