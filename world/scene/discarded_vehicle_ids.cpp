#include "world/scene/discarded_vehicle_ids.h"

#include <algorithm>

void discarded_vehicle_ids::add(std::uint32_t id)
{
    const std::lock_guard lock(m_mutex);
    if (m_ids.size() >= max_ids)
        m_ids.erase(m_ids.begin());
    m_ids.push_back(id);
}

bool discarded_vehicle_ids::contains(std::uint32_t id) const
{
    const std::lock_guard lock(m_mutex);
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void discarded_vehicle_ids::clear()
{
    const std::lock_guard lock(m_mutex);
    m_ids.clear();
}
