// Shape set and convex pieces of a body: the shapes added, then the pieces grown and their hulls
// built, for bodies of about 100, 1,000 and 10,000 voxels. Bodies: a solid box; a hollow hull
// (a one-voxel shell) with wedges along its twelve edges; and a box of wedges whose orientation
// alternates like a checkerboard (many distinct planes).
// Counters: pieces and hulls made; budget_percent, the time as a share of a 16.7 ms tick;
// new_plane_share, the share of growth voxel visits spent scanning the piece box for a
// candidate plane.

#include "engine/core/math/vx_mat.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

constexpr double tick_budget_ns = 16.7e6;

struct placed
{
    std::int32_t kind;
    vx_vec3i position;
    vx_mat3i rotation;
};

std::vector<vx_mat3i> cube_turns()
{
    std::vector<vx_mat3i> turns;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 4; ++c)
            {
                const vx_mat3i m = vx_mat3i_rotation_x(a) * vx_mat3i_rotation_y(b) * vx_mat3i_rotation_z(c);
                if (std::find(turns.begin(), turns.end(), m) == turns.end())
                    turns.push_back(m);
            }
    return turns;
}

// A turn taking the wedge's normal (0, 1, -1) to the given direction.
vx_mat3i wedge_turn(const vx_vec3i& direction)
{
    for (const vx_mat3i& m : cube_turns())
        if (m * vx_vec3i(0, 1, -1) == direction)
            return m;
    return vx_mat3i();
}

// Box dimensions of about n voxels (solid) by the body size argument.
vx_vec3i solid_dims(std::int64_t n)
{
    return n <= 100 ? vx_vec3i(5, 5, 4) : (n <= 1000 ? vx_vec3i(10, 10, 10) : vx_vec3i(22, 22, 21));
}

std::vector<placed> solid_box(std::int64_t n)
{
    const vx_vec3i d = solid_dims(n);
    std::vector<placed> out;
    for (std::int32_t x = 0; x < d.x; ++x)
        for (std::int32_t y = 0; y < d.y; ++y)
            for (std::int32_t z = 0; z < d.z; ++z)
                out.push_back({0, {x, y, z}, vx_mat3i()});
    return out;
}

std::vector<placed> wedged_shell(std::int64_t n)
{
    const std::int32_t side = n <= 100 ? 5 : (n <= 1000 ? 14 : 42);
    std::vector<placed> out;
    for (std::int32_t x = 0; x < side; ++x)
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t z = 0; z < side; ++z)
            {
                const vx_vec3i edge(x == 0 ? -1 : (x == side - 1 ? 1 : 0),
                                    y == 0 ? -1 : (y == side - 1 ? 1 : 0),
                                    z == 0 ? -1 : (z == side - 1 ? 1 : 0));
                const int faces = (edge.x != 0) + (edge.y != 0) + (edge.z != 0);
                if (faces == 0)
                    continue;
                if (faces == 2)
                    out.push_back({1, {x, y, z}, wedge_turn(edge)});
                else
                    out.push_back({0, {x, y, z}, vx_mat3i()});
            }
    return out;
}

std::vector<placed> checkerboard(std::int64_t n)
{
    const vx_vec3i d = solid_dims(n);
    const vx_mat3i a = wedge_turn({0, 1, -1});
    const vx_mat3i b = wedge_turn({0, 1, 1});
    std::vector<placed> out;
    for (std::int32_t x = 0; x < d.x; ++x)
        for (std::int32_t y = 0; y < d.y; ++y)
            for (std::int32_t z = 0; z < d.z; ++z)
                out.push_back({1, {x, y, z}, ((x + y + z) & 1) != 0 ? a : b});
    return out;
}

void run(benchmark::State& state, std::vector<placed> (*make)(std::int64_t))
{
    const std::vector<placed> body = make(state.range(0));
    std::uint32_t pieces = 0;
    std::uint32_t hulls = 0;
    c_vehicle_piece_growth_counters counters;
    double total_ns = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        c_vehicle_block_shape_set set;
        for (const placed& p : body)
            set.add_shape(p.kind, p.position, 0, vx_mat3i(), p.rotation);
        set.build_convex_pieces();
        pieces = set.pieces.size();
        hulls = 0;
        for (const c_vehicle_convex_piece& piece : set.pieces)
            hulls += piece.hull.get() != nullptr ? 1 : 0;
        counters = set.counters;
        benchmark::DoNotOptimize(pieces);
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double visits =
        double(counters.layer_visits + counters.new_plane_scan_visits + counters.claim_visits);
    state.counters["voxels"] = double(body.size());
    state.counters["pieces"] = pieces;
    state.counters["hulls"] = hulls;
    state.counters["new_plane_share"] = visits > 0 ? double(counters.new_plane_scan_visits) / visits : 0.0;
    state.counters["budget_percent"] = total_ns / double(state.iterations()) / tick_budget_ns * 100.0;
}

void BM_SolidBox(benchmark::State& state)
{
    run(state, solid_box);
}
void BM_WedgedShell(benchmark::State& state)
{
    run(state, wedged_shell);
}
void BM_WedgeCheckerboard(benchmark::State& state)
{
    run(state, checkerboard);
}

BENCHMARK(BM_SolidBox)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WedgedShell)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WedgeCheckerboard)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
