// One regroup pass of the vehicle streaming as a share of one 60 Hz tick (16.7 ms): 500 registry
// records spread over the map with 32 players, and the worst growth chain, 200 vehicles each
// touching the next with the first beside a player (every link is a working-file read and a
// container entry).

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/files.h"
#include "world/scene/c_scene_streaming.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/vehicle_registry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr double streaming_tick_budget_seconds = 1.0 / 60.0;

constexpr std::string_view one_block = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3"><bodies><body><components><c><o><vp/></o></c></components></body></bodies></vehicle>
)";

struct streaming_fixture
{
    streaming_fixture()
    {
        folder = platform::make_temp_folder("mv_streaming_bench_") + "/";
        user_data_folder_override() = vx_string(folder.c_str());
    }
    ~streaming_fixture()
    {
        vehicles.remove_all(physics);
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    vehicle_registry_record& add(double x, double z, const vx_aabbd& bounds)
    {
        vx_mat4d transform;
        transform.set_translation({x, 0.0, z});
        vehicle_registry_record& record = registry.add_record(transform);
        record.bounds = bounds;
        (void)write_user_file_compressed(lock, make_vehicle_file_path(record.id), vx_string(one_block));
        return record;
    }
    // Back to nothing loaded.
    void unload_all()
    {
        vehicles.remove_all(physics);
        for (const vx_owned_ptr<vehicle_registry_record>& record : registry.records)
        {
            record->entry = nullptr;
            record->load_state = 0;
        }
        streaming.loading_groups.destroy();
        streaming.unloading_groups.destroy();
    }
    streaming_context context() { return {peers, registry, vehicles, lock, &physics, nullptr, nullptr, {}}; }

    std::string folder;
    vx_fair_mutex lock;
    vx_physics_scene physics;
    c_vehicle_local_container vehicles{false};
    vehicle_registry registry;
    std::vector<streaming_peer> peers;
    c_scene_streaming streaming;
};

void add_players(streaming_fixture& fixture, std::uint16_t count, double spacing)
{
    for (std::uint16_t i = 1; i <= count; ++i)
    {
        streaming_peer peer;
        peer.peer_id = i;
        peer.has_character = true;
        peer.position = {i * spacing, 0.0, -i * spacing};
        peer.tile_x = static_cast<std::int32_t>(i * spacing / 1000.0);
        peer.tile_z = -peer.tile_x;
        fixture.peers.push_back(peer);
    }
}

void report_streaming(benchmark::State& state)
{
    state.counters["tick_percent"] =
        benchmark::Counter(streaming_tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 500 records on a 20 km square, 32 players along its diagonal: the pass loads what is near.
void BM_RegroupPassSpreadWorld(benchmark::State& state)
{
    streaming_fixture fixture;
    add_players(fixture, 32, 600.0);
    for (int i = 0; i < 500; ++i)
        fixture.add((i % 25) * 800.0, -(i / 25) * 1000.0, {{-2.0, -2.0, -2.0}, {2.0, 2.0, 2.0}});
    for (auto _ : state)
    {
        fixture.streaming.regroup(fixture.context());
        state.PauseTiming();
        fixture.unload_all();
        state.ResumeTiming();
    }
    report_streaming(state);
}
BENCHMARK(BM_RegroupPassSpreadWorld)->Unit(benchmark::kMillisecond);

// 200 vehicles in a line, each box touching the next, the first beside a player; listed from
// the far end, so each growth pass adds one link.
void BM_RegroupPassGrowthChain(benchmark::State& state)
{
    streaming_fixture fixture;
    add_players(fixture, 1, 0.0);
    for (int i = 199; i >= 0; --i)
        fixture.add(i * 4.0, 0.0, {{-2.0, -1.0, -1.0}, {2.0, 1.0, 1.0}});
    for (auto _ : state)
    {
        fixture.streaming.regroup(fixture.context());
        state.PauseTiming();
        if (fixture.streaming.loading_groups.size() != 1 ||
            fixture.streaming.loading_groups.at(0)->vehicles.size() != 200)
            state.SkipWithError("the chain did not load as one group");
        fixture.unload_all();
        state.ResumeTiming();
    }
    report_streaming(state);
}
BENCHMARK(BM_RegroupPassGrowthChain)->Unit(benchmark::kMillisecond);

} // namespace
