// The per-tick work of carrying out the streaming, as a share of one 60 Hz tick (16.7 ms): the
// map pass with 1000 on-map records and 32 peers (against the linear search it replaces), one
// state sync of a three-body vehicle to 32 peers, and an unload group of 20 vehicles with their
// state-file writes (the tick's share: the writes run on the writer's thread). The regroup pass with 2000
// object records besides 500 vehicle records.

#include "engine/core/bin_file.h"
#include "engine/core/folders.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/files.h"
#include "settings/c_peer_sent_state.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/c_scene_streaming.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/vehicle_registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr double tick_budget_seconds = 1.0 / 60.0;

constexpr std::string_view three_bodies = R"(<?xml version="1.0" encoding="UTF-8"?>
<vehicle data_version="3"><bodies>
<body><components><c d="01_block"><o><vp/></o></c></components></body>
<body><components><c d="01_block"><o><vp x="4"/></o></c></components></body>
<body><components><c d="01_block"><o><vp y="4"/></o></c></components></body>
</bodies></vehicle>
)";

void report(benchmark::State& state)
{
    state.counters["tick_percent"] =
        benchmark::Counter(tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct groups_fixture
{
    groups_fixture()
    {
        folder = platform::make_temp_folder("mv_streaming_groups_bench_") + "/";
        user_data_folder_override() = vx_string(folder.c_str());
        session.add(0, "host").host = true;
        for (std::uint16_t i = 1; i <= 32; ++i)
        {
            fake_peer& peer = session.add(i, "player");
            peer.record = &character;
            peer.position = {i * 20.0, 0.0, 0.0};
        }
    }
    ~groups_fixture()
    {
        vehicles.remove_all(physics);
        objects.clear(physics);
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    streaming_context context()
    {
        peers = streaming_peers_of(session);
        streaming_context with{peers, registry, vehicles, lock, &physics, nullptr, nullptr, {}};
        with.objects = &objects;
        with.session = &session;
        with.network_tick = ++tick;
        with.dedicated = true;
        return with;
    }
    void clear_events()
    {
        for (fake_peer& peer : session.peers)
            peer.events.clear();
    }

    std::string folder;
    vx_fair_mutex lock;
    vx_physics_scene physics;
    c_vehicle_local_container vehicles{false};
    vehicle_registry registry;
    c_object_registry objects;
    fake_session session;
    c_object_record character;
    std::vector<streaming_peer> peers;
    c_scene_streaming streaming;
    std::uint64_t tick = 0;
};

// 1000 on-map records already shown to 32 peers, in ticks that are no map update ticks: the
// lookups alone.
void BM_MapPassShownRecords(benchmark::State& state)
{
    groups_fixture fixture;
    for (int i = 0; i < 1000; ++i)
        (void)fixture.registry.add_record({});
    fixture.streaming.process_groups_and_map(fixture.context());
    fixture.clear_events();
    for (auto _ : state)
    {
        fixture.streaming.map_tick_counter = 0;
        fixture.streaming.process_groups_and_map(fixture.context());
    }
    report(state);
}
BENCHMARK(BM_MapPassShownRecords)->Unit(benchmark::kMicrosecond);

// The same question answered by a linear search of each peer's list, as the list alone would.
void BM_MapPassLinearSearch(benchmark::State& state)
{
    std::vector<std::vector<std::uint32_t>> shown(32);
    for (std::vector<std::uint32_t>& list : shown)
        for (std::uint32_t id = 1; id <= 1000; ++id)
            list.push_back(id);
    for (auto _ : state)
    {
        std::uint32_t found = 0;
        for (std::uint32_t id = 1; id <= 1000; ++id)
            for (const std::vector<std::uint32_t>& list : shown)
                found += std::find(list.begin(), list.end(), id) != list.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    report(state);
}
BENCHMARK(BM_MapPassLinearSearch)->Unit(benchmark::kMicrosecond);

// One sync run of a three-body vehicle whose state changed, to 32 peers with a baseline.
void BM_SyncThreeBodyVehicle(benchmark::State& state)
{
    groups_fixture fixture;
    vehicle_add_arguments arguments;
    arguments.vehicle_id = 1;
    auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
    fixture_vehicles::load_text(*vehicle, three_bodies);
    vehicle_local_entry* entry = fixture.vehicles.add_vehicle(arguments, std::move(vehicle));
    entry->state = vehicle_state_ready;
    for (fake_peer& peer : fixture.session.peers)
    {
        peer.sent.open_sent_vehicle_state(1);
        peer.sent.find_sent_vehicle_state(1)->delta_sent = true;
    }
    double step = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        entry->vehicle->bodies.at(1)->motion.transform.set_translation({step, 1.0, 2.0});
        step += 1.0;
        fixture.clear_events();
        fixture.streaming.sync_countdown = 0;
        state.ResumeTiming();
        fixture.streaming.sync_one_state(fixture.context());
    }
    report(state);
}
BENCHMARK(BM_SyncThreeBodyVehicle)->Unit(benchmark::kMicrosecond);

// An unload group of 20 loaded vehicles: remove events, state texts made and handed to the
// writer, entries removed.
void BM_UnloadGroupOfTwenty(benchmark::State& state)
{
    groups_fixture fixture;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto group = vx_make_owned<streaming_group>();
        for (int i = 0; i < 20; ++i)
        {
            vehicle_registry_record& record = fixture.registry.add_record({});
            vehicle_add_arguments arguments;
            arguments.vehicle_id = record.id;
            auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
            fixture_vehicles::load_text(*vehicle, three_bodies);
            record.entry = fixture.vehicles.add_vehicle(arguments, std::move(vehicle));
            record.entry->state = vehicle_state_unloading;
            record.load_state = 2;
            group->add_vehicle_record(record);
        }
        fixture.streaming.unloading_groups.push_back(std::move(group));
        fixture.clear_events();
        state.ResumeTiming();
        fixture.streaming.process_groups_and_map(fixture.context());
        state.PauseTiming();
        // The writes themselves run on the writer's thread, outside the tick.
        fixture.streaming.state_files.wait_all();
        fixture.registry.records.destroy();
        state.ResumeTiming();
    }
    report(state);
}
BENCHMARK(BM_UnloadGroupOfTwenty)->Unit(benchmark::kMillisecond)->Iterations(30);

// A regroup pass over 500 vehicle records and 2000 stored objects with 32 players spread out.
void BM_RegroupPassWithObjects(benchmark::State& state)
{
    groups_fixture fixture;
    for (std::uint16_t i = 1; i <= 32; ++i)
        fixture.session.peers[i].position = {i * 600.0, 0.0, -i * 600.0};
    for (int i = 0; i < 500; ++i)
    {
        vx_mat4d at;
        at.set_translation({(i % 25) * 800.0, 0.0, -(i / 25) * 1000.0});
        fixture.registry.add_record(at).bounds = {{-2.0, -2.0, -2.0}, {2.0, 2.0, 2.0}};
    }
    for (int i = 0; i < 2000; ++i)
    {
        vx_mat4d at;
        at.set_translation({(i % 50) * 400.0, 0.0, -(i / 50) * 500.0});
        fixture.objects.create_object_record(at, dynamic_object_type_crate).bounds = {{-0.5, -0.5, -0.5},
                                                                                      {0.5, 0.5, 0.5}};
    }
    for (auto _ : state)
    {
        fixture.streaming.regroup(fixture.context());
        state.PauseTiming();
        // Back to everything stored.
        fixture.streaming.loading_groups.destroy();
        fixture.streaming.unloading_groups.destroy();
        for (const vx_owned_ptr<c_object_record>& record : fixture.objects.records())
        {
            (void)fixture.objects.remove_live(*record);
            record->state = 0;
            fixture.objects.index_record(*record);
        }
        state.ResumeTiming();
    }
    report(state);
}
BENCHMARK(BM_RegroupPassWithObjects)->Unit(benchmark::kMillisecond);

} // namespace
