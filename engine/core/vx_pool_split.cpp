#include "engine/core/vx_pool_split.h"

#include <algorithm>

vx_pool_split::~vx_pool_split()
{
    // Every run waits for its helpers; the helpers' own destructors wait as well.
    m_helpers.clear();
}

void vx_pool_split::run_erased(vx_worker_pool* pool, std::uint32_t count, std::uint32_t chunk, void* context,
                               range_call call)
{
    m_count = count;
    m_chunk = std::max<std::uint32_t>(chunk, 1);
    m_context = context;
    m_call = call;
    m_next.store(0, std::memory_order_relaxed);
    const std::uint32_t chunks = (count + m_chunk - 1) / m_chunk;
    const std::uint32_t helpers =
        pool != nullptr ? std::min(pool->thread_count(), chunks - std::min(chunks, 1u)) : 0;
    while (m_helpers.size() < helpers)
    {
        m_helpers.push_back(std::make_unique<helper_task>(*this));
        m_posting.push_back(m_helpers.back().get());
    }
    const std::uint32_t posted = helpers != 0 ? pool->post_first(m_posting.data(), helpers) : 0;
    take_chunks();
    for (std::uint32_t i = 0; i < posted; ++i)
    {
        helper_task& helper = *m_helpers[i];
        if (!pool->withdraw(&helper))
            helper.wait_while_in_flight();
    }
    m_context = nullptr;
    m_call = nullptr;
}

void vx_pool_split::take_chunks()
{
    for (;;)
    {
        const std::uint64_t begin = m_next.fetch_add(m_chunk, std::memory_order_relaxed);
        if (begin >= m_count)
            return;
        const auto first = static_cast<std::uint32_t>(begin);
        m_call(m_context, first, first + std::min(m_chunk, m_count - first));
    }
}
