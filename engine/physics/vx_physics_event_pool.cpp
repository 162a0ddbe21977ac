#include "engine/physics/vx_physics_event_pool.h"

#include <array>
#include <atomic>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VX_EVENT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_EVENT_POOL_ASAN 1
#endif
#endif

#if defined(VX_EVENT_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define VX_EVENT_POOL_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define VX_EVENT_POOL_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define VX_EVENT_POOL_POISON(block, size) ((void)(block), (void)(size))
#define VX_EVENT_POOL_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace
{

constexpr std::size_t event_pool_classes =
    vx_physics_event_pool::largest_pooled / vx_physics_event_pool::size_step;

// Trivially destructible on purpose: commands of scenes that outlive the program's statics
// still give their blocks back safely. The free blocks of a class are a stack of addresses (the
// newest on top), so taking one reads no cold block and the next ones can be fetched ahead.
struct event_pool_lists
{
    std::atomic_flag busy;
    std::array<std::array<void*, vx_physics_event_pool::kept_per_class>, event_pool_classes> blocks;
    std::array<std::uint32_t, event_pool_classes> counts;
};

constinit event_pool_lists event_pool{};

class event_pool_guard
{
public:
    event_pool_guard()
    {
        while (event_pool.busy.test_and_set(std::memory_order_acquire))
        {
            event_pool.busy.wait(true, std::memory_order_relaxed);
        }
    }
    ~event_pool_guard()
    {
        event_pool.busy.clear(std::memory_order_release);
        event_pool.busy.notify_one();
    }
    event_pool_guard(const event_pool_guard&) = delete;
    event_pool_guard& operator=(const event_pool_guard&) = delete;
};

// The size class of `size`, or event_pool_classes when it is not pooled.
std::size_t event_pool_class(std::size_t size) noexcept
{
    if (size == 0 || size > vx_physics_event_pool::largest_pooled)
    {
        return event_pool_classes;
    }
    return (size - 1) / vx_physics_event_pool::size_step;
}

std::size_t event_pool_class_bytes(std::size_t index) noexcept
{
    return (index + 1) * vx_physics_event_pool::size_step;
}

// How many blocks below the one handed out the pool fetches.
constexpr std::uint32_t prefetch_distance = 4;

} // namespace

void* vx_physics_event_pool::allocate(std::size_t size)
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return ::operator new(size);
    }
    {
        const event_pool_guard guard;
        std::uint32_t& count = event_pool.counts[index];
        if (count > 0)
        {
            void* block = event_pool.blocks[index][--count];
            VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
            // A tick queues its commands in a burst, and a free block has gone cold since its
            // command ran: the ones a few commands on are fetched while this one is filled.
            if (count > prefetch_distance)
                __builtin_prefetch(event_pool.blocks[index][count - 1 - prefetch_distance], 1);
            return block;
        }
    }
    return ::operator new(event_pool_class_bytes(index));
}

void vx_physics_event_pool::release(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
    {
        return;
    }
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        ::operator delete(block);
        return;
    }
    {
        const event_pool_guard guard;
        std::uint32_t& count = event_pool.counts[index];
        if (count < kept_per_class)
        {
            event_pool.blocks[index][count++] = block;
            VX_EVENT_POOL_POISON(block, event_pool_class_bytes(index));
            return;
        }
    }
    ::operator delete(block);
}

void vx_physics_event_pool::add_blocks(std::size_t size, std::uint32_t count)
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        {
            const event_pool_guard guard;
            if (event_pool.counts[index] >= kept_per_class)
            {
                return;
            }
        }
        release(::operator new(event_pool_class_bytes(index)), size);
    }
}

void vx_physics_event_pool::remove_blocks(std::size_t size, std::uint32_t count) noexcept
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        void* block = nullptr;
        {
            const event_pool_guard guard;
            std::uint32_t& kept = event_pool.counts[index];
            if (kept == 0)
            {
                return;
            }
            block = event_pool.blocks[index][--kept];
        }
        VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
        ::operator delete(block);
    }
}

std::uint32_t vx_physics_event_pool::kept_blocks(std::size_t size) noexcept
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return 0;
    }
    const event_pool_guard guard;
    return event_pool.counts[index];
}
