#include "engine/platform/http/vx_http_orphans.h"

void vx_http_orphans::adopt(vx_owned_ptr<vx_http_manager_task> task)
{
    if (!task)
        return;
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

std::uint32_t vx_http_orphans::collect()
{
    // Deleting a finished task does not wait, so the lock is held only briefly.
    std::lock_guard lock(m_mutex);
    std::uint32_t deleted = 0;
    for (std::uint32_t i = 0; i < m_tasks.size();)
    {
        if (m_tasks.at(i)->in_flight())
        {
            ++i;
            continue;
        }
        m_tasks.erase_at(i);
        ++deleted;
    }
    return deleted;
}

void vx_http_orphans::release()
{
    // Every task first, so that the queued ones end as soon as they run.
    {
        std::lock_guard lock(m_mutex);
        for (vx_owned_ptr<vx_http_manager_task>& task : m_tasks)
            task->abort();
    }
    // A task in flight is waited for: taken out under the lock, deleted outside it. One adopted
    // meanwhile is aborted here.
    for (;;)
    {
        vx_owned_ptr<vx_http_manager_task> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty())
                return;
            task = m_tasks.pop_front();
        }
        task->abort();
    }
}
