#pragma once
// The registry's records by id for one pass over many vehicles: made from the list once, then each
// look-up halves its way there. It gives what vehicle_registry::find gives (the first record of an
// id) while the list stays as it was when the index was made.

#include "world/scene/vehicle_registry.h"

#include <cstdint>
#include <utility>
#include <vector>

class vehicle_registry_index
{
public:
    explicit vehicle_registry_index(const vehicle_registry& registry);

    // The first record with the id in the list's order; null when there is none.
    [[nodiscard]] vehicle_registry_record* find(std::uint32_t id) const;

private:
    std::vector<std::pair<std::uint32_t, vehicle_registry_record*>> m_by_id;
};
