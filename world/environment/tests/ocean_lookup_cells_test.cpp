// The lookup grid's cells, filled when first read: each holds exactly what a walk putting every
// triangle into every cell it reaches (at most 16 cells a triangle, 256 triangles a cell, in
// triangle order) gives, whatever the field, the order of reading or the number of readers.

#include "world/environment/c_scene_ocean.h"
#include "world/environment/ocean_surface.h"
#include "world/environment/ocean_wave_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

struct reference_entry
{
    std::uint32_t triangle = 0;
    std::int32_t patch_x = 0;
    std::int32_t patch_z = 0;
};

// The cell of a coordinate, held within 32 bits.
std::int64_t cell_of(double value)
{
    const double cell = std::floor((value + 104.0) / 6.5);
    return static_cast<std::int64_t>(std::clamp(cell, -2147483648.0, 2147483647.0));
}

// Every triangle walked over the cells of its corners' box, as the grid was first filled.
std::vector<std::vector<reference_entry>> reference_cells(const std::vector<ocean_vertex>& field)
{
    ocean_lookup_index_list indices{};
    ocean_build_lookup_indices(indices);
    std::vector<std::vector<reference_entry>> cells(ocean_grid_cell_count);
    for (std::uint32_t t = 0; t < ocean_lookup_triangle_count; ++t)
    {
        std::int64_t min_column = std::numeric_limits<std::int64_t>::max();
        std::int64_t max_column = std::numeric_limits<std::int64_t>::min();
        std::int64_t min_row = min_column;
        std::int64_t max_row = max_column;
        bool usable = true;
        for (std::uint32_t corner = 0; corner < 3; ++corner)
        {
            const vx_vec3d& p = field[indices[t * 3 + corner]].position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                usable = false;
            else
            {
                min_column = std::min(min_column, cell_of(p.x));
                max_column = std::max(max_column, cell_of(p.x));
                min_row = std::min(min_row, cell_of(p.z));
                max_row = std::max(max_row, cell_of(p.z));
            }
        }
        if (!usable)
            continue;
        min_column = std::min<std::int64_t>(min_column, 64);
        min_row = std::min<std::int64_t>(min_row, 64);
        max_column = std::max<std::int64_t>(max_column, -64);
        max_row = std::max<std::int64_t>(max_row, -64);
        std::uint32_t placed = 0;
        for (std::int64_t column = min_column; column <= max_column && placed < 16; ++column)
            for (std::int64_t row = min_row; row <= max_row && placed < 16; ++row)
            {
                ++placed;
                const std::int64_t wrapped_column = ((column % 32) + 32) % 32;
                const std::int64_t wrapped_row = ((row % 32) + 32) % 32;
                std::vector<reference_entry>& cell = cells[wrapped_column * 32 + wrapped_row];
                if (cell.size() < 256)
                    cell.push_back({t, static_cast<std::int32_t>((wrapped_column - column) / 32),
                                    static_cast<std::int32_t>((wrapped_row - row) / 32)});
            }
    }
    return cells;
}

// The cells of the ocean's computed grid against the reference, read in `order` by `readers`
// threads at once.
void expect_cells_match(c_scene_ocean& ocean, const std::vector<std::uint32_t>& order, std::uint32_t readers)
{
    const std::vector<std::vector<reference_entry>> expected = reference_cells(ocean.vertices);
    ocean_lookup_index_list indices{};
    ocean_build_lookup_indices(indices);
    const ocean_lookup_grid& grid = ocean.wave_thread->target_grid();
    std::vector<std::thread> threads;
    for (std::uint32_t reader = 1; reader < readers; ++reader)
        threads.emplace_back(
            [&grid, &order, reader]
            {
                for (std::size_t i = reader; i < order.size(); i += 3)
                    (void)grid.cell(order[i] / 32, order[i] % 32).used;
            });
    std::uint32_t total = 0;
    for (const std::uint32_t index : order)
    {
        const ocean_grid_cell& cell = grid.cell(index / 32, index % 32);
        const std::vector<reference_entry>& want = expected[index];
        ASSERT_EQ(cell.used, want.size()) << "cell " << index;
        for (std::uint32_t i = 0; i < cell.used; ++i)
        {
            const ocean_triangle got = cell.triangle(i);
            for (std::uint32_t corner = 0; corner < 3; ++corner)
            {
                const ocean_vertex& vertex = ocean.vertices[indices[want[i].triangle * 3 + corner]];
                const vx_vec3d shifted{vertex.position.x + want[i].patch_x * 208.0, vertex.position.y,
                                       vertex.position.z + want[i].patch_z * 208.0};
                ASSERT_EQ(got.vertices[corner].position, shifted) << "cell " << index << " entry " << i;
                ASSERT_EQ(got.vertices[corner].velocity, vertex.velocity)
                    << "cell " << index << " entry " << i;
            }
        }
        total += cell.used;
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(total, 0u);
}

std::vector<std::uint32_t> in_order()
{
    std::vector<std::uint32_t> order(ocean_grid_cell_count);
    for (std::uint32_t i = 0; i < ocean_grid_cell_count; ++i)
        order[i] = i;
    return order;
}

std::vector<std::uint32_t> scattered()
{
    std::vector<std::uint32_t> order = in_order();
    std::reverse(order.begin(), order.end());
    for (std::size_t i = 0; i + 7 < order.size(); i += 7)
        std::swap(order[i], order[i + 5]);
    return order;
}

struct field_case
{
    const char* what;
    std::uint32_t seed;
    std::function<void(c_scene_ocean&)> shape;
};

class OceanLookupCells : public ::testing::TestWithParam<field_case>
{
};

TEST_P(OceanLookupCells, HoldWhatAWalkOverEveryTriangleGives)
{
    auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(GetParam().seed);
    GetParam().shape(*ocean);
    // A second computation, so the corners carry velocities.
    ocean->wave_thread->compute_field(1.0f / 60.0f);
    ocean->wave_thread->keep_previous_vertices();
    ocean->wave_thread->compute_field(2.0f / 60.0f);
    expect_cells_match(*ocean, in_order(), 1);
    // The next field replaces every cell, read in another order by several threads.
    ocean->wave_thread->compute_field(7.5f);
    expect_cells_match(*ocean, scattered(), 3);
}

// The index of the first triangle a vertical ray at (x, z) meets, walking every triangle of the
// cell or only those reaching the point's part; -1 for none.
std::int64_t first_hit(const ocean_grid_cell& cell, double x, double z, bool leave_out)
{
    const vx_vec3d origin{x, 100.0, z};
    const std::uint64_t part = leave_out ? cell.part_of(x, z) : 0;
    for (std::uint32_t i = 0; i < cell.used; ++i)
    {
        if (part != 0 && (cell.reach(i) & part) == 0)
            continue;
        vx_vec3d point;
        vx_vec3 velocity;
        if (ray_triangle_intersect_interp(cell.triangle(i), origin, {0.0, -1.0, 0.0}, point, velocity))
            return i;
    }
    return -1;
}

// Along one side of a cell: its parts' bounds, a hair either side of them, and beyond the cell.
std::vector<double> edge_coordinates(std::uint32_t index)
{
    const double origin = index * 6.5 - 104.0;
    std::vector<double> out;
    for (std::uint32_t k = 0; k <= 8; ++k)
    {
        const double at = origin + k * (6.5 / 8.0);
        for (const double hair : {0.0, 1.0e-9, -1.0e-9, 1.0e-4, -1.0e-4, 0.4})
            out.push_back(at + hair);
    }
    return out;
}

// A triangle left out of a point's part is one its ray could not have met first: the same first
// hit as the walk over all of them, at the parts' edges, at the triangles' own corners and edge
// middles (where rounding decides), and outside the cell. `hits` counts the rays that met one.
void expect_walks_agree(c_scene_ocean& ocean, std::uint32_t& hits)
{
    const ocean_lookup_grid& grid = ocean.wave_thread->target_grid();
    for (std::uint32_t index = 0; index < ocean_grid_cell_count; index += 5)
    {
        const ocean_grid_cell& cell = grid.cell(index / 32, index % 32);
        std::vector<vx_vec3d> points;
        const std::vector<double> xs = edge_coordinates(index / 32);
        const std::vector<double> zs = edge_coordinates(index % 32);
        for (std::size_t i = 0; i < xs.size(); i += 2)
            for (std::size_t j = 0; j < zs.size(); j += 3)
                points.push_back({xs[i], 0.0, zs[j]});
        for (std::uint32_t t = 0; t < cell.used; ++t)
        {
            const ocean_triangle triangle = cell.triangle(t);
            for (std::uint32_t corner = 0; corner < 3; ++corner)
            {
                const vx_vec3d& a = triangle.vertices[corner].position;
                const vx_vec3d& b = triangle.vertices[(corner + 1) % 3].position;
                points.push_back(a);
                points.push_back({(a.x + b.x) * 0.5, 0.0, (a.z + b.z) * 0.5});
            }
        }
        for (const vx_vec3d& p : points)
        {
            const std::int64_t all = first_hit(cell, p.x, p.z, false);
            ASSERT_EQ(first_hit(cell, p.x, p.z, true), all)
                << "cell " << index << " at " << p.x << ", " << p.z;
            hits += all >= 0 ? 1 : 0;
        }
    }
}

TEST_P(OceanLookupCells, LeaveOutOnlyTrianglesARayCannotMeetFirst)
{
    auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(GetParam().seed);
    GetParam().shape(*ocean);
    ocean->wave_thread->compute_field(2.0f / 60.0f);
    std::uint32_t hits = 0;
    expect_walks_agree(*ocean, hits);
    // Corners all in one place make no triangle a ray can meet.
    if (std::string_view(GetParam().what) != "one_place")
    {
        EXPECT_GT(hits, 1000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OceanLookupCells,
    ::testing::Values(field_case{"calm_seed", 1, [](c_scene_ocean&) {}},
                      field_case{"other_seed", 12345, [](c_scene_ocean&) {}},
                      // Folding, choppy waves move corners by metres.
                      field_case{"storm", 12345,
                                 [](c_scene_ocean& ocean)
                                 {
                                     ocean.wind_z = 30.0f;
                                     ocean.amplitude = 0.0005f;
                                     ocean.choppiness = 3.0f;
                                     ocean.build_spectrum(true);
                                 }},
                      // Every corner in one place: the cell there fills up at 256.
                      field_case{"one_place", 1,
                                 [](c_scene_ocean& ocean)
                                 {
                                     for (ocean_vertex& vertex : ocean.vertices)
                                         vertex.base = {1.0, 0.0, 1.0};
                                 }},
                      // Corners not finite, and corners far beyond the patch in both directions.
                      field_case{"broken_and_far", 1,
                                 [](c_scene_ocean& ocean)
                                 {
                                     ocean.vertices[20 * ocean_vertex_side + 20].base.x =
                                         std::numeric_limits<double>::quiet_NaN();
                                     ocean.vertices[30 * ocean_vertex_side + 31].base.z = 5000.0;
                                     ocean.vertices[40 * ocean_vertex_side + 2].base.x = -900.0;
                                     ocean.vertices[50 * ocean_vertex_side + 64].base.x = 1.0e12;
                                 }},
                      // The whole field shifted past a patch edge: cells wrap.
                      field_case{"shifted", 12345,
                                 [](c_scene_ocean& ocean)
                                 {
                                     for (ocean_vertex& vertex : ocean.vertices)
                                     {
                                         vertex.base.x -= 9.0;
                                         vertex.base.z += 5.0;
                                     }
                                 }}),
    [](const ::testing::TestParamInfo<field_case>& info) { return info.param.what; });

TEST(OceanLookupCellsClear, AClearedGridHasNothingToFill)
{
    auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start_without_thread(1);
    ocean_lookup_grid& grid = ocean->wave_thread->target_grid();
    grid.clear();
    for (const ocean_grid_cell& cell : grid.filled_cells())
        EXPECT_EQ(cell.used, 0u);
    // Triangles put in by hand stay as they are.
    ocean_triangle triangle{};
    triangle.vertices[0].position = {1.0, 2.0, 3.0};
    ASSERT_TRUE(grid.cell(3, 4).append(triangle));
    EXPECT_EQ(grid.cell(3, 4).used, 1u);
    EXPECT_EQ(grid.cell(3, 4).triangle(0).vertices[0].position, (vx_vec3d{1.0, 2.0, 3.0}));
}

} // namespace
