#include "scripting/operations/addon_tick_spawns.h"

void addon_tick_spawns::begin_tick()
{
    if (m_entries.size() > addons_kept)
        m_entries.clear();
    for (entry& counted : m_entries)
        counted.taken = 0;
}

bool addon_tick_spawns::take(std::string_view addon)
{
    for (entry& counted : m_entries)
    {
        if (counted.addon != addon)
            continue;
        if (counted.taken >= spawns_per_tick)
            return false;
        ++counted.taken;
        return true;
    }
    m_entries.push_back({std::string(addon), 1});
    return true;
}

std::uint32_t addon_tick_spawns::taken(std::string_view addon) const
{
    for (const entry& counted : m_entries)
    {
        if (counted.addon == addon)
            return counted.taken;
    }
    return 0;
}
