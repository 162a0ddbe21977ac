#include "engine/platform/http/vx_http_orphans.h"

void vx_http_orphans::adopt(vx_owned_ptr<vx_http_manager_task> task)
{
    if (task)
        m_tasks.push_back(std::move(task));
}

std::uint32_t vx_http_orphans::collect()
{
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
    while (!m_tasks.empty())
        m_tasks.pop_front();
}
