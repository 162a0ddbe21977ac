#pragma once
// c_vehicle_tool_record: a tool component's reach into other vehicles. The tool keeps start, end,
// its kind and whether it is active up to date every tick; the world layers list the record and
// the authority's tool pass, which keeps the rest, presses buttons, works manual doors or repairs
// at the segment. Shared by the tool and the list; freed with its last holder.

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

struct c_vehicle_tool_record
{
    // The component kept pressed, by its place; none while has_held is clear.
    bool has_held = false;
    std::uint32_t held_vehicle_id = 0;
    std::uint32_t held_body_index = 0;
    vx_vec3i held_voxel;
    // Where the held component was touched, in the world, and in the component's own space (the
    // point its press and release requests carry).
    vx_vec3d contact_point;
    vx_vec3 held_point;
    vx_vec3d start;
    vx_vec3d end{1.0, 0.0, 0.0};
    // The owning component, which the segment never touches.
    vx_vec3i own_voxel;
    std::uint32_t own_vehicle_id = 0;
    std::uint32_t own_body_id = 0;
    // The tool's kind: 0 repair, 1 interact; the pass does nothing for any other.
    std::int32_t action = 1;
    // Active this tick, and as the pass last acted on it.
    bool wanted = false;
    bool applied = false;
};
