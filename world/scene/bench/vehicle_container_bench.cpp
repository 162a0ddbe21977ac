// Cost of the vehicle container's per-tick update and of its carrier search, as a share of one
// 60 Hz tick (16.7 ms), and the tick thread's time to remove an entry whose load is queued.

#include "engine/core/tests/gate_task.h"
#include "engine/physics/vx_physics_scene.h"
#include "net/messages/byte_array_compression.h"
#include "vehicle/scene/testing/fixture_definitions.h"
#include "world/scene/c_vehicle_local_container.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace
{

constexpr double container_tick_budget_seconds = 1.0 / 60.0;

benchmark::Counter container_budget_percent()
{
    return benchmark::Counter(container_tick_budget_seconds / 100.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Three bodies of 1, 8 and 27 voxels.
std::string three_body_vehicle()
{
    std::string text = "<vehicle data_version=\"3\"><bodies>";
    for (const int side : {1, 2, 3})
    {
        text += "<body><components>";
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (int z = 0; z < side; ++z)
                    text += "<c d=\"01_block\"><o><vp x=\"" + std::to_string(x) + "\" y=\"" +
                            std::to_string(y) + "\" z=\"" + std::to_string(z) + "\"/></o></c>";
        text += "</components></body>";
    }
    return text + "</bodies></vehicle>";
}

void fill(c_vehicle_local_container& vehicles, vx_physics_scene& physics, int count)
{
    const std::string text = three_body_vehicle();
    for (int i = 0; i < count; ++i)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = static_cast<std::uint32_t>(i + 1);
        arguments.transform.set_translation({(i % 20) * 10.0, 0.0, (i / 20) * 10.0});
        auto vehicle = vx_make_owned<c_scene_vehicle>(arguments.transform);
        fixture_vehicles::load_text(*vehicle, text);
        vehicle->attach_to_scene(physics);
        vehicles.add_vehicle(arguments, std::move(vehicle))->state = vehicle_state_ready;
    }
    physics.execute_events();
}

void BM_VehicleUpdate(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    fill(vehicles, physics, static_cast<int>(state.range(0)));
    for (auto _ : state)
        vehicles.update({&physics, true, {}});
    state.counters["budget_%"] = container_budget_percent();
}
BENCHMARK(BM_VehicleUpdate)->Arg(200);

void BM_VehicleCarrierSearch(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    fill(vehicles, physics, static_cast<int>(state.range(0)) / 3);
    for (auto _ : state)
        vehicles.find_carriers();
    state.counters["budget_%"] = container_budget_percent();
}
BENCHMARK(BM_VehicleCarrierSearch)->Arg(600);

// A one-block vehicle whose body carries others within 5 m of it, as a hull's compartments would.
class carrier_vehicle final : public c_scene_vehicle
{
public:
    using c_scene_vehicle::c_scene_vehicle;
    bool carrier_reach(std::uint32_t body, vx_vec3d& centre, double& reach) const override
    {
        if (!carries)
            return false;
        centre = body_world_transform(body).translation();
        reach = 5.0;
        return true;
    }
    bool query_water_level(std::uint32_t body, const vx_vec3d&, const void*& compartment,
                           float& level) const override
    {
        compartment = bodies.at(body).get();
        level = 0.0f;
        return true;
    }
    bool carries = false;
};

// BM_VehicleCarrierSearchOneBody/<vehicles>/<carriers>: one-block vehicles 10 m apart on a square;
// with carriers set, every body is a carrier.
void BM_VehicleCarrierSearchOneBody(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    c_vehicle_local_container vehicles(false);
    const int count = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const std::string text =
        R"(<vehicle data_version="3"><bodies><body><components><c d="01_block"><o><vp/></o></c></components></body></bodies></vehicle>)";
    for (int i = 0; i < count; ++i)
    {
        vehicle_add_arguments arguments;
        arguments.vehicle_id = static_cast<std::uint32_t>(i + 1);
        arguments.transform.set_translation({(i % side) * 10.0, 0.0, (i / side) * 10.0});
        auto vehicle = vx_make_owned<carrier_vehicle>(arguments.transform);
        fixture_vehicles::load_text(*vehicle, text);
        vehicle->carries = state.range(1) != 0;
        vehicle->attach_to_scene(physics);
        vehicles.add_vehicle(arguments, std::move(vehicle))->state = vehicle_state_ready;
    }
    physics.execute_events();
    for (auto _ : state)
        vehicles.find_carriers();
    state.counters["budget_%"] = container_budget_percent();
}
BENCHMARK(BM_VehicleCarrierSearchOneBody)
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Unit(benchmark::kMicrosecond);

// Removal of the last of 21 queued loads; with withdrawal it returns at once, without it waits
// for the 20 loads before it and its own.
void BM_VehicleRemoveQueued(benchmark::State& state)
{
    const bool withdraw = state.range(0) != 0;
    const std::string text = three_body_vehicle();
    vx_array<std::uint8_t> plain;
    plain.set_count(static_cast<std::uint32_t>(text.size()));
    std::memcpy(plain.data(), text.data(), text.size());
    vx_array<std::uint8_t> block;
    (void)byte_array_compress(plain, block);
    const std::span<const std::uint8_t> file(block.data(), block.size());
    vx_physics_scene physics;
    physics.init_world();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto vehicles = std::make_unique<c_vehicle_local_container>();
        auto gate = std::make_unique<gate_task>();
        vehicles->save_worker->post(gate.get());
        for (std::uint32_t id = 1; id <= 21; ++id)
        {
            vehicle_add_arguments arguments;
            arguments.vehicle_id = id;
            vehicles->add_vehicle(arguments);
            (void)vehicles->post_load_task(id, file, {}, &physics, nullptr, &fixture_vehicles::definitions(),
                                           0, 0);
        }
        vehicle_local_entry& last = *vehicles->get_entry(21);
        gate->open();
        state.ResumeTiming();
        if (!withdraw)
            last.load_task->wait_while_in_flight();
        vehicles->remove_vehicle(21, physics);
        state.PauseTiming();
        vehicles->remove_all(physics);
        vehicles.reset();
        gate.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehicleRemoveQueued)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
