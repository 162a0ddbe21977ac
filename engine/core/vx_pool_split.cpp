/*
 * Shares a loop between the caller and pool threads, which take chunks from one atomic cursor.
 * run_erased fills the shared fields, posts helpers, takes chunks itself, then withdraws helpers
 * that have not started and waits for the rest. Helpers read those fields without a lock, so they
 * are set before posting and cleared after the last wait.
 */
#include "engine/core/vx_pool_split.h"

#include "engine/platform/threads.h"

#include <algorithm>
#include <chrono>

namespace
{

// How long the caller waits without sleeping for helpers still on their last chunks: waking it
// would take longer than they mostly need.
constexpr auto helpers_spin = std::chrono::microseconds(200);

} // namespace

vx_pool_split::~vx_pool_split()
{
    // Every run waits for its helpers; the helpers' own destructors wait as well.
    m_helpers.clear();
}

void vx_pool_split::run_erased(vx_worker_pool* pool, std::uint32_t count, std::uint32_t chunk, void* context,
                               range_call call, beside_call beside)
{
    m_count = count;
    m_chunk = std::max<std::uint32_t>(chunk, 1);
    m_context = context;
    m_call = call;
    m_next.store(0, std::memory_order_relaxed);
    m_helpers_done.store(0, std::memory_order_relaxed);
    // Rounds up: count 10 with chunk 4 gives 3 chunks, so at most 2 helpers beside the caller.
    const std::uint32_t chunks = (count + m_chunk - 1) / m_chunk;
    const std::uint32_t helpers =
        pool != nullptr ? std::min(pool->thread_count(), chunks - std::min(chunks, 1u)) : 0;
    while (m_helpers.size() < helpers)
    {
        m_helpers.push_back(std::make_unique<helper_task>(*this));
        m_posting.push_back(m_helpers.back().get());
    }
    const std::uint32_t posted = helpers != 0 ? pool->post_first(m_posting.data(), helpers) : 0;
    if (beside.call != nullptr)
        beside.call(beside.context);
    take_chunks();
    std::uint32_t started = 0;
    // A withdrawn helper never adds to m_helpers_done, so only the others are counted.
    for (std::uint32_t i = 0; i < posted; ++i)
    {
        if (!pool->withdraw(m_helpers[i].get()))
            ++started;
    }
    wait_for_helpers(started);
    // The done count rises while run() is still executing, so each task itself is waited for
    // before the next run reuses it.
    for (std::uint32_t i = 0; i < posted; ++i)
        m_helpers[i]->wait_while_in_flight();
    m_context = nullptr;
    m_call = nullptr;
}

void vx_pool_split::wait_for_helpers(std::uint32_t started) const
{
    if (m_helpers_done.load(std::memory_order_acquire) >= started)
        return;
    const auto until = std::chrono::steady_clock::now() + helpers_spin;
    while (m_helpers_done.load(std::memory_order_acquire) < started &&
           std::chrono::steady_clock::now() < until)
        platform::spin_pause();
}

void vx_pool_split::take_chunks()
{
    for (;;)
    {
        // Each thread's last take moves the cursor past the count; 64 bits keep that from wrapping
        // to an index already run.
        const std::uint64_t begin = m_next.fetch_add(m_chunk, std::memory_order_relaxed);
        if (begin >= m_count)
            return;
        const auto first = static_cast<std::uint32_t>(begin);
        m_call(m_context, first, first + std::min(m_chunk, m_count - first));
    }
}
