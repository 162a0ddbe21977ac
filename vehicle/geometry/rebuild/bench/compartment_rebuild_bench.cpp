// The compartment rebuild of bodies of plain blocks: hollow hulls (a shell with a deck and two
// bulkheads, six rooms) and solid blocks of about 100, 1,000 and 10,000 blocks, a 40 x 40 x 40
// shell, that shell with square doors of 16, 144 and 1,225 cells, flat plates of 100, 1,024 and
// 10,000 blocks, and lattices of 4^3 to 30^3 one-voxel rooms. Counters: the time of each phase in
// ms (collection, outer walk, interior scan, compartment walks, openings), the rebuild's thread
// CPU time in ms, the heap the rebuilt set holds in kB (taken from the allocator after the
// rebuild, against an empty set), and the sample cache's nodes. Goals: a 1,000-block hull within
// one tick (16.7 ms) on the loading worker, growth per tenfold within x15, opening grouping in
// proportion to the door's cells, and the lattice's rebuild close to linear in its rooms.

#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/rebuild/tests/block_body.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// The calling thread's CPU time: a loaded machine stretches the phases' wall times, not this.
std::uint64_t thread_cpu_ns()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

// A shell of size (x, y, z), centred on the grid origin, with a deck half way up and two
// bulkheads across x at a third and two thirds: six rooms.
std::unique_ptr<block_body> hollow_hull(std::int32_t sx, std::int32_t sy, std::int32_t sz, bool inner)
{
    auto body = std::make_unique<block_body>();
    const vx_vec3i o(-sx / 2, -sy / 2, -sz / 2);
    for (std::int32_t x = 0; x < sx; ++x)
    {
        for (std::int32_t y = 0; y < sy; ++y)
        {
            for (std::int32_t z = 0; z < sz; ++z)
            {
                const bool wall = x == 0 || y == 0 || z == 0 || x == sx - 1 || y == sy - 1 || z == sz - 1;
                const bool deck = inner && z == sz / 2;
                const bool bulkhead = inner && (x == sx / 3 || x == 2 * sx / 3);
                if (wall || deck || bulkhead)
                {
                    body->add(o + vx_vec3i(x, y, z));
                }
            }
        }
    }
    return body;
}

std::unique_ptr<block_body> solid(std::int32_t sx, std::int32_t sy, std::int32_t sz)
{
    auto body = std::make_unique<block_body>();
    const vx_vec3i o(-sx / 2, -sy / 2, -sz / 2);
    for (std::int32_t x = 0; x < sx; ++x)
    {
        for (std::int32_t y = 0; y < sy; ++y)
        {
            for (std::int32_t z = 0; z < sz; ++z)
            {
                body->add(o + vx_vec3i(x, y, z));
            }
        }
    }
    return body;
}

void run(benchmark::State& state, const block_body& body)
{
    const vehicle_voxel_occupied occupied = body.occupied();
    compartment_rebuild_timing timing;
    std::uint64_t held = 0;
    std::uint64_t surface_nodes = 0;
    std::uint64_t volume_nodes = 0;
    std::uint32_t compartments = 0;
    std::int64_t rebuilds = 0;
    std::uint64_t cpu = 0;
    for (auto _ : state)
    {
        const std::size_t before = mallinfo2().uordblks;
        c_vehicle_compartment_set set;
        c_vehicle_block_shape_set shapes;
        vehicle_surface_walk_context context;
        const std::uint64_t cpu_start = thread_cpu_ns();
        set.rebuild(body.components, body.dynamic_components, occupied, body.openings, body.seals, shapes,
                    context, &timing);
        cpu += thread_cpu_ns() - cpu_start;
        const std::size_t after = mallinfo2().uordblks;
        held = after > before ? after - before : 0;
        // The trees keep only their roots: their nodes are the cache's records.
        surface_nodes = set.sample_cache.surface_nodes.size();
        volume_nodes = set.sample_cache.volume_nodes.size();
        compartments = set.compartments.size();
        if (context.stalled_walks != 0 || context.budget_ends != 0)
        {
            state.SkipWithError("a walk did not close");
        }
        ++rebuilds;
    }
    const double n = static_cast<double>(rebuilds);
    state.counters["blocks"] = static_cast<double>(body.components.size());
    state.counters["compartments"] = compartments;
    state.counters["collect_ms"] = static_cast<double>(timing.collection) / n / 1e6;
    state.counters["outer_ms"] = static_cast<double>(timing.outer_walk) / n / 1e6;
    state.counters["scan_ms"] = static_cast<double>(timing.interior_scan) / n / 1e6;
    state.counters["walks_ms"] = static_cast<double>(timing.compartment_walks) / n / 1e6;
    state.counters["openings_ms"] = static_cast<double>(timing.openings) / n / 1e6;
    state.counters["rebuild_cpu_ms"] = static_cast<double>(cpu) / n / 1e6;
    state.counters["set_kB"] = static_cast<double>(held) / 1024.0;
    state.counters["surface_nodes"] = static_cast<double>(surface_nodes);
    state.counters["volume_nodes"] = static_cast<double>(volume_nodes);
}

void hollow(benchmark::State& state)
{
    static const std::int32_t sizes[][3] = {{6, 4, 4}, {18, 10, 9}, {56, 30, 28}};
    const auto* s = sizes[state.range(0)];
    const std::unique_ptr<block_body> body = hollow_hull(s[0], s[1], s[2], true);
    run(state, *body);
}

void solid_block(benchmark::State& state)
{
    static const std::int32_t sizes[][3] = {{5, 5, 4}, {10, 10, 10}, {22, 22, 20}};
    const auto* s = sizes[state.range(0)];
    const std::unique_ptr<block_body> body = solid(s[0], s[1], s[2]);
    run(state, *body);
}

void shell_40(benchmark::State& state)
{
    const std::unique_ptr<block_body> body = hollow_hull(40, 40, 40, false);
    run(state, *body);
}

// A 40 x 40 x 40 shell whose +x wall has a square door of the given side: opening faces in
// proportion to its area, grouped into one opening.
void shell_door(benchmark::State& state)
{
    const auto side = static_cast<std::int32_t>(state.range(0));
    auto body = std::make_unique<block_body>();
    const vx_vec3i o(-20, -20, -20);
    for (std::int32_t x = 0; x < 40; ++x)
    {
        for (std::int32_t y = 0; y < 40; ++y)
        {
            for (std::int32_t z = 0; z < 40; ++z)
            {
                const bool wall = x == 0 || y == 0 || z == 0 || x == 39 || y == 39 || z == 39;
                const bool door = x == 39 && y >= 2 && y < 2 + side && z >= 2 && z < 2 + side;
                if (wall && !door)
                {
                    body->add(o + vx_vec3i(x, y, z));
                }
            }
        }
    }
    auto rect = vx_make_owned<c_vehicle_opening_rect>();
    rect->base = o + vx_vec3i(39, 2, 2);
    rect->normal = {1, 0, 0};
    rect->side = {0, 1, 0};
    rect->up = {0, 0, 1};
    rect->side_extent = side - 1;
    rect->up_extent = side - 1;
    body->openings.push_back(std::move(rect));
    run(state, *body);
    state.counters["door_cells"] = static_cast<double>(side * side);
}

// A flat plate one block thick: the outer walk's loop runs round an ever longer rim.
void plate(benchmark::State& state)
{
    const std::unique_ptr<block_body> body =
        solid(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(0)), 1);
    run(state, *body);
}

// A lattice of (2n + 1)^3 voxels: a closed one-voxel room at every voxel with all coordinates odd,
// walled by a block at each voxel with exactly one even coordinate. The voxels with two or three
// even coordinates stay empty, so the outer surface runs through a channel at every lattice edge
// and the outer walk's front splits into and joins many loops.
void lattice(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    auto body = std::make_unique<block_body>();
    for (std::int32_t x = -n; x <= n; ++x)
    {
        for (std::int32_t y = -n; y <= n; ++y)
        {
            for (std::int32_t z = -n; z <= n; ++z)
            {
                if (((x + n) & 1) + ((y + n) & 1) + ((z + n) & 1) == 2)
                {
                    body->add(vx_vec3i(x, y, z));
                }
            }
        }
    }
    run(state, *body);
}

} // namespace

BENCHMARK(lattice)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(20)->Arg(24)->Arg(30)->Unit(
    benchmark::kMillisecond);
BENCHMARK(plate)->Arg(10)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(shell_door)->Arg(4)->Arg(12)->Arg(35)->Unit(benchmark::kMillisecond);
BENCHMARK(hollow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(solid_block)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(shell_40)->Unit(benchmark::kMillisecond);
