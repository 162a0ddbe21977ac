/*
 * Counts live in a vector indexed by owner that grows on add, so an owner past its end simply
 * holds nothing.
 */
#include "scripting/component_action_shares.h"

#include <algorithm>

std::uint32_t component_action_shares::held(std::uint32_t owner) const
{
    return owner < m_held.size() ? m_held[owner] : 0;
}

void component_action_shares::add(std::uint32_t owner)
{
    // Also stops no_owner, whose owner + 1 below would wrap to 0.
    if (owner >= owner_limit)
        return;
    if (owner >= m_held.size())
        m_held.resize(owner + 1, 0);
    ++m_held[owner];
}

void component_action_shares::remove(std::uint32_t owner)
{
    if (owner < m_held.size() && m_held[owner] > 0)
        --m_held[owner];
}

void component_action_shares::clear()
{
    std::fill(m_held.begin(), m_held.end(), 0u);
}
