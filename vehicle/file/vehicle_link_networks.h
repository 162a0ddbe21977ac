#pragma once
// The electric and rope networks of a vehicle: every wire of those types is resolved to the ports
// at its two ends and wired ports are merged into networks (c_vehicle_link_network).

#include "engine/core/math/vx_vec_types.h"

#include <cstdint>

class c_vehicle_record;
class c_vehicle_electric_slot;
class c_vehicle_rope_slot;

// Clears every dynamic component's port values, deletes the five network lists, then merges the
// ports of each electric and rope wire in link order. An electric wire between bodies of
// different groups is skipped; a rope wire is not.
void link_electric_and_rope_networks(c_vehicle_record& vehicle);

// The first electric (rope) port of the dynamic component at the voxel of the body whose node lies
// at the voxel in the component's frame; null for a body index out of range, a free voxel, a
// component that is not dynamic or no such port.
[[nodiscard]] c_vehicle_electric_slot*
find_electric_slot_at_voxel(c_vehicle_record& vehicle, std::uint32_t body_index, const vx_vec3i& voxel);
[[nodiscard]] c_vehicle_rope_slot* find_rope_slot_at_voxel(c_vehicle_record& vehicle,
                                                           std::uint32_t body_index, const vx_vec3i& voxel);
