// BM_SkisAndPads: sleds of our own skis and friction pads on a static box in the real physics
// scene: 100, 200 and 400 sleds, each a chassis on four skis with four pads facing down under it.
// After the sleds settle they are pushed along and across; measured: every ski's and pad's
// simulate_tick (the probe contacts, the pads' rays, the impulses) per tick. budget_percent is
// their wall time as a share of a 16.7 ms tick, budget_cpu_percent the same with this thread's
// CPU time; allocations_per_tick counts heap allocations inside the measured steps,
// physics_blocks_per_tick the blocks Bullet took meanwhile (the rays' own storage).

#include "bench_allocation_counter.h"
#include "definitions/c_component_definition_library.h"
#include "definitions/definition_folder.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/root/physics_memory_hooks.h"
#include "vehicle/components/c_scene_vehicle_component_friction_block.h"
#include "vehicle/components/c_scene_vehicle_component_ski.h"
#include "vehicle/components/physics_owner_record.h"
#include "vehicle/components/testing/recording_vehicle_services.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

// This thread's CPU time: on a shared machine the wall time also counts the time others ran.
std::int64_t sled_thread_cpu_ns()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr double sled_tick_budget_ns = 16.7e6;
constexpr float sled_mass = 200.0f;
// Bullet's blocks come through the counted hooks from before the first scene, as in the server.
const bool sled_hooks_installed = (install_physics_memory_hooks(), true);

vx_mat3i sled_pad_facing_down()
{
    vx_mat3i turn;
    turn.m[4] = -1;
    turn.m[8] = -1;
    return turn;
}

struct sled
{
    vx_physics_scene_object_box* body = nullptr;
    physics_owner_record owner;
    std::vector<std::unique_ptr<c_scene_vehicle_component_ski>> skis;
    std::vector<std::unique_ptr<c_scene_vehicle_component_friction_block>> pads;
};

void BM_SkisAndPads(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    c_component_definition_library library;
    const std::string folder = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    c_component_definition* ski_definition = library.load_definition(
        file_lock, nullptr, vx_string(folder.c_str()), vx_string("ski"), bank, nullptr);
    c_component_definition* pad_definition = library.load_definition(
        file_lock, nullptr, vx_string(folder.c_str()), vx_string("friction_block"), bank, nullptr);
    if (ski_definition == nullptr || pad_definition == nullptr)
    {
        state.SkipWithError("the ski or pad definition did not load");
        return;
    }

    vx_physics_scene scene;
    scene.init_world();
    (void)scene.create_box({500.0, -0.5, 500.0}, {600.0f, 0.5f, 600.0f}, 0.0f, 0, 0, false, false);
    std::vector<sled> sleds(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s)
    {
        sled& one = sleds[s];
        one.owner = {1, static_cast<std::uint32_t>(s + 1), 0, nullptr};
        const double x = 100.0 + (s % 20) * 8.0;
        const double z = 100.0 + (s / 20) * 12.0;
        one.body = scene.create_box({x, 1.0, z}, {0.625f, 0.125f, 1.125f}, sled_mass, 0, 0, false, false);
        one.body->user_data.store(&one.owner);
        for (const int sx : {-2, 2})
        {
            for (const int sz : {-3, 3})
            {
                auto& ski = one.skis.emplace_back(std::make_unique<c_scene_vehicle_component_ski>());
                ski->voxel_position = {sx, -1, sz};
                ski->set_definition(ski_definition);
                ski->bind_ports();
                ski->register_ports();
                ski->spring_factor = 0.0f;
                (void)ski->get_sub_body_mass();
                ski->body_gravity = 10.0f;
                ski->create_physics(scene, one.body, {});
                auto& pad =
                    one.pads.emplace_back(std::make_unique<c_scene_vehicle_component_friction_block>());
                pad->voxel_position = {sx / 2, -3, sz / 3 * 2};
                pad->orientation = sled_pad_facing_down();
                pad->set_definition(pad_definition);
            }
        }
    }
    recording_vehicle_services services;
    const auto step_parts = [&]
    {
        for (sled& one : sleds)
        {
            c_vehicle_tick_context context = services.context(&scene, one.body);
            context.vehicle_id = one.owner.vehicle_id;
            context.impulse_scale = sled_mass;
            for (auto& ski : one.skis)
                ski->simulate_tick(context);
            for (auto& pad : one.pads)
                pad->simulate_tick(context);
        }
    };
    for (int t = 0; t < 240; ++t)
    {
        scene.tick_synchronous(nullptr, 60, true);
        step_parts();
    }
    for (sled& one : sleds)
        scene.set_linear_velocity(one.body, {1.5f, 0.0f, 3.0f});

    std::chrono::nanoseconds total{0};
    std::int64_t total_cpu = 0;
    std::uint64_t allocations = 0;
    std::uint64_t physics_blocks = 0;
    for (auto _ : state)
    {
        scene.tick_synchronous(nullptr, 60, true);
        const std::uint64_t before = bench_allocation_count();
        const std::uint64_t blocks_before = physics_blocks_allocated();
        const std::int64_t cpu_start = sled_thread_cpu_ns();
        const auto start = std::chrono::steady_clock::now();
        step_parts();
        total += std::chrono::steady_clock::now() - start;
        total_cpu += sled_thread_cpu_ns() - cpu_start;
        allocations += bench_allocation_count() - before;
        physics_blocks += physics_blocks_allocated() - blocks_before;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["components"] = static_cast<double>(count * 8);
    state.counters["budget_percent"] =
        100.0 * static_cast<double>(total.count()) / iterations / sled_tick_budget_ns;
    state.counters["budget_cpu_percent"] =
        100.0 * static_cast<double>(total_cpu) / iterations / sled_tick_budget_ns;
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / iterations;
    state.counters["physics_blocks_per_tick"] =
        sled_hooks_installed ? static_cast<double>(physics_blocks) / iterations : -1.0;
    std::uint64_t contacts = 0;
    std::uint64_t gripping = 0;
    for (sled& one : sleds)
    {
        for (auto& ski : one.skis)
            contacts += ski->tracked_contacts.size();
        for (auto& pad : one.pads)
            gripping += pad->grip_object != nullptr ? 1 : 0;
    }
    state.counters["ski_contacts"] = static_cast<double>(contacts);
    state.counters["pads_gripping"] = static_cast<double>(gripping);

    for (sled& one : sleds)
        for (auto& ski : one.skis)
            ski->release_physics(scene);
    scene.execute_events();
}
BENCHMARK(BM_SkisAndPads)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
