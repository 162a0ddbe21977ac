#pragma once
// sea_floor_patch: the sea floor under one 500 m quadrant of a tile: 3 × 3 height samples 250 m
// apart over a base height, and the static triangle mesh built from them. A flat stand-in until
// the environment shapes the sea floor around the islands: the samples stay 0.

#include "engine/core/vx_owned_ptr.h"
#include "engine/physics/vx_physics_mesh.h"

#include <array>
#include <cstdint>

class vx_physics_scene;

struct sea_floor_patch
{
    // Rows along z, 250 m apart; read by the terrain height only when has_samples is set.
    std::array<float, 9> heights{};
    bool has_samples = false;
    double base_height = 0.0;
    // The mesh until it enters the physics scene, then the group the scene made of it.
    vx_owned_ptr<vx_physics_mesh_group> pending;
    vx_physics_mesh_group* created = nullptr;

    // Builds the quadrant whose smaller corner is the terrain cell (cell_x, cell_z), in units of
    // 250 m: eight triangles over the samples at the base height (any thread; nothing shared).
    void build(std::int32_t cell_x, std::int32_t cell_z, double base);
    [[nodiscard]] bool is_built() const { return pending || created != nullptr; }
    // Hands the mesh to the physics scene as a static object (collision flags 1).
    void enter(vx_physics_scene& physics);
    // Queues the destruction of the mesh in the scene and forgets the samples.
    void release(vx_physics_scene& physics);
};
