/*
 * Keeps one counter per add-on in a list searched by name: take adds and raises them, begin_tick
 * zeroes them for the next tick.
 */
#include "scripting/operations/addon_tick_spawns.h"

void addon_tick_spawns::begin_tick()
{
    if (m_entries.size() > addons_kept)
        m_entries.clear();
    for (entry& counted : m_entries)
    {
        counted.taken = 0;
        counted.refused = false;
    }
}

addon_tick_spawns::e_take addon_tick_spawns::take(std::string_view addon)
{
    for (entry& counted : m_entries)
    {
        if (counted.addon != addon)
            continue;
        if (counted.taken < spawns_per_tick)
        {
            ++counted.taken;
            return e_take::taken;
        }
        if (counted.refused)
            return e_take::refused_again;
        counted.refused = true;
        return e_take::refused;
    }
    // The new entry starts at 1 for this request, so requests 1 to 64 are taken, the 65th gives
    // refused and the 66th refused_again.
    m_entries.push_back({std::string(addon), 1, false});
    return e_take::taken;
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
