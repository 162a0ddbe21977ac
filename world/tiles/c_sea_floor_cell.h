#pragma once
// c_sea_floor_cell: the sea floor under one 500 m quadrant of a tile: 3 x 3 heights on the 250 m
// lattice, shaped by layered gradient noise and by the "sea_floor_height" of the islands around,
// and the static triangle mesh built from them. The result depends only on the island list, so
// every machine builds the same floor.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "world/tiles/island_floor_entry.h"

#include <array>
#include <cstdint>
#include <limits>

class c_resource_manager_deferred;
class vx_physics_scene;

class c_sea_floor_cell
{
public:
    // Lattice spacing in metres.
    static constexpr double lattice_spacing = 250.0;
    // Islands within this many lattice units of a cell's corner shape it (sqrt(50) + 16).
    static constexpr double island_reach = 23.071067811865476;
    // The floor height given for a position that is not finite or beyond the tile range.
    static constexpr float far_sea_height = -300.0f;
    // The largest tile coordinate (either sign) a height query builds cells for.
    static constexpr double tile_range = 1048576.0;

    // Heights and physics mesh data of the cell whose smaller lattice corner is (a, b) (any
    // thread; nothing shared).
    void build(std::int32_t a, std::int32_t b, const vx_ring_array<island_floor_entry>& islands);
    // Only the heights, minimum, maximum and centre offset: what a height query needs.
    void build_heights(std::int32_t a, std::int32_t b, const vx_ring_array<island_floor_entry>& islands);
    void build_physics_mesh(std::int32_t a, std::int32_t b);
    // The flat-shaded render mesh belongs to the client's renderer; nothing is made here.
    void build_render_geometry(c_resource_manager_deferred& resources);
    // Queues the prebuilt mesh into the physics scene as a static object (collision flags 1).
    void enter(vx_physics_scene& physics);
    // Queues the mesh's destruction and the render geometry's, and forgets the heights.
    void release(vx_physics_scene& physics, c_resource_manager_deferred* resources = nullptr);

    [[nodiscard]] bool is_built() const { return m_built; }
    [[nodiscard]] bool has_mesh() const { return pending || created != nullptr; }
    // Bilinear height of the lattice square holding the local fractions (sx, sz in 0..2 over
    // the cell), absolute.
    [[nodiscard]] float height_at(double sx, double sz) const;

    // Index x + 3 z, relative to the centre height.
    std::array<float, 9> heights{};
    float min_height = std::numeric_limits<float>::max();
    float max_height = -std::numeric_limits<float>::max();
    // Absolute height of relative 0: the middle of the values less 150.
    double centre_offset = 0.0;
    // The mesh until it enters the physics scene, then the group the scene made of it.
    vx_owned_ptr<vx_physics_mesh_group> pending;
    vx_physics_mesh_group* created = nullptr;
    c_resource_handle render_geometry;
    vx_mat4d transform;
    vx_mat4d previous_transform;

private:
    bool m_built = false;
};

// The sea floor's height in metres at (x, z): the heights of the lattice square under the
// position, computed as the tile load's cell build computes them (no physics or render data),
// interpolated. A position that is not finite or beyond the tile range gives the far-sea height.
[[nodiscard]] float sea_floor_height_at(double x, double z, const vx_ring_array<island_floor_entry>& islands);
