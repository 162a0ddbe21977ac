/*
 * Shapes the sea floor from layered noise and nearby islands, and turns one cell of it into a
 * static collision mesh. Building gathers the islands in reach, evaluates nine lattice values,
 * stores them relative to their middle and then makes triangles from the stored heights, so the
 * heights must come before the mesh. The finished mesh waits in the cell until it enters the
 * physics scene, and release undoes either stage. The free height query repeats the same lattice
 * arithmetic for a single square and needs no built cell.
 */
#include "world/tiles/c_sea_floor_cell.h"

#include "engine/core/math/noise.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

struct near_island
{
    double x = 0.0;
    double z = 0.0;
    double height = 0.0;
};

// The layered noise at a lattice point.
double floor_noise(double x, double z)
{
    const auto n = [&](std::uint32_t k)
    {
        return static_cast<double>(
            gradient_noise_2d_seed0({k, k}, static_cast<float>(x), static_cast<float>(z)));
    };
    return 0.8 * n(32) + 0.9 * n(16) + 1.2 * n(4);
}

// The islands near a cell: a few, kept on the stack unless a crowd of them is that close.
class near_islands
{
public:
    void add(const near_island& island)
    {
        // The first 16 islands sit in the array. The 17th copies those 16 into the vector, and
        // from then on only the vector grows and is read.
        if (m_more.empty() && m_count < m_local.size())
        {
            m_local[m_count++] = island;
            return;
        }
        if (m_more.empty())
            m_more.assign(m_local.begin(), m_local.end());
        m_more.push_back(island);
    }
    // The span points into this object, so the object must outlive it and no island may be added
    // while it is in use.
    [[nodiscard]] std::span<const near_island> items() const
    {
        return m_more.empty() ? std::span<const near_island>(m_local.data(), m_count)
                              : std::span<const near_island>(m_more);
    }

private:
    std::array<near_island, 16> m_local{};
    std::size_t m_count = 0;
    std::vector<near_island> m_more;
};

// The islands within reach of the cell whose smaller lattice corner is (a, b).
near_islands islands_near(std::int32_t a, std::int32_t b, const vx_ring_array<island_floor_entry>& islands)
{
    // An island's influence ends 16 units from it, and the cell's far corner is about 2.83 units
    // from (a, b), so this reach takes in every island that can affect one of the nine points.
    constexpr double reach_squared = c_sea_floor_cell::island_reach * c_sea_floor_cell::island_reach;
    near_islands near;
    for (const island_floor_entry& island : islands)
    {
        const double dx = static_cast<double>(island.x4) - a;
        const double dz = static_cast<double>(island.z4) - b;
        // A NaN or infinite position makes the distance test false, so such an island is dropped
        // along with one whose height is not finite.
        if (dx * dx + dz * dz < reach_squared && std::isfinite(island.sea_floor_height))
            near.add({island.x4, island.z4, island.sea_floor_height});
    }
    return near;
}

// The floor value at a lattice point before the cell's centring: noise far out, each island's
// own height on its footprint, blended between by the islands' weights.
double lattice_value(double x, double z, std::span<const near_island> islands)
{
    std::array<double, 16> local{};
    std::vector<double> many;
    double* influence = local.data();
    if (islands.size() > local.size())
    {
        many.resize(islands.size());
        influence = many.data();
    }
    double strongest = 0.0;
    for (std::size_t i = 0; i < islands.size(); ++i)
    {
        // (d / 16)^1.5
        const double dx = x - islands[i].x;
        const double dz = z - islands[i].z;
        const double t = std::sqrt(dx * dx + dz * dz) * 0.0625;
        // Influence is 1 at the island and 0 from 16 units outwards. At 4 units t is 0.25, t^1.5
        // is 0.125 and the influence is 0.875.
        influence[i] = std::clamp(1.0 - t * std::sqrt(t), 0.0, 1.0);
        strongest = std::max(strongest, influence[i]);
    }
    double weight_sum = 0.0;
    double weighted = 0.0;
    for (std::size_t i = 0; i < islands.size(); ++i)
    {
        double w = influence[i];
        // Each island's weight is cut by the influence of every other, so close to one island the
        // rest hardly count: influences 0.9 and 0.2 give weights 0.72 and 0.02.
        for (std::size_t k = 0; k < islands.size() && w > 0.0; ++k)
        {
            if (k != i)
                w *= 1.0 - influence[k];
        }
        weight_sum += w;
        weighted += w * islands[i].height;
    }
    // With no island in range the sum is 0, and h stays 0 instead of dividing by it.
    const double h = weight_sum > 0.0 ? weighted / weight_sum : 0.0;
    // Callers take off a further 150 for the absolute height. At strongest 1 and h = -20 this
    // gives 280 - 150 = 130, so -20 in the end; at strongest 0 it gives noise - 150, so noise
    // around -300. The noise keeps full strength until strongest passes 0.9, then fades to nothing
    // at 1.
    return (h + 300.0) * strongest + std::min(1.0, (1.0 - strongest) * 10.0) * floor_noise(x, z) - 150.0;
}

} // namespace

void c_sea_floor_cell::build_heights(std::int32_t a, std::int32_t b,
                                     const vx_ring_array<island_floor_entry>& islands)
{
    const near_islands found = islands_near(a, b, islands);
    const std::span<const near_island> near = found.items();
    std::array<double, 9> values{};
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    for (int z = 0; z < 3; ++z)
    {
        for (int x = 0; x < 3; ++x)
        {
            const double value = lattice_value(static_cast<double>(a) + x, static_cast<double>(b) + z, near);
            values[static_cast<std::size_t>(x + 3 * z)] = value;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    // Values from 100 to 130 give middle 115, relative heights from -15 to 15 and a centre offset
    // of -35, so the highest point is -20 absolute.
    const double middle = (lowest + highest) * 0.5;
    for (std::size_t i = 0; i < values.size(); ++i)
        heights[i] = static_cast<float>(values[i] - middle);
    min_height = static_cast<float>(lowest - middle);
    max_height = static_cast<float>(highest - middle);
    centre_offset = middle - 150.0;
    // Set without a mesh too: is_built tells only that the heights are present.
    m_built = true;
}

void c_sea_floor_cell::build(std::int32_t a, std::int32_t b, const vx_ring_array<island_floor_entry>& islands)
{
    build_heights(a, b, islands);
    build_physics_mesh(a, b);
}

// Reads heights and centre_offset, so build_heights has to run first. It clears created without
// destroying the group behind it, so a cell whose mesh is in the scene must be released before
// building again.
void c_sea_floor_cell::build_physics_mesh(std::int32_t a, std::int32_t b)
{
    pending = vx_make_owned<vx_physics_mesh_group>();
    created = nullptr;
    pending->parts.set_count(1);
    vx_physics_mesh_part& part = pending->parts.at(0);
    // Two columns of two squares, two triangles each, three corners each: 24. Triangles share no
    // vertices, so each index equals its vertex number.
    part.vertices.set_count(24);
    part.indices.set_count(24);
    const auto point = [this](int x, int z)
    {
        return vx_vec3{static_cast<float>((x - 1) * lattice_spacing),
                       heights[static_cast<std::size_t>(x + 3 * z)],
                       static_cast<float>((z - 1) * lattice_spacing)};
    };
    // Per column, two triangles per square, each wound as the mesh part expects (facing down as
    // stored, so the ground faces up).
    std::uint32_t v = 0;
    for (int i = 0; i < 2; ++i)
    {
        for (const auto& [x, z] : {std::pair{i, 0}, std::pair{i + 1, 0}, std::pair{i, 1},     //
                                   std::pair{i + 1, 0}, std::pair{i + 1, 1}, std::pair{i, 1}, //
                                   std::pair{i, 1}, std::pair{i + 1, 1}, std::pair{i, 2},     //
                                   std::pair{i + 1, 1}, std::pair{i + 1, 2}, std::pair{i, 2}})
        {
            part.indices.at(v) = v;
            part.vertices.at(v++) = point(x, z);
        }
    }
    // The origin is the cell's middle lattice point. For a = -2 it lies at x = -250, and the
    // vertices reach from -500 to 0.
    const vx_vec3d origin{(a + 1) * lattice_spacing, centre_offset, (b + 1) * lattice_spacing};
    auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(origin, 0.0f, 0, 0, &part);
    object->build();
    pending->add_object(std::move(object));
    pending->update_bounds();
    transform = vx_mat4d();
    transform.set_translation(origin);
    previous_transform = transform;
}

void c_sea_floor_cell::build_render_geometry(c_resource_manager_deferred& /*resources*/) {}

void c_sea_floor_cell::enter(vx_physics_scene& physics)
{
    if (!pending)
        return;
    created = physics.create_triangle_meshes_prebuilt(std::move(pending));
    if (created != nullptr)
    {
        for (std::uint32_t i = 0; i < created->objects.size(); ++i)
            physics.set_collision_flags(created->objects.at(i), 1);
    }
}

void c_sea_floor_cell::release(vx_physics_scene& physics, c_resource_manager_deferred* resources)
{
    // A mesh that entered the scene is destroyed through the scene; one that never did is still in
    // pending and is dropped below.
    if (created != nullptr)
    {
        physics.destroy_triangle_meshes(created);
        created = nullptr;
    }
    pending.destroy();
    if (resources != nullptr)
        resources->queue_destroy_object(render_geometry);
    heights.fill(0.0f);
    m_built = false;
}

// The mesh splits each square into two triangles, so inside a square this bilinear height can
// differ from the collision surface. Both arguments must be finite, because they are cast to int
// before the clamp.
float c_sea_floor_cell::height_at(double sx, double sz) const
{
    // The far edge belongs to the last square: 2.0 gives i = 1 and fx = 1.
    const int i = std::clamp(static_cast<int>(std::floor(sx)), 0, 1);
    const int j = std::clamp(static_cast<int>(std::floor(sz)), 0, 1);
    const double fx = std::clamp(sx - i, 0.0, 1.0);
    const double fz = std::clamp(sz - j, 0.0, 1.0);
    const auto h = [this](int x, int z)
    { return static_cast<double>(heights[static_cast<std::size_t>(x + 3 * z)]); };
    const double near = h(i, j) + (h(i + 1, j) - h(i, j)) * fx;
    const double far = h(i, j + 1) + (h(i + 1, j + 1) - h(i, j + 1)) * fx;
    return static_cast<float>(near + (far - near) * fz + centre_offset);
}

float sea_floor_height_at(double x, double z, const vx_ring_array<island_floor_entry>& islands)
{
    const double tile_x = std::floor(x / 1000.0 + 0.5);
    const double tile_z = std::floor(z / 1000.0 + 0.5);
    // Tested before the casts to integers below, which are undefined for values that do not fit.
    if (!std::isfinite(tile_x) || !std::isfinite(tile_z) || std::abs(tile_x) > c_sea_floor_cell::tile_range ||
        std::abs(tile_z) > c_sea_floor_cell::tile_range)
        return c_sea_floor_cell::far_sea_height;
    // Position within the tile in cells, 0 to 2. For x = 620 the tile is 1, fx is 0.24, a is 2 and
    // sx is 0.48: that far from lattice point 2 (500 m) towards point 3 (750 m).
    const double fx = std::clamp((x - 1000.0 * tile_x + 500.0) / 1000.0, 0.0, 1.0) * 2.0;
    const double fz = std::clamp((z - 1000.0 * tile_z + 500.0) / 1000.0, 0.0, 1.0) * 2.0;
    const int cell_x = std::min(static_cast<int>(std::floor(fx)), 1);
    const int cell_z = std::min(static_cast<int>(std::floor(fz)), 1);
    // The four lattice values of the square, as the cell's build computes them: the absolute
    // floor is the value less 150 whatever the cell's centring.
    const std::int32_t a = 4 * static_cast<std::int32_t>(tile_x) - 2 + 2 * cell_x;
    const std::int32_t b = 4 * static_cast<std::int32_t>(tile_z) - 2 + 2 * cell_z;
    const near_islands found = islands_near(a, b, islands);
    const double sx = (fx - cell_x) * 2.0;
    const double sz = (fz - cell_z) * 2.0;
    const int i = std::clamp(static_cast<int>(std::floor(sx)), 0, 1);
    const int j = std::clamp(static_cast<int>(std::floor(sz)), 0, 1);
    const double u = std::clamp(sx - i, 0.0, 1.0);
    const double v = std::clamp(sz - j, 0.0, 1.0);
    const auto value = [&](int dx, int dz) {
        return lattice_value(static_cast<double>(a + i + dx), static_cast<double>(b + j + dz), found.items());
    };
    const double v00 = value(0, 0);
    const double v10 = value(1, 0);
    const double v01 = value(0, 1);
    const double v11 = value(1, 1);
    const double near_row = v00 + (v10 - v00) * u;
    const double far_row = v01 + (v11 - v01) * u;
    return static_cast<float>(near_row + (far_row - near_row) * v - 150.0);
}
