#pragma once
// c_component_mesh: a component's ".mesh" file kept on the CPU (vertices with their key colours
// swapped, the index block, three layers of sub-mesh ranges) for building combined meshes and
// ray tests, plus one GPU geometry of the whole file queued on a deferred manager.
//
// Only the file's first vertex array is used, and only in the 28-byte layout (tag 19). Sub-mesh
// ranges that do not fit 16 bits or leave the index block or the vertices are dropped, so every
// kept range addresses loaded vertices.

#include "engine/core/math/geometry.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/platform/gpu/vertex_formats.h"

#include <array>
#include <cstdint>

class c_resource_manager_deferred;
class rate_limited_log;

// A vertex colour (RGBA bytes, red first) replaced by another at load.
struct colour_swap
{
    std::array<std::uint8_t, 4> key{};
    std::array<std::uint8_t, 4> replacement{};

    // Both colours to all bits set.
    void clear();
    void set(std::array<std::uint8_t, 4> key_colour, std::array<std::uint8_t, 4> replacement_colour);
};

// One sub-mesh: a range of the index block and its bounds.
struct component_sub_mesh
{
    std::uint16_t first_index = 0;
    std::uint16_t index_count = 0;
    vx_aabbd bounds;
};

inline constexpr std::size_t component_mesh_layer_count = 3;

class c_component_mesh
{
public:
    // construct().
    c_component_mesh();
    // Frees the data and queues the destroy of the geometry on the manager that made it.
    ~c_component_mesh();
    c_component_mesh(c_component_mesh&& other) noexcept = default;
    // Swaps the geometries: the one this held is destroyed with the source.
    c_component_mesh& operator=(c_component_mesh&& other) noexcept = default;
    c_component_mesh(const c_component_mesh&) = delete;
    c_component_mesh& operator=(const c_component_mesh&) = delete;

    // Empty data, no geometry, not loaded, the three default colour swaps.
    void construct();
    // Reads the file below "rom/" (release first). A missing file leaves the mesh empty and not
    // loaded. The geometry is made only with a manager, and only from a tag-19 first array whose
    // index block addresses its vertices. Problems with the file are written to `log` when given.
    void load(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources, vx_string file_name,
              vx_log_output* log = nullptr);
    // Frees the data, queues the geometry's destroy and clears loaded; the colour swaps stay.
    void release();
    // Frees the data without queueing anything; a geometry still held is destroyed with the mesh.
    void destruct();

    [[nodiscard]] bool has_geometry() const { return !geometry.empty(); }

    // The first triangle in index order the ray hits with the mesh at `placement`
    // (mesh_data_raycast_first_hit); `tag` is that triangle's first vertex colour.
    [[nodiscard]] bool raycast_first_hit(const vx_ray& ray, const vx_mat4d& placement, float& distance,
                                         bool reverse, std::uint32_t& tag) const;
    // Appends the ranges of one layer with the key colours replaced by the slots
    // (mesh_append_recoloured). A layer outside 0..2 appends nothing.
    void append_recoloured(std::size_t layer, const vx_mat4& transform, bool reverse, const vx_color& slot0,
                           const vx_color& slot1, const vx_color& slot2,
                           vx_ring_array<vx_vf_pos_clr_normal>& out_vertices,
                           vx_ring_array<std::uint16_t>& out_indices, rate_limited_log* log = nullptr) const;

    bool loaded = false;
    vx_array<std::uint16_t> indices;
    vx_array<vx_vf_pos_clr_normal> vertices;
    // The manager of the last load.
    c_resource_manager_deferred* resource_manager = nullptr;
    c_resource_handle geometry;
    std::array<vx_ring_array<component_sub_mesh>, component_mesh_layer_count> layers;
    std::array<colour_swap, 3> colour_swaps;
};
