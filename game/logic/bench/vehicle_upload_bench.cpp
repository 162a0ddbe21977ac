// A player's vehicle upload as the server decodes it: inflate, the capped read, the bill, the
// definition text and its compressed working file (in memory; the file write itself is left out),
// for a raft of 288 blocks and generated hulls of 5,000 and 65,536 blocks (the component cap).
// Also the workbench take of the same vehicles: the wire snapshot and its compression. Each
// reports its share of the 16.7 ms tick and the process's peak resident memory.

#include "engine/serialise/vehicle_read_limits.h"
#include "game/logic/vehicle_upload.h"
#include "net/messages/byte_array_compression.h"
#include "vehicle/scene/testing/fixture_definitions.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{

constexpr double upload_tick_ms = 1000.0 / 60.0;

// Blocks in a square of rows 256 wide (x -128..127), each on its own voxel.
std::string upload_hull_text(int blocks)
{
    std::string text = "<vehicle data_version=\"3\"><bodies><body unique_id=\"1\"><components>";
    for (int i = 0; i < blocks; ++i)
        text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(i % 256 - 128) + "\" z=\"" +
                std::to_string(i / 256 - 128) + "\"/></o></c>";
    return text + "</components></body></bodies></vehicle>";
}

struct upload_bench_vehicle
{
    c_component_definition_library definitions;
    std::unique_ptr<c_scene_vehicle> vehicle;
    vx_array<std::uint8_t> upload;

    explicit upload_bench_vehicle(int blocks)
    {
        fixture_vehicles::add_definition(definitions, "01_block", 0, {vx_vec3i()});
        definitions.find_by_name(vx_string("01_block"))->value = 2;
        const std::string text = upload_hull_text(blocks);
        vehicle = std::make_unique<c_scene_vehicle>(vx_mat4d());
        vehicle_load_inputs inputs;
        inputs.definitions = &definitions;
        inputs.data = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        vehicle->load_from_data(inputs);
        vx_array<std::uint8_t> snapshot;
        if (!vehicle->write_binary_snapshot(&definitions, snapshot) || !byte_array_compress(snapshot, upload))
            upload.destroy();
    }
};

void report(benchmark::State& state, double total_ms)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["tick_share_pct"] =
        benchmark::Counter(total_ms / upload_tick_ms * 100.0 / static_cast<double>(state.iterations()));
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_UploadDecode(benchmark::State& state)
{
    const auto blocks = static_cast<int>(state.range(0));
    upload_bench_vehicle made(blocks);
    if (made.upload.empty())
    {
        state.SkipWithError("the vehicle did not write");
        return;
    }
    double total_ms = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        vx_array<std::uint8_t> snapshot;
        benchmark::DoNotOptimize(byte_array_decompress(made.upload, snapshot, vehicle_upload_declared_limit));
        c_scene_vehicle vehicle{vx_mat4d()};
        vehicle_read_limits limits;
        limits.max_bodies = vehicle_upload_body_limit;
        limits.max_components = vehicle_upload_component_limit;
        std::uint32_t non_finite = 0;
        {
            const vehicle_read_limits_scope capped(limits);
            benchmark::DoNotOptimize(vehicle.read_binary_snapshot(
                &made.definitions, {snapshot.data(), snapshot.size()}, e_binary_format::wire, &non_finite));
        }
        benchmark::DoNotOptimize(check_uploaded_vehicle(vehicle, non_finite));
        benchmark::DoNotOptimize(count_vehicle_upload_bill(vehicle).cost);
        vx_array<std::uint8_t> text;
        vx_array<std::uint8_t> file;
        benchmark::DoNotOptimize(vehicle.write_definition_text(&made.definitions, text));
        benchmark::DoNotOptimize(byte_array_compress(text, file));
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, total_ms);
}
BENCHMARK(BM_UploadDecode)->Arg(288)->Arg(5000)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_WorkbenchTake(benchmark::State& state)
{
    upload_bench_vehicle made(static_cast<int>(state.range(0)));
    double total_ms = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        vx_array<std::uint8_t> snapshot;
        vx_array<std::uint8_t> compressed;
        benchmark::DoNotOptimize(made.vehicle->write_binary_snapshot(&made.definitions, snapshot));
        benchmark::DoNotOptimize(byte_array_compress(snapshot, compressed));
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, total_ms);
}
BENCHMARK(BM_WorkbenchTake)->Arg(288)->Arg(5000)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
