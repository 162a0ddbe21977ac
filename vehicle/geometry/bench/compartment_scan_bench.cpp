// The compartment volume scan on two compartments of 1,024 air cells each: a boxy room
// (8 x 8 x 16) and a long thin diagonal stair of single cells across most of the body grid.
// "columns" walks only the columns that hold a piece (what scan_volume does); "full_box" walks
// every column of the bounds, as a scan sized by the box would. columns counts the columns
// walked (the column walk also stops each one where its air ends); its cost follows the pieces,
// the full box's the bounds.

#include "vehicle/geometry/c_vehicle_compartment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{

using cell_set = std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>>;

// Encloses the air cells: each neighbour outside the set gets the side facing the air.
std::unique_ptr<c_vehicle_compartment> enclosed(const cell_set& air)
{
    const struct
    {
        vx_vec3i offset;
        std::int32_t entry;
    } walls[] = {{{-1, 0, 0}, 0}, {{1, 0, 0}, 1},  {{0, -1, 0}, 2},
                 {{0, 1, 0}, 3},  {{0, 0, -1}, 4}, {{0, 0, 1}, 5}};
    auto compartment = std::make_unique<c_vehicle_compartment>();
    for (const auto& [x, y, z] : air)
    {
        for (const auto& wall : walls)
        {
            const vx_vec3i n = vx_vec3i(x, y, z) + wall.offset;
            if (air.count({n.x, n.y, n.z}) == 0)
            {
                compartment->add_face_piece(n, wall.entry);
            }
        }
    }
    return compartment;
}

cell_set boxy()
{
    cell_set air;
    for (std::int32_t x = 0; x < 8; ++x)
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t z = 0; z < 16; ++z)
                air.insert({x, y, z});
    return air;
}

// 1,024 cells stepping x, y, z in turn from (-170, -170, -170).
cell_set long_thin()
{
    cell_set air;
    vx_vec3i c(-170, -170, -170);
    for (std::int32_t i = 0; i < 1024; ++i)
    {
        air.insert({c.x, c.y, c.z});
        (i % 3 == 0 ? c.x : i % 3 == 1 ? c.y : c.z) += 1;
    }
    return air;
}

std::int64_t column_count(const c_vehicle_compartment& compartment, bool full_box)
{
    if (full_box)
    {
        return std::int64_t{compartment.bounds_max.x - compartment.bounds_min.x + 1} *
               (compartment.bounds_max.y - compartment.bounds_min.y + 1);
    }
    std::vector<const c_vehicle_face_piece_node*> nodes;
    compartment.face_map.query_box(nodes, compartment.bounds_min, compartment.bounds_max);
    std::set<std::pair<std::int32_t, std::int32_t>> columns;
    for (const c_vehicle_face_piece_node* node : nodes)
    {
        columns.insert({node->cell.x, node->cell.y});
    }
    return static_cast<std::int64_t>(columns.size());
}

void run(benchmark::State& state, const cell_set& air, bool full_box)
{
    const std::unique_ptr<c_vehicle_compartment> compartment = enclosed(air);
    vehicle_compartment_index_map index_map;
    for (auto _ : state)
    {
        compartment->full_cells.destroy();
        if (full_box)
        {
            compartment->volume = 0.0f;
            compartment->centroid = vx_vec3();
            for (std::int32_t x = compartment->bounds_min.x; x <= compartment->bounds_max.x; ++x)
                for (std::int32_t y = compartment->bounds_min.y; y <= compartment->bounds_max.y; ++y)
                    compartment->scan_column(index_map, 0, x, y);
        }
        else
        {
            compartment->scan_volume(index_map, 0);
        }
        benchmark::DoNotOptimize(compartment->volume);
    }
    state.counters["columns"] = static_cast<double>(column_count(*compartment, full_box));
    state.counters["volume"] = compartment->volume;
}

void BM_ScanBoxyColumns(benchmark::State& state)
{
    run(state, boxy(), false);
}
void BM_ScanBoxyFullBox(benchmark::State& state)
{
    run(state, boxy(), true);
}
void BM_ScanLongThinColumns(benchmark::State& state)
{
    run(state, long_thin(), false);
}
void BM_ScanLongThinFullBox(benchmark::State& state)
{
    run(state, long_thin(), true);
}
BENCHMARK(BM_ScanBoxyColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanBoxyFullBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanLongThinColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanLongThinFullBox)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
