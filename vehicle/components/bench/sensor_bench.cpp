// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// The logic block's sensor sub-types for one tick.
//
// BM_SensorTick: simulate_tick and post_tick of the sensor blocks of 200 vehicles over a real
// physics scene. Every vehicle carries one block of each sensor sub-type without a radar or laser
// (motion, attitude, compass, GPS, clock, weather, wind, temperature, radiation, impact, pressure,
// player, radio, transponder, locator, track switch, detector, physics); 20 of them also carry a
// radar among 500 radar-visible boxes of other vehicles, 50 a laser pointer aimed at a wall and 50
// a laser point sensor facing the pointers' spots. budget_percent is the mean time of a tick as a
// share of a 16.7 ms tick; allocs_per_tick the heap allocations of one tick in steady state (the
// goal is none).

#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_logic_gate.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/vehicle_peers.h"
#include "vehicle/components/vehicle_world_layers.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double sensor_bench_tick_ns = 16.7e6;
constexpr int sensor_bench_vehicles = 200;
constexpr int sensor_bench_radars = 20;
constexpr int sensor_bench_radar_objects = 500;
constexpr int sensor_bench_lasers = 50;
constexpr std::int32_t sensor_bench_plain_kinds[] = {18, 19, 20, 30, 31, 39, 40, 41, 42, 46, 47, 49,
                                                     51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61};

c_component_definition sensor_bench_definition(std::int32_t kind, std::uint32_t flags)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(16, flags);
    builder.logic_node({}, m::input, t::on_off).logic_node({}, m::input, t::on_off);
    builder.logic_node({}, m::input, t::number).logic_node({}, m::input, t::number);
    builder.logic_node({}, m::input, t::number).logic_node({}, m::output, t::on_off);
    for (int i = 0; i < 4; ++i)
        builder.logic_node({}, m::output, t::number);
    builder.logic_node({}, m::input, t::electric).logic_node({}, m::output, t::composite);
    builder.logic_node({}, m::input, t::audio).logic_node({}, m::output, t::audio);
    c_component_definition definition = builder.take();
    definition.logic_gate_type = kind;
    definition.radar_range = 1000.0f;
    return definition;
}

// The world layers as the sensors reach them, with the lists a world keeps: laser points of the
// tick before, player sensor and audio records, transponders and one junction.
class sensor_bench_layers final : public vehicle_world_layers
{
public:
    [[nodiscard]] bool accepts_noise_sources() const override { return false; }
    void add_noise_source(const vx_vec3d& /*position*/, float /*reach*/) override {}
    [[nodiscard]] float temperature_at(const vx_vec3d& /*position*/) const override { return 20.0f; }
    [[nodiscard]] float source_strength_at(const vx_vec3d& /*position*/) const override { return 0.0f; }
    void add_laser_point(const vx_vec3d& position, std::int32_t channel, bool infrared) override
    {
        next_points.push_back({position, channel, infrared});
    }
    [[nodiscard]] const vx_ring_array<vehicle_laser_point>& sensor_laser_points() const override
    {
        return points;
    }
    [[nodiscard]] vx_shared_ptr<logic_player_sensor_record> add_player_sensor() override
    {
        return zones.emplace_back(vx_make_shared<logic_player_sensor_record>());
    }
    [[nodiscard]] vx_shared_ptr<logic_audio_heard_record> add_logic_radio_transmitter() override
    {
        return heard.emplace_back(vx_make_shared<logic_audio_heard_record>());
    }
    [[nodiscard]] vx_shared_ptr<logic_audio_sent_record> add_logic_radio_receiver() override
    {
        return sent.emplace_back(vx_make_shared<logic_audio_sent_record>());
    }
    [[nodiscard]] float transponder_strength_at(const vx_vec3d& position) const override
    {
        float strongest = 0.0f;
        for (const vx_vec3d& at : transponders)
            strongest =
                std::max(strongest, static_cast<float>(1.0 / ((at - position).length() * 0.002 + 0.5)));
        return strongest;
    }
    [[nodiscard]] std::int64_t find_nearest_junction(const vx_vec3d& /*position*/, float /*radius*/) override
    {
        return 0;
    }
    // The pointers' spots of this tick become what the sensors read next tick.
    void next_tick()
    {
        points.swap(next_points);
        next_points.clear_keeping_storage();
    }

    vx_ring_array<vehicle_laser_point> points;
    vx_ring_array<vehicle_laser_point> next_points;
    vx_ring_array<vx_shared_ptr<logic_player_sensor_record>> zones;
    vx_ring_array<vx_shared_ptr<logic_audio_heard_record>> heard;
    vx_ring_array<vx_shared_ptr<logic_audio_sent_record>> sent;
    std::vector<vx_vec3d> transponders;
};

// The authority with no peers to send to: detections and pulses are counted.
class sensor_bench_peers final : public vehicle_peers
{
public:
    [[nodiscard]] bool is_authority() const override { return true; }
    [[nodiscard]] std::uint32_t peer_count() const override { return 0; }
    void push_radar_detection(std::uint32_t /*vehicle_id*/) override { ++detections; }
    void push_transponder_locator(const vx_vec3i& /*voxel*/, std::uint32_t /*vehicle_id*/,
                                  std::uint32_t /*body_id*/) override
    {
        ++pulses;
    }
    std::uint64_t detections = 0;
    std::uint64_t pulses = 0;
};

struct sensor_bench_vehicle
{
    vx_physics_scene_object_box* body = nullptr;
    std::vector<std::unique_ptr<c_scene_vehicle_component_logic_gate>> blocks;
};

void BM_SensorTick(benchmark::State& state)
{
    std::deque<physics_owner_record> owners;
    std::deque<c_component_definition> definitions;
    vx_physics_scene scene;
    scene.init_world();
    const auto owned_box =
        [&](const vx_vec3d& at, const vx_vec3& half, std::uint32_t vehicle, float signature)
    {
        vx_physics_scene_object_box* box = scene.create_box(at, half, 0.0f, 1, -1, false, false);
        physics_owner_record& owner = owners.emplace_back();
        owner.kind = physics_owner_record::kind_vehicle_body;
        owner.vehicle_id = vehicle;
        box->user_data.store(&owner);
        box->radar_signature = signature;
        return box;
    };
    // 500 radar-visible boxes of other vehicles ahead (+z) of the fleet.
    std::uint32_t seed = 12345u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < sensor_bench_radar_objects; ++i)
        owned_box({(next() - 0.5) * 400.0, 0.0, 20.0 + next() * 300.0}, {1.0f, 2.0f, 1.0f},
                  10000u + static_cast<std::uint32_t>(i), 50.0f);
    // A wall the laser pointers hit, 40 m up their beams (+y).
    scene.create_box({0.0, 45.0, -200.0}, {300.0f, 1.0f, 300.0f}, 0.0f, 1, -1, false, false);

    const auto block_of = [&](std::int32_t kind, std::uint32_t flags, const vx_vec3i& voxel)
    {
        c_component_definition& definition = definitions.emplace_back(sensor_bench_definition(kind, flags));
        auto block = std::make_unique<c_scene_vehicle_component_logic_gate>();
        block->voxel_position = voxel;
        block->set_definition(&definition);
        block->bind_ports();
        block->register_ports();
        block->input_bool_1.value = true;
        block->input_float_1.value = 0.1f;
        block->sensor_mode = c_scene_vehicle_component_logic_gate::player_sensor_sphere;
        return block;
    };
    std::vector<sensor_bench_vehicle> fleet(sensor_bench_vehicles);
    sensor_bench_layers layers;
    for (int v = 0; v < sensor_bench_vehicles; ++v)
    {
        sensor_bench_vehicle& vehicle = fleet[static_cast<std::size_t>(v)];
        const vx_vec3d at{(v % 20) * 10.0 - 100.0, 5.0, (v / 20) * 10.0 - 200.0};
        vehicle.body = owned_box(at, {0.5f, 0.5f, 0.5f}, 1u + static_cast<std::uint32_t>(v), 10.0f);
        std::int32_t x = 0;
        for (const std::int32_t kind : sensor_bench_plain_kinds)
            vehicle.blocks.push_back(block_of(kind, 0, {x++, 0, 0}));
        if (v < sensor_bench_radars)
            vehicle.blocks.push_back(block_of(50, 0, {x++, 0, 0}));
        if (v < sensor_bench_lasers)
            vehicle.blocks.push_back(block_of(23, logic_gate_flag_long_range_laser, {x++, 0, 0}));
        else if (v < 2 * sensor_bench_lasers)
            vehicle.blocks.push_back(block_of(48, 0, {x++, 0, 0}));
        if (v % 10 == 0)
            layers.transponders.push_back(at);
    }
    scene.execute_events();
    for (sensor_bench_vehicle& vehicle : fleet)
        vehicle.body->transform.set_translation(vehicle.body->get_transform().translation());

    sensor_bench_peers peers;
    c_vehicle_tick_context context;
    context.physics_scene = &scene;
    context.settings.infinite_batteries = true;
    context.world_layers = &layers;
    context.peers = &peers;
    context.day_length = 3600;
    std::uint32_t clock = 0;
    std::vector<std::chrono::nanoseconds> by_kind(logic_gate_sub_type_count);
    // The share of each sub-type is timed block by block in a second, unmeasured run.
    bool timed = false;
    const auto run_tick = [&]
    {
        context.game_tick = ++clock;
        context.day_tick = static_cast<std::int32_t>(clock % 3600u);
        for (std::size_t v = 0; v < fleet.size(); ++v)
        {
            context.body_object = fleet[v].body;
            context.vehicle_id = 1u + static_cast<std::uint32_t>(v);
            for (const auto& block : fleet[v].blocks)
            {
                const auto start =
                    timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
                block->simulate_tick(context);
                block->post_tick(context);
                if (timed)
                    by_kind[static_cast<std::size_t>(block->sub_type())] +=
                        std::chrono::steady_clock::now() - start;
            }
        }
        layers.next_tick();
    };
    // A second of ticks grows every list and makes every record before measuring.
    for (int t = 0; t < 60; ++t)
        run_tick();
    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        run_tick();
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    timed = true;
    for (int t = 0; t < 60; ++t)
        run_tick();
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / sensor_bench_tick_ns;
    // Every tick ran counts: the warm-up, the measured and the timed ones.
    state.counters["detections_per_tick"] =
        static_cast<double>(peers.detections) / static_cast<double>(ticks + 120);
    state.counters["laser_points"] = static_cast<double>(layers.points.size());
    // The costliest sub-types, in microseconds a tick over the whole fleet.
    for (const std::int32_t kind : {23, 48, 50, 55, 60, 61})
        state.counters["us_kind_" + std::to_string(kind)] =
            static_cast<double>(by_kind[static_cast<std::size_t>(kind)].count()) / 1000.0 / 60.0;
}

} // namespace

BENCHMARK(BM_SensorTick)->Iterations(600)->Unit(benchmark::kMicrosecond);
