#pragma once
// addon_zone_record: an add-on zone as the world map shows it: its name and tags, its world
// transform, whether it is shown on the map or despawned, and the vehicle it is attached to.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <string_view>

struct addon_zone_record
{
    // The zone's index within its add-on.
    std::int32_t index = 0;
    vx_string name;
    vx_ring_array<vx_string> tags;
    vx_mat4d transform;
    bool show_on_map = false;
    bool despawned = false;
    // The vehicle the zone moves with; 0 for none.
    std::uint32_t parent_vehicle_id = 0;

    [[nodiscard]] bool has_tag(std::string_view tag) const
    {
        for (const vx_string& own : tags)
        {
            if (own.view() == tag)
                return true;
        }
        return false;
    }
    // The map icon: 2 cargo terminal, 1 hospital, 0 plain.
    [[nodiscard]] std::uint32_t map_icon() const
    {
        if (has_tag("type=cargo_terminal"))
            return 2;
        return has_tag("hospital") ? 1 : 0;
    }
};
