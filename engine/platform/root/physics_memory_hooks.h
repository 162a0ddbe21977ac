#pragma once
// The physics library's memory hooks: every block Bullet asks for, aligned or plain, comes from here.
// A block is aligned to what Bullet asks for and never to less than 16 bytes.
//
// The hooks are process-wide and stay installed once set: a block made by one allocator must be freed
// by the same one, so they are installed before the first physics allocation (as the program starts,
// in every program that links them: the platform root calls the installer) and never taken back.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t physics_min_alignment = 16;

// Installs the hooks for aligned and plain allocations; later calls do nothing.
void install_physics_memory_hooks();
[[nodiscard]] bool physics_memory_hooks_installed();

// A block of `bytes` bytes aligned to max(alignment, 16), rounded up to a power of two. Running out of
// memory ends the process with a message, as every engine allocation does.
[[nodiscard]] void* physics_block_alloc_aligned(std::size_t bytes, int alignment);
[[nodiscard]] void* physics_block_alloc(std::size_t bytes);
// Releases a block of either allocation; null is ignored.
void physics_block_free(void* block);

// Blocks handed out and not yet released.
[[nodiscard]] std::int64_t physics_blocks_live();
// Blocks handed out since the program started.
[[nodiscard]] std::uint64_t physics_blocks_allocated();
