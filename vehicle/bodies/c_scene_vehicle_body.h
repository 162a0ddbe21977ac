#pragma once
// c_scene_vehicle_body: one rigid body of a loaded vehicle. Only what the replication and the
// motion-state broadcasts use is here: the transform copied from the physics object, the network
// target the server last sent, the per-peer send records and the body's local bounds.

#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class vx_physics_scene_object;

// What was last sent to one peer about a body or a moving part.
struct body_peer_entry
{
    // Identity for a new entry.
    vx_mat4d last_sent;
    std::uint16_t peer_id = 0;
    // The network tick from which it may be sent again; 0 for a new entry.
    std::uint32_t next_tick = 0;
    // The last interval used, in ticks.
    std::uint32_t interval = 0;
};

// The entry for the peer, added (identity, tick 0, interval 0) when there is none.
body_peer_entry& find_or_add_peer_entry(vx_ring_array<body_peer_entry>& entries, std::uint16_t peer_id);

// A part of a component that moves on its own and is sent beside the bodies.
struct vehicle_moving_part
{
    vx_mat4d transform;
    vx_ring_array<body_peer_entry> peer_entries;
};

// What a vehicle body's physics object carries as its user data.
struct vehicle_body_tag
{
    // Always 1: a vehicle body.
    std::int32_t kind = 1;
    std::uint32_t vehicle_id = 0;
    std::uint32_t body_index = 0;
};

class c_scene_vehicle_body
{
public:
    // Stores the network target and its value; the first target also becomes the previous
    // transform.
    void set_target_transform(std::int32_t value, const vx_mat4d& transform);
    // Removes the first entry of the peer, keeping the order of the others; nothing when none.
    void remove_peer_entry(std::uint16_t peer_key);
    // Removes every entry whose peer fails the test.
    template <typename Keep>
    void keep_peer_entries(Keep keep)
    {
        for (std::uint32_t i = peer_entries.size(); i-- > 0;)
        {
            if (!keep(peer_entries.at(i).peer_id))
            {
                peer_entries.erase_at(i);
            }
        }
    }
    // The largest half extent of the local bounds.
    [[nodiscard]] double largest_half_extent() const;

    // Copied from the physics object before each broadcast.
    vx_mat4d transform;
    vx_mat4d target_transform;
    vx_mat4d previous_transform;
    std::int32_t target_value = 0;
    bool is_target_initialised = false;
    vx_ring_array<body_peer_entry> peer_entries;
    vx_vec3d local_bounds_min;
    vx_vec3d local_bounds_max;
    // Parts its components report for the broadcast this tick.
    vx_ring_array<vehicle_moving_part*> moving_parts;

    // The body's physics object while the vehicle is in the scene; null otherwise.
    vx_physics_scene_object* physics_object = nullptr;
    vehicle_body_tag tag;
    // Voxels of the body and the inclusive voxel bounds they span (a voxel is 0.25 m).
    std::uint32_t voxel_count = 0;
    vx_vec3i voxel_min;
    vx_vec3i voxel_max;
    // Counts down by one each tick while above 0.
    std::int32_t countdown = 0;
    // The compartment of the body this one floats in this tick (null when none), its water
    // height and the carrier's velocity at this body's centre.
    const void* carrier_compartment = nullptr;
    float carrier_water_level = 0.0f;
    vx_vec3 carrier_velocity;
};
