#include "engine/physics/vx_physics_event_pool.h"

#include <algorithm>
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
    // The counts as last written under the lock, for a thread's cache to judge the bound without
    // taking it.
    std::array<std::atomic<std::uint32_t>, event_pool_classes> shared_counts;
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

// Under the lock: the shared count of class `index` changed.
void publish_count(std::size_t index)
{
    event_pool.shared_counts[index].store(event_pool.counts[index], std::memory_order_relaxed);
}

// A thread's own free blocks, taken and given without the lock (whose barrier would wait on the
// stores of the commands just made). They count toward the class's bound as the thread sees it:
// the shared blocks and its own. Batches move to and from the shared stacks under the lock, the
// newest blocks on top either way, so a thread gets its last freed block first.
class event_pool_cache
{
public:
    static constexpr std::uint32_t most = vx_physics_event_pool::cached_per_thread;

    event_pool_cache() = default;
    event_pool_cache(const event_pool_cache&) = delete;
    event_pool_cache& operator=(const event_pool_cache&) = delete;
    ~event_pool_cache();

    std::uint32_t count(std::size_t index) const { return m_counts[index]; }
    void* take(std::size_t index)
    {
        std::uint32_t& count = m_counts[index];
        if (count == 0)
            refill(index);
        if (count == 0)
            return nullptr;
        void* block = m_blocks[index][--count];
        if (count > prefetch_distance)
            __builtin_prefetch(m_blocks[index][count - 1 - prefetch_distance], 1);
        return block;
    }
    // False when the class's bound is reached: the block goes back to the heap.
    bool give(std::size_t index, void* block)
    {
        std::uint32_t& count = m_counts[index];
        if (count == most)
            spill(index);
        if (count == most || event_pool.shared_counts[index].load(std::memory_order_relaxed) + count >=
                                 vx_physics_event_pool::kept_per_class)
            return false;
        m_blocks[index][count++] = block;
        return true;
    }
    // Up to `wanted` of this thread's blocks of the class back to the heap; how many went.
    std::uint32_t remove(std::size_t index, std::uint32_t wanted) noexcept;

private:
    // Half the cache's room taken from the top of the shared stack.
    void refill(std::size_t index);
    // The older half of a full cache onto the shared stack, within the bound; the rest to the heap.
    void spill(std::size_t index);

    std::array<std::array<void*, most>, event_pool_classes> m_blocks{};
    std::array<std::uint32_t, event_pool_classes> m_counts{};
};

void event_pool_cache::refill(std::size_t index)
{
    const event_pool_guard guard;
    std::uint32_t& shared = event_pool.counts[index];
    const std::uint32_t moved = std::min(shared, most / 2);
    for (std::uint32_t k = 0; k < moved; ++k)
        m_blocks[index][k] = event_pool.blocks[index][shared - moved + k];
    shared -= moved;
    m_counts[index] = moved;
    publish_count(index);
}

void event_pool_cache::spill(std::size_t index)
{
    std::uint32_t& count = m_counts[index];
    const std::uint32_t moved = count / 2;
    std::uint32_t dropped = 0;
    {
        const event_pool_guard guard;
        std::uint32_t& shared = event_pool.counts[index];
        const std::uint32_t kept_after = count - moved;
        const std::uint32_t room = vx_physics_event_pool::kept_per_class -
                                   std::min(vx_physics_event_pool::kept_per_class, shared + kept_after);
        const std::uint32_t placed = std::min(moved, room);
        // The older blocks (the bottom of the cache) go; the newest stay with the thread.
        std::copy_n(m_blocks[index].begin(), placed, event_pool.blocks[index].begin() + shared);
        shared += placed;
        publish_count(index);
        dropped = moved - placed;
    }
    for (std::uint32_t k = moved - dropped; k < moved; ++k)
    {
        VX_EVENT_POOL_UNPOISON(m_blocks[index][k], event_pool_class_bytes(index));
        ::operator delete(m_blocks[index][k]);
    }
    std::copy(m_blocks[index].begin() + moved, m_blocks[index].begin() + count, m_blocks[index].begin());
    count -= moved;
}

std::uint32_t event_pool_cache::remove(std::size_t index, std::uint32_t wanted) noexcept
{
    std::uint32_t& count = m_counts[index];
    const std::uint32_t removed = std::min(count, wanted);
    for (std::uint32_t k = 0; k < removed; ++k)
    {
        void* block = m_blocks[index][--count];
        VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
        ::operator delete(block);
    }
    return removed;
}

// 0 before the thread's cache is made, 1 while it lives, 2 once it is gone (the thread ends):
// blocks freed after that go to the shared stacks.
thread_local constinit int event_pool_cache_state = 0;

event_pool_cache::~event_pool_cache()
{
    event_pool_cache_state = 2;
    for (std::size_t index = 0; index < event_pool_classes; ++index)
    {
        while (m_counts[index] > 0)
            vx_physics_event_pool::release(m_blocks[index][--m_counts[index]], event_pool_class_bytes(index));
    }
}

event_pool_cache* thread_cache()
{
    if (event_pool_cache_state == 2)
        return nullptr;
    thread_local event_pool_cache cache;
    event_pool_cache_state = 1;
    return &cache;
}

} // namespace

void* vx_physics_event_pool::allocate(std::size_t size)
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return ::operator new(size);
    }
    if (event_pool_cache* cache = thread_cache())
    {
        if (void* block = cache->take(index))
        {
            VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
            return block;
        }
        return ::operator new(event_pool_class_bytes(index));
    }
    {
        const event_pool_guard guard;
        std::uint32_t& count = event_pool.counts[index];
        if (count > 0)
        {
            void* block = event_pool.blocks[index][--count];
            publish_count(index);
            VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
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
    VX_EVENT_POOL_POISON(block, event_pool_class_bytes(index));
    if (event_pool_cache* cache = thread_cache())
    {
        if (!cache->give(index, block))
        {
            VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
            ::operator delete(block);
        }
        return;
    }
    {
        const event_pool_guard guard;
        std::uint32_t& count = event_pool.counts[index];
        if (count < kept_per_class)
        {
            event_pool.blocks[index][count++] = block;
            publish_count(index);
            return;
        }
    }
    VX_EVENT_POOL_UNPOISON(block, event_pool_class_bytes(index));
    ::operator delete(block);
}

void vx_physics_event_pool::add_blocks(std::size_t size, std::uint32_t count)
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return;
    }
    const event_pool_cache* cache = thread_cache();
    const std::uint32_t own = cache != nullptr ? cache->count(index) : 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        {
            const event_pool_guard guard;
            if (event_pool.counts[index] + own >= kept_per_class)
            {
                return;
            }
        }
        void* block = ::operator new(event_pool_class_bytes(index));
        VX_EVENT_POOL_POISON(block, event_pool_class_bytes(index));
        const event_pool_guard guard;
        event_pool.blocks[index][event_pool.counts[index]++] = block;
        publish_count(index);
    }
}

void vx_physics_event_pool::remove_blocks(std::size_t size, std::uint32_t count) noexcept
{
    const std::size_t index = event_pool_class(size);
    if (index == event_pool_classes)
    {
        return;
    }
    if (event_pool_cache* cache = thread_cache())
        count -= cache->remove(index, count);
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
            publish_count(index);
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
    const event_pool_cache* cache = thread_cache();
    const std::uint32_t own = cache != nullptr ? cache->count(index) : 0;
    const event_pool_guard guard;
    return event_pool.counts[index] + own;
}
