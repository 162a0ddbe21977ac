// build_door_openings over 1,000 custom door frame pieces: one ring of a 253 x 253 frame, and 100
// small rings of 6 x 5 (ten pieces each) stacked in z. Each iteration rebuilds both lists;
// budget_percent is the time as a share of a 16.7 ms tick.

#include "definitions/c_component_definition.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/component_factory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{

// Compares one long ring with many short ones at the same piece count, so a difference in time
// comes from the layout. Each benchmark makes its definitions, fills a body through add_ring and
// hands it to run, which times only the rebuild. The body is filled once and reused by every
// iteration of the loop.
constexpr double door_tick_budget_ns = 16.7e6;

c_component_definition frame_piece(std::int32_t custom_door_type, std::initializer_list<vx_vec3i> cells)
{
    c_component_definition definition;
    definition.type = 30;
    definition.custom_door_type = custom_door_type;
    for (const vx_vec3i& cell : cells)
    {
        c_definition_voxel voxel;
        voxel.flags = 1;
        voxel.position = cell;
        definition.voxels.push_back(voxel);
    }
    return definition;
}

// Builds a matrix from two axis images, stored three entries at a time; the third is their cross
// product, so perpendicular unit inputs give a rotation, never a mirror. turn(ny, px) gives c2 =
// (0, 0, 1), as do the other turns used here, which keeps a ring in its z plane.
vx_mat3i turn(const vx_vec3i& c0, const vx_vec3i& c1)
{
    vx_mat3i m;
    const vx_vec3i c2(c0.y * c1.z - c0.z * c1.y, c0.z * c1.x - c0.x * c1.z, c0.x * c1.y - c0.y * c1.x);
    const vx_vec3i columns[] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i)
    {
        m[i * 3] = columns[i].x;
        m[i * 3 + 1] = columns[i].y;
        m[i * 3 + 2] = columns[i].z;
    }
    return m;
}

struct frame_definitions
{
    c_component_definition corner = frame_piece(1, {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}});
    c_component_definition straight = frame_piece(0, {{0, 0, 0}});
};

void place_door_part(c_scene_vehicle_body& body, c_component_definition& definition, const vx_vec3i& cell,
                     const vx_mat3i& orientation)
{
    std::unique_ptr<c_scene_vehicle_component_base> piece = create_component(definition, {cell, &body}, 0);
    // Set before add_component, so the body never meets the piece unturned.
    piece->orientation = orientation;
    body.add_component(piece);
}

// A W x H ring of corners and straight pieces in the plane z, its least corner at (x, y).
void add_ring(c_scene_vehicle_body& body, frame_definitions& d, std::int32_t x, std::int32_t y,
              std::int32_t z, std::int32_t w, std::int32_t h)
{
    const vx_vec3i px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0);
    place_door_part(body, d.corner, {x + w - 1, y, z}, turn(px, py));
    // Unturned, the corner's arms point to -x and +y; these columns turn them to +y and +x, along
    // the two sides that meet here.
    place_door_part(body, d.corner, {x, y, z}, turn(ny, px));
    place_door_part(body, d.corner, {x, y + h - 1, z}, turn(nx, ny));
    place_door_part(body, d.corner, {x + w - 1, y + h - 1, z}, turn(py, nx));
    // Corner arms already fill two cells at each end of a side, so straight pieces cover 2 to h -
    // 3. A ring takes 2(w + h) - 12 pieces: 1,000 for 253 x 253, 10 for 6 x 5. With a side under 4
    // the arms would overlap.
    for (std::int32_t j = 2; j < h - 2; ++j)
    {
        place_door_part(body, d.straight, {x, y + j, z}, turn(py, nx));
        place_door_part(body, d.straight, {x + w - 1, y + j, z}, turn(py, nx));
    }
    for (std::int32_t i = 2; i < w - 2; ++i)
    {
        place_door_part(body, d.straight, {x + i, y, z}, turn(px, py));
        place_door_part(body, d.straight, {x + i, y + h - 1, z}, turn(px, py));
    }
}

void run(benchmark::State& state, c_scene_vehicle_body& body)
{
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body.build_door_openings(1);
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(body.openings.size());
    }
    state.counters["pieces"] = body.components.size();
    state.counters["openings"] = body.openings.size();
    // A mean of 167,000 ns per rebuild gives 1 percent.
    state.counters["budget_percent"] =
        total_ns / static_cast<double>(state.iterations()) / door_tick_budget_ns * 100.0;
}

void BM_DoorOpeningsOneRing(benchmark::State& state)
{
    frame_definitions d;
    c_scene_vehicle_body body;
    add_ring(body, d, -126, -126, 0, 253, 253);
    run(state, body);
}
BENCHMARK(BM_DoorOpeningsOneRing)->Unit(benchmark::kMicrosecond);

void BM_DoorOpeningsHundredRings(benchmark::State& state)
{
    frame_definitions d;
    c_scene_vehicle_body body;
    for (std::int32_t z = 0; z < 100; ++z)
    {
        // Layers run from z = -50 to 49, one ring in each.
        add_ring(body, d, 0, 0, z - 50, 6, 5);
    }
    run(state, body);
}
BENCHMARK(BM_DoorOpeningsHundredRings)->Unit(benchmark::kMicrosecond);

} // namespace
