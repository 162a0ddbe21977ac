/*
 * Copies each record's id and address into one vector sorted by id, then searches it by halving.
 * The addresses are borrowed, so the index must not be used once a record has been deleted.
 */
#include "world/scene/vehicle_registry_index.h"

#include <algorithm>

vehicle_registry_index::vehicle_registry_index(const vehicle_registry& registry)
{
    m_by_id.reserve(registry.records.size());
    for (const vx_owned_ptr<vehicle_registry_record>& record : registry.records)
        m_by_id.emplace_back(record->id, record.get());
    // Stable: of records sharing an id, the first in the list stays first.
    std::stable_sort(m_by_id.begin(), m_by_id.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

vehicle_registry_record* vehicle_registry_index::find(std::uint32_t id) const
{
    const auto at = std::lower_bound(m_by_id.begin(), m_by_id.end(), id,
                                     [](const auto& item, std::uint32_t key) { return item.first < key; });
    // With ids 3 and 7 a search for 5 stops at 7, so the id is compared before it counts as found.
    return at != m_by_id.end() && at->first == id ? at->second : nullptr;
}
