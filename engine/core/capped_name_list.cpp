#include "engine/core/capped_name_list.h"

void capped_name_list::add(const std::string& name)
{
    if (m_count < m_named_max)
    {
        m_named += (m_count > 0 ? ", " : "") + name;
    }
    ++m_count;
}

std::string capped_name_list::text() const
{
    if (m_count <= m_named_max)
    {
        return m_named;
    }
    return m_named + " and " + std::to_string(m_count - m_named_max) + " more";
}
