// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Cameras and monitors for one tick.
//
// BM_CameraMonitorTick: simulate_tick of 200 powered cameras, half of them laser cameras with
// their laser on, each casting its ray through a real physics scene of 2,000 static boxes, and
// 200 switched-on monitors holding a touch. Argument 1: the boxes stand in columns over the
// cameras, so every ray crosses 44 of them (the worst case); 0: the boxes are strewn over a
// 500 m square beside the cameras' columns, so a ray crosses few. budget_percent is the time as a share of
// a 16.7 ms tick; allocs_per_tick the heap allocations of one tick in steady state (the goal is none).

#include "engine/core/random.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_camera.h"
#include "vehicle/components/c_scene_vehicle_component_monitor.h"
#include "vehicle/components/c_vehicle_tick_context.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/components/vehicle_world_layers.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double camera_tick_budget_ns = 16.7e6;
constexpr int bench_camera_count = 200;
constexpr int bench_monitor_count = 200;
constexpr int bench_box_count = 2000;

c_component_definition bench_camera_definition(std::uint32_t flags)
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(42, flags);
    builder.logic_node({}, m::input, t::electric).logic_node({}, m::output, t::video);
    for (int i = 0; i < 4; ++i)
        builder.logic_node({}, m::input, t::on_off).logic_node({}, m::input, t::number);
    builder.logic_node({}, m::output, t::number).logic_node({}, m::output, t::composite);
    return builder.take();
}

c_component_definition bench_monitor_definition()
{
    using m = e_logic_node_mode;
    using t = e_logic_node_type;
    component_definition_builder builder(43);
    builder.logic_node({}, m::input, t::electric).logic_node({}, m::input, t::video);
    builder.logic_node({}, m::output, t::composite).logic_node({}, m::input, t::on_off);
    c_component_definition definition = builder.take();
    definition.voxel_max = {2, 0, 1};
    return definition;
}

// Takes the laser points and keeps none: the world's list is another benchmark's.
class bench_laser_layers final : public vehicle_world_layers
{
public:
    [[nodiscard]] bool accepts_noise_sources() const override { return false; }
    void add_noise_source(const vx_vec3d& /*position*/, float /*reach*/) override {}
    [[nodiscard]] float temperature_at(const vx_vec3d& /*position*/) const override { return 20.0f; }
    [[nodiscard]] float source_strength_at(const vx_vec3d& /*position*/) const override { return 0.0f; }
    void add_laser_point(const vx_vec3d& /*position*/, std::int32_t /*channel*/, bool /*infrared*/) override
    {
        ++points;
    }
    std::uint64_t points = 0;
};

void BM_CameraMonitorTick(benchmark::State& state)
{
    vx_physics_scene scene;
    scene.init_world();
    // Argument 1: columns of boxes over the cameras' rows, each camera looking up through one.
    // Argument 0: the same boxes strewn over a 500 m square beside the columns' place.
    const bool columns = state.range(0) != 0;
    std::uint32_t seed = 17;
    for (int i = 0; i < bench_box_count; ++i)
    {
        const vx_vec3d at =
            columns ? vx_vec3d{(i % 45) * 4.0, 20.0 + (i / 45) * 6.0, 0.0}
                    : vx_vec3d{300.0 + random_float_lcg(seed, 0.0f, 500.0f),
                               random_float_lcg(seed, 0.0f, 200.0f), random_float_lcg(seed, -250.0f, 250.0f)};
        (void)scene.create_box(at, {1.0f, 1.0f, 1.0f}, 0.0f, 1, -1, false, false);
    }
    std::vector<vx_physics_scene_object_box*> bodies;
    for (int i = 0; i < bench_camera_count; ++i)
        bodies.push_back(scene.create_box({(i % 45) * 4.0, 0.0, (i / 45) * 4.0}, {0.5f, 0.5f, 0.5f}, 0.0f, 1,
                                          -1, false, false));
    scene.execute_events();

    c_component_definition fixed = bench_camera_definition(0x100u);
    c_component_definition laser = bench_camera_definition(0x100u | 0x8000000u);
    std::vector<std::unique_ptr<c_scene_vehicle_component_camera>> cameras;
    for (int i = 0; i < bench_camera_count; ++i)
    {
        auto camera = std::make_unique<c_scene_vehicle_component_camera>();
        camera->set_definition(i % 2 == 0 ? &fixed : &laser);
        camera->bind_ports();
        camera->register_ports();
        camera->laser_input.value = i % 2 != 0;
        camera->yaw_input.value = 0.5f;
        cameras.push_back(std::move(camera));
    }
    c_component_definition screen = bench_monitor_definition();
    std::vector<std::unique_ptr<c_scene_vehicle_component_monitor>> monitors;
    for (int i = 0; i < bench_monitor_count; ++i)
    {
        auto monitor = std::make_unique<c_scene_vehicle_component_monitor>();
        monitor->set_definition(&screen);
        monitor->bind_ports();
        monitor->register_ports();
        monitor->active_input.value = true;
        monitors.push_back(std::move(monitor));
    }
    bench_laser_layers layers;
    c_vehicle_tick_context context;
    context.settings.infinite_batteries = true;
    context.physics_scene = &scene;
    context.world_layers = &layers;

    // One tick before measuring: the steady state is what counts.
    const auto run_tick = [&](std::uint64_t tick)
    {
        for (std::size_t i = 0; i < cameras.size(); ++i)
        {
            context.body_object = bodies[i];
            cameras[i]->simulate_tick(context);
        }
        context.body_object = nullptr;
        for (auto& monitor : monitors)
        {
            monitor->press((tick & 32u) != 0, {0.0f, 0.0f, 0.0f});
            monitor->simulate_tick(context);
        }
    };
    run_tick(0);
    std::uint64_t ticks = 0;
    std::uint64_t allocated = 0;
    std::chrono::nanoseconds total{0};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = bench_allocation_count();
        run_tick(ticks);
        allocated += bench_allocation_count() - before;
        total += std::chrono::steady_clock::now() - start;
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(ticks));
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / static_cast<double>(ticks) / camera_tick_budget_ns;
    state.counters["laser_points_per_tick"] =
        benchmark::Counter(static_cast<double>(layers.points) / static_cast<double>(ticks + 1));
}

} // namespace

BENCHMARK(BM_CameraMonitorTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
