#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <algorithm>

body_peer_entry& find_or_add_peer_entry(vx_ring_array<body_peer_entry>& entries, std::uint16_t peer_id)
{
    for (body_peer_entry& entry : entries)
    {
        if (entry.peer_id == peer_id)
        {
            return entry;
        }
    }
    body_peer_entry entry;
    entry.peer_id = peer_id;
    return entries.push_back(entry);
}

void c_scene_vehicle_body::set_target_transform(std::int32_t value, const vx_mat4d& transform_)
{
    target_transform = transform_;
    target_value = value;
    if (!is_target_initialised)
    {
        previous_transform = transform_;
        is_target_initialised = true;
    }
}

void c_scene_vehicle_body::remove_peer_entry(std::uint16_t peer_key)
{
    for (std::uint32_t i = 0; i < peer_entries.size(); ++i)
    {
        if (peer_entries.at(i).peer_id == peer_key)
        {
            peer_entries.erase_at(i);
            return;
        }
    }
}

double c_scene_vehicle_body::largest_half_extent() const
{
    const vx_vec3d half = (local_bounds_max - local_bounds_min) * 0.5;
    return std::max({half.x, half.y, half.z});
}
