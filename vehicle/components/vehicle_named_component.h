#pragma once
// The lists of a vehicle's named components (one per kind of component that scripts reach by
// name) and the lookup by name.

#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>

template <typename Component>
struct vehicle_named_component
{
    std::int32_t index = 0;
    // Not owned.
    Component* component = nullptr;
};

// The first entry whose component's name has exactly the given bytes (case sensitive), with its
// index written to `index`; null, and `index` untouched, when none matches.
template <typename Component>
[[nodiscard]] Component*
vehicle_component_find_by_name(const vx_ring_array<vehicle_named_component<Component>>& list,
                               const vx_string& name, std::int32_t& index)
{
    for (const vehicle_named_component<Component>& entry : list)
    {
        if (entry.component != nullptr && entry.component->name.view() == name.view())
        {
            index = entry.index;
            return entry.component;
        }
    }
    return nullptr;
}
