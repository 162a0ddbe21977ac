/*
 * Keeps the target a body's smoothed transform works towards and a per-peer list searched linearly
 * by peer id, where the first match wins.
 */
#include "vehicle/bodies/c_vehicle_motion_state.h"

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

void c_vehicle_motion_state::set_target_transform(std::int32_t tick, const vx_mat4d& transform_)
{
    target_transform = transform_;
    target_tick = tick;
    // Later targets leave the smoothed transform alone; the first one seeds it, since there is
    // nothing to smooth from yet.
    if (!is_smoothed_set)
    {
        smoothed_transform = transform_;
        is_smoothed_set = true;
    }
}

void c_vehicle_motion_state::remove_peer_entry(std::uint16_t peer_key)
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
