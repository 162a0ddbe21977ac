#pragma once
// c_peer_sent_state: what the server has already sent to one peer, so that it can send vehicle
// states as differences and skip map zones the peer already has. The peer record holds it.
//
// Both lists keep their order. Removing an entry frees what it owns; a list that becomes empty
// releases its storage, and one that falls below half of a capacity above 32 halves it.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <cstdint>
#include <unordered_set>

// The state bytes of one vehicle as last sent to the peer.
struct c_sent_vehicle_state
{
    std::int32_t vehicle_id = 0;
    vx_array<std::uint8_t> state;
    // Set once a delta against `state` has been sent.
    bool delta_sent = false;
};

// An add-on map zone as last sent to the peer.
struct c_sent_map_zone
{
    std::uint32_t zone_index = 0;
    vx_string name;
    vx_vec3d position;
};

class c_peer_sent_state
{
public:
    // The first entry of the vehicle, or null.
    [[nodiscard]] c_sent_vehicle_state* find_sent_vehicle_state(std::int32_t vehicle_id);
    // Removes the first entry of the vehicle, if any.
    void forget_sent_vehicle_state(std::int32_t vehicle_id);

    // Each zone index has one entry: a zone already remembered takes the new name and position
    // in place, a new one is appended.
    void remember_map_zone(std::uint32_t zone_index, const vx_vec3d& position, vx_string name);
    // The zone's entry, or null.
    [[nodiscard]] const c_sent_map_zone* find_sent_map_zone(std::uint32_t zone_index) const;
    // True when the zone's entry has exactly this name (length and bytes) and position.
    [[nodiscard]] bool is_map_zone_sent(std::uint32_t zone_index, const vx_string& name,
                                        const vx_vec3d& position) const;
    // Removes every entry with the index.
    void forget_map_zone(std::uint32_t zone_index);

    // Appends an element with no bytes and no baseline for the vehicle.
    void open_sent_vehicle_state(std::int32_t vehicle_id);

    // The vehicles shown on the peer's map, in the order they were added; a set beside the list
    // answers whether the peer shows one.
    [[nodiscard]] bool shows_map_vehicle(std::uint32_t vehicle_id) const
    {
        return m_map_vehicle_set.contains(vehicle_id);
    }
    // Appends the id; nothing when it is shown already.
    void add_map_vehicle(std::uint32_t vehicle_id);
    // Removes the id; false when it was not shown.
    bool remove_map_vehicle(std::uint32_t vehicle_id);
    [[nodiscard]] const vx_ring_array<std::uint32_t>& map_vehicles() const { return m_map_vehicles; }

    vx_ring_array<c_sent_vehicle_state> sent_vehicle_states;
    vx_ring_array<c_sent_map_zone> sent_map_zones;

private:
    vx_ring_array<std::uint32_t> m_map_vehicles;
    std::unordered_set<std::uint32_t> m_map_vehicle_set;
};
