// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Radars and sonars for one tick.
//
// BM_RadarSonarTick: simulate_tick of 50 sweeping radars (default beam, a scan every 10 ticks,
// their counters spread so that five scan each tick) over a real physics scene of 5,000 boxes
// of other vehicles, and of 50 sonars in a scene of 2,000 boxes (2,000 echoes a ping) with 500
// noise points around. Argument 0: the sonars hold their ping input on (one ping, then only the
// echo front; a pinging sonar does not listen). Argument 1: each pings once a second and listens
// in between, so every tick each of them merges 256 contacts (the merge's cap; the worst case).
// Argument 2: as 1, with 300 owner-less islands (20 m blocks from 15 m down to 5 m up) strewn
// among them, so that part of the visibility rays end on a block.
// budget_percent is the mean time of a tick as a share of a 16.7 ms tick; worst_tick_us the
// slowest tick measured and worst_scan_us the slowest single radar scan; allocs_per_tick the
// heap allocations of one tick in steady state (the goal is none); contacts_per_tick and
// rays_per_tick the sonars' listed contacts and visibility rays a tick, summed.

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_radar.h"
#include "vehicle/components/c_scene_vehicle_component_sonar.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/vehicle_world_layers.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace
{

constexpr double sensor_tick_budget_ns = 16.7e6;
constexpr int bench_radar_count = 50;
constexpr int bench_sonar_count = 50;
constexpr int bench_radar_objects = 5000;
constexpr int bench_sonar_objects = 2000;
constexpr int bench_noise_points = 500;
constexpr std::uint64_t bench_ping_period = 60;

c_component_definition bench_radar_definition()
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(56);
    builder.logic_node({}, m::input, t::electric).logic_node({}, m::input, t::on_off);
    builder.logic_node({}, m::output, t::number).logic_node({}, m::input, t::number);
    builder.logic_node({}, m::output, t::composite).logic_node({}, m::output, t::composite);
    return builder.take();
}

c_component_definition bench_sonar_definition()
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(57);
    builder.logic_node({}, m::input, t::electric).logic_node({}, m::input, t::on_off);
    builder.logic_node({}, m::input, t::on_off).logic_node({}, m::output, t::composite);
    builder.logic_node({}, m::output, t::composite);
    return builder.take();
}

// The noise points sonars hear; nothing else.
class bench_sensor_layers final : public vehicle_world_layers
{
public:
    [[nodiscard]] bool accepts_noise_sources() const override { return false; }
    void add_noise_source(const vx_vec3d& /*position*/, float /*reach*/) override {}
    [[nodiscard]] float temperature_at(const vx_vec3d& /*position*/) const override { return 20.0f; }
    [[nodiscard]] float source_strength_at(const vx_vec3d& /*position*/) const override { return 0.0f; }
    [[nodiscard]] const vx_ring_array<vehicle_sonar_noise>& sensor_sonar_noise() const override
    {
        return noise;
    }
    vx_ring_array<vehicle_sonar_noise> noise;
};

// Boxes of vehicles 100 and up strewn over a square `side` metres wide around `centre`, 2 m tall
// and reaching below the sea.
void bench_strew(vx_physics_scene& scene, std::deque<physics_owner_record>& owners, int count, double side,
                 const vx_vec3d& centre)
{
    std::uint32_t seed = 12345u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i)
    {
        const vx_vec3d at{centre.x + (next() - 0.5) * side, 0.0, centre.z + (next() - 0.5) * side};
        vx_physics_scene_object_box* box =
            scene.create_box(at, {1.0f, 2.0f, 1.0f}, 0.0f, 1, -1, false, false);
        physics_owner_record& owner = owners.emplace_back();
        owner.kind = physics_owner_record::kind_vehicle_body;
        owner.vehicle_id = 100u + static_cast<std::uint32_t>(i);
        box->user_data.store(&owner);
        box->radar_signature = 50.0f;
    }
}

// Owner-less blocks 20 m wide, from 15 m below the sea to 5 m above, over a square `side` metres
// wide: they hide what lies behind them and return nothing.
void bench_islands(vx_physics_scene& scene, int count, double side)
{
    std::uint32_t seed = 4242u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i)
    {
        const vx_vec3d at{(next() - 0.5) * side, -5.0, (next() - 0.5) * side};
        (void)scene.create_box(at, {10.0f, 10.0f, 10.0f}, 0.0f, 1, -1, false, false);
    }
}

// A sensor's own body box: vehicle `id` at `at`.
vx_physics_scene_object_box* bench_body(vx_physics_scene& scene, std::deque<physics_owner_record>& owners,
                                        std::uint32_t id, const vx_vec3d& at)
{
    vx_physics_scene_object_box* box = scene.create_box(at, {0.5f, 0.5f, 0.5f}, 0.0f, 1, -1, false, false);
    physics_owner_record& owner = owners.emplace_back();
    owner.kind = physics_owner_record::kind_vehicle_body;
    owner.vehicle_id = id;
    box->user_data.store(&owner);
    return box;
}

void BM_RadarSonarTick(benchmark::State& state)
{
    std::deque<physics_owner_record> owners;
    vx_physics_scene radar_scene;
    radar_scene.init_world();
    bench_strew(radar_scene, owners, bench_radar_objects, 4000.0, {0.0, 0.0, 0.0});
    std::vector<vx_physics_scene_object_box*> radar_bodies;
    for (int i = 0; i < bench_radar_count; ++i)
        radar_bodies.push_back(bench_body(radar_scene, owners, 1u + static_cast<std::uint32_t>(i),
                                          {(i % 10) * 50.0 - 250.0, 10.0, (i / 10) * 50.0 - 125.0}));
    radar_scene.execute_events();

    vx_physics_scene sonar_scene;
    sonar_scene.init_world();
    bench_strew(sonar_scene, owners, bench_sonar_objects, 3000.0, {0.0, 0.0, 0.0});
    std::vector<vx_physics_scene_object_box*> sonar_bodies;
    for (int i = 0; i < bench_sonar_count; ++i)
        sonar_bodies.push_back(bench_body(sonar_scene, owners, 1000u + static_cast<std::uint32_t>(i),
                                          {(i % 10) * 50.0 - 250.0, -5.0, (i / 10) * 50.0 - 125.0}));
    if (state.range(0) == 2)
        bench_islands(sonar_scene, 300, 3000.0);
    sonar_scene.execute_events();

    c_component_definition radar_definition = bench_radar_definition();
    std::vector<std::unique_ptr<c_scene_vehicle_component_radar>> radars;
    for (int i = 0; i < bench_radar_count; ++i)
    {
        auto radar = std::make_unique<c_scene_vehicle_component_radar>();
        radar->set_definition(&radar_definition);
        radar->bind_ports();
        radar->register_ports();
        radar->on_off_input.value = true;
        radar->interval_counter = static_cast<std::uint32_t>(i) % radar->scan_interval;
        radars.push_back(std::move(radar));
    }
    c_component_definition sonar_definition = bench_sonar_definition();
    std::vector<std::unique_ptr<c_scene_vehicle_component_sonar>> sonars;
    for (int i = 0; i < bench_sonar_count; ++i)
    {
        auto sonar = std::make_unique<c_scene_vehicle_component_sonar>();
        sonar->set_definition(&sonar_definition);
        sonar->bind_ports();
        sonar->register_ports();
        sonar->on_off_input.value = true;
        sonars.push_back(std::move(sonar));
    }
    bench_sensor_layers layers;
    std::uint32_t seed = 777u;
    for (int i = 0; i < bench_noise_points; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double angle = static_cast<double>(seed >> 8) / 16777216.0 * 6.283185307179586;
        const double reach = 200.0 + (seed & 1023u);
        layers.noise.push_back({{std::sin(angle) * reach, -4.0, std::cos(angle) * reach}, 50.0f});
    }
    c_vehicle_tick_context context;
    context.settings.infinite_batteries = true;
    context.world_layers = &layers;

    const bool listening = state.range(0) != 0;
    std::chrono::nanoseconds worst_scan{0};
    std::uint64_t listed = 0;
    std::uint64_t rays = 0;
    const auto run_tick = [&](std::uint64_t tick)
    {
        context.physics_scene = &radar_scene;
        for (std::size_t i = 0; i < radars.size(); ++i)
        {
            context.body_object = radar_bodies[i];
            context.vehicle_id = 1u + static_cast<std::uint32_t>(i);
            const auto start = std::chrono::steady_clock::now();
            radars[i]->simulate_tick(context);
            if (radars[i]->interval_counter == 0)
                worst_scan = std::max(worst_scan, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                      std::chrono::steady_clock::now() - start));
        }
        context.physics_scene = &sonar_scene;
        for (std::size_t i = 0; i < sonars.size(); ++i)
        {
            // Each pings on its own tick of the second.
            sonars[i]->ping_input.value = listening ? (tick + i) % bench_ping_period == 0 : true;
            context.body_object = sonar_bodies[i];
            context.vehicle_id = 1000u + static_cast<std::uint32_t>(i);
            sonars[i]->simulate_tick(context);
            listed += sonars[i]->contacts.size();
            rays += sonars[i]->last_tick_rays;
        }
    };
    // Ten seconds of ticks before measuring grow every list to its steady size: a radar scans
    // every tenth tick of a sweep that turns once in about two seconds, so its beam takes a few
    // turns to have fallen on the fullest stretch of the scene at a scan.
    constexpr std::uint64_t warm_up = 10 * bench_ping_period;
    for (std::uint64_t t = 0; t < warm_up; ++t)
        run_tick(t);
    worst_scan = std::chrono::nanoseconds{0};
    listed = 0;
    rays = 0;
    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds worst{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        run_tick(warm_up + ticks);
        allocated += bench_allocation_count() - before;
        const auto spent = std::chrono::steady_clock::now() - start;
        total += spent;
        worst = std::max(worst, std::chrono::duration_cast<std::chrono::nanoseconds>(spent));
        ++ticks;
    }
    std::uint64_t echoes = 0;
    for (const auto& sonar : sonars)
        echoes += sonar->echoes().size();
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / sensor_tick_budget_ns;
    state.counters["worst_tick_us"] = static_cast<double>(worst.count()) / 1000.0;
    state.counters["worst_scan_us"] = static_cast<double>(worst_scan.count()) / 1000.0;
    state.counters["echoes_per_ping"] = static_cast<double>(echoes) / static_cast<double>(sonars.size());
    state.counters["contacts_per_tick"] = static_cast<double>(listed) / static_cast<double>(ticks);
    state.counters["rays_per_tick"] = static_cast<double>(rays) / static_cast<double>(ticks);
}

} // namespace

BENCHMARK(BM_RadarSonarTick)->Arg(0)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMicrosecond);
