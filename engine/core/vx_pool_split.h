#pragma once
// vx_pool_split: runs the indices 0..count-1 of a loop on a pool's threads and on the calling
// thread at once, in chunks taken from one shared cursor, and returns once every index has run.
// Each index runs exactly once, on whichever thread takes its chunk, so the work of one index
// must not touch another's. The helpers are queued ahead of the pool's other tasks; those still
// queued when the caller has taken the last chunk are withdrawn rather than waited for. One split
// runs at a time per object.

#include "engine/core/vx_worker_pool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class vx_pool_split
{
public:
    vx_pool_split() = default;
    vx_pool_split(const vx_pool_split&) = delete;
    vx_pool_split& operator=(const vx_pool_split&) = delete;
    ~vx_pool_split();

    // Calls `body(begin, end)` for consecutive ranges of at most `chunk` indices covering
    // 0..count-1; without a pool (or with one chunk) all on the calling thread, in order.
    template <typename body_type>
    void run(vx_worker_pool* pool, std::uint32_t count, std::uint32_t chunk, body_type& body)
    {
        run_erased(pool, count, chunk, &body,
                   [](void* context, std::uint32_t begin, std::uint32_t end)
                   { (*static_cast<body_type*>(context))(begin, end); },
                   {nullptr, nullptr});
    }
    // As run, with `beside()` called once on the calling thread after the helpers are posted and
    // before it takes a chunk: work of its own, touching nothing the chunks do, done while the
    // helpers start on them.
    template <typename body_type, typename beside_type>
    void run_beside(vx_worker_pool* pool, std::uint32_t count, std::uint32_t chunk, body_type& body,
                    beside_type& beside)
    {
        run_erased(pool, count, chunk, &body,
                   [](void* context, std::uint32_t begin, std::uint32_t end)
                   { (*static_cast<body_type*>(context))(begin, end); },
                   {&beside, [](void* context) { (*static_cast<beside_type*>(context))(); }});
    }

private:
    using range_call = void (*)(void* context, std::uint32_t begin, std::uint32_t end);
    struct beside_call
    {
        void* context;
        void (*call)(void* context);
    };

    class helper_task final : public vx_thread_task
    {
    public:
        explicit helper_task(vx_pool_split& owner) : m_owner(owner) {}
        ~helper_task() override { wait_while_in_flight(); }
        void run() override
        {
            m_owner.take_chunks();
            m_owner.m_helpers_done.fetch_add(1, std::memory_order_release);
        }

    private:
        vx_pool_split& m_owner;
    };

    void run_erased(vx_worker_pool* pool, std::uint32_t count, std::uint32_t chunk, void* context,
                    range_call call, beside_call beside);
    void take_chunks();
    // Spins a short while until `started` helpers are past their chunks; their tasks are waited
    // for after.
    void wait_for_helpers(std::uint32_t started) const;

    std::vector<std::unique_ptr<helper_task>> m_helpers;
    // The helpers as tasks, for posting them at once.
    std::vector<vx_thread_task*> m_posting;
    std::atomic<std::uint64_t> m_next{0};
    std::atomic<std::uint32_t> m_helpers_done{0};
    std::uint32_t m_count = 0;
    std::uint32_t m_chunk = 1;
    void* m_context = nullptr;
    range_call m_call = nullptr;
};
