#pragma once
// c_vehicle_tile_fires: how the fires of simulating tiles reach the vehicles of the scene. An
// armed fire node lights a body whose compartment lies at most 8 voxels below the fire.

#include "engine/core/math/vx_mat_types.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <cstdint>

class c_vehicle_body_fires;
class c_vehicle_compartment_set;
class c_vehicle_local_container;
struct world_fire_node;

// The most voxels walked down from the fire to a compartment voxel.
inline constexpr std::int32_t tile_fire_reach_voxels = 8;

// One body: an armed node with a magnitude above 0 at a finite position is taken into the body's
// voxels (4 per metre, by its world transform); from there down at most 8 voxels the first voxel
// of a compartment has its upward face set on fire. True when a new fire node was made.
bool tile_fire_ignite_body(const world_fire_node& node, const vx_mat4d& body_transform,
                           const c_vehicle_compartment_set& compartments, c_vehicle_body_fires& fires);

class c_vehicle_tile_fires final : public c_tile_fire_vehicles
{
public:
    explicit c_vehicle_tile_fires(c_vehicle_local_container& container) : m_container(container) {}

    // Every body of every ready vehicle that is in the physics scene.
    void fire_acts_on_vehicles(const world_fire_node& node) override;

private:
    c_vehicle_local_container& m_container;
};
