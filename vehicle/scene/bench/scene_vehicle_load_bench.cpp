// The whole vehicle load and the save's part on the tick thread.
//
// BM_LoadFromData/<blocks>: load_from_data of a generated vehicle text (as the "vehicle_save"
// worker runs it) of 1,000 or 20,000 one-voxel blocks in four bodies.
// BM_SaveSnapshot/<blocks>: the in-process snapshot plus the state text of the loaded vehicle, as
// the save start takes them on the tick thread; "tick_percent" is the share of a 16.7 ms tick.
// BM_SaveSnapshotPart/<blocks>/<part>: the snapshot (0) or the state text (1) alone.

#include "vehicle/scene/c_scene_vehicle.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr double tick_budget_seconds = 1.0 / 60.0;

// Blocks in four bodies, each body a slab 40 voxels wide.
std::string generated_vehicle(int blocks)
{
    std::string text =
        R"(<?xml version="1.0" encoding="UTF-8"?><vehicle data_version="3" bodies_id="4"><bodies>)";
    const int per_body = blocks / 4;
    for (int b = 0; b < 4; ++b)
    {
        text += "<body unique_id=\"" + std::to_string(b + 1) + "\"><components>";
        for (int i = 0; i < per_body; ++i)
        {
            const int x = i % 40;
            const int z = (i / 40) % 40;
            const int y = i / 1600;
            text += "<c d=\"01_block\"><o r=\"1,0,0,0,1,0,0,0,1\"><vp x=\"" + std::to_string(x) + "\" y=\"" +
                    std::to_string(y) + "\" z=\"" + std::to_string(z) + "\"/></o></c>";
        }
        text += "</components></body>";
    }
    return text + "</bodies></vehicle>";
}

void BM_LoadFromData(benchmark::State& state)
{
    const std::string text = generated_vehicle(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        c_scene_vehicle vehicle{vx_mat4d()};
        fixture_vehicles::load_text(vehicle, text);
        benchmark::DoNotOptimize(vehicle.bodies.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadFromData)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SaveSnapshot(benchmark::State& state)
{
    const std::string text = generated_vehicle(static_cast<int>(state.range(0)));
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, text);
    vx_array<std::uint8_t> snapshot;
    vx_array<std::uint8_t> state_text;
    for (auto _ : state)
    {
        const bool whole = vehicle.write_binary_snapshot(&fixture_vehicles::definitions(), snapshot,
                                                         e_binary_format::snapshot) &&
                           vehicle.write_state_text(&fixture_vehicles::definitions(), state_text);
        benchmark::DoNotOptimize(whole);
    }
    state.counters["tick_percent"] =
        benchmark::Counter(tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["snapshot_bytes"] = static_cast<double>(snapshot.size());
}
BENCHMARK(BM_SaveSnapshot)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The two halves of the save's part: 0 the snapshot alone, 1 the state text alone.
void BM_SaveSnapshotPart(benchmark::State& state)
{
    const std::string text = generated_vehicle(static_cast<int>(state.range(0)));
    c_scene_vehicle vehicle{vx_mat4d()};
    fixture_vehicles::load_text(vehicle, text);
    vx_array<std::uint8_t> bytes;
    for (auto _ : state)
    {
        const bool whole = state.range(1) == 0
                               ? vehicle.write_binary_snapshot(&fixture_vehicles::definitions(), bytes,
                                                               e_binary_format::snapshot)
                               : vehicle.write_state_text(&fixture_vehicles::definitions(), bytes);
        benchmark::DoNotOptimize(whole);
    }
    state.counters["tick_percent"] =
        benchmark::Counter(tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveSnapshotPart)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

} // namespace
