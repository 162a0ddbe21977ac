// Sea animals ticking on a flat sea in a real physics world: 100 sharks, 10 whales and (with the
// argument 1) one kraken. The animals' ticks are timed apart from the physics step; the counters
// give the step's own cost, the heap allocations a tick in steady state, and the kraken's capsule
// and joint counts.

#include "bench_allocation_counter.h"
#include "engine/physics/vx_physics_scene.h"
#include "world/characters/animals/c_scene_object_animal.h"
#include "world/objects/c_object_record.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Reads the mesh from the source tree at every call and keeps no bytes, so file reading belongs to
// the setup of the scene and not to the timed ticks. An empty or unreadable file gives false
// before any build is tried.
class source_meshes final : public animal_mesh_library
{
public:
    bool load(c_skinned_mesh_instance& mesh, c_resource_manager_deferred* resources,
              const char* path) override
    {
        std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/" + path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string reason;
        return !bytes.empty() && mesh.build(resources, {bytes.data(), bytes.size()}, reason);
    }
};

// Owns the physics world, the records and the animals. Members are destroyed in reverse order, so
// the animals go before the records they were given by raw pointer, and the physics scene goes
// last.
struct sea
{
    explicit sea(bool with_kraken)
    {
        physics.init_world();
        source_meshes meshes;
        const auto add = [&](std::int32_t kind, float size, const vx_vec3d& at)
        {
            vx_mat4d m;
            m.set_translation(at);
            // Each record has its own allocation, so the pointer handed to the animal stays valid
            // when the vector grows. Ids start at 1.
            records.push_back(std::make_unique<c_object_record>(
                static_cast<std::uint32_t>(records.size() + 1), m, dynamic_object_type_animal));
            animals.push_back(std::make_unique<c_scene_object_animal>(records.back().get(), m, kind, size));
            animal_setup_context context;
            context.physics = &physics;
            context.meshes = &meshes;
            animals.back()->setup(context);
            animals.back()->swim_direction = {0.0f, 0.0f, 1.0f};
        };
        // Ten rows of ten sharks, 25 apart, at three depths. Shark 37 stands at x 175 (7 * 25), y
        // -5 (-4 - 1) and z 75 (3 * 25); the row number relies on integer division.
        for (int i = 0; i < 100; ++i)
            add(animal_kind_shark, 1.0f, {(i % 10) * 25.0, -4.0 - (i % 3), (i / 10) * 25.0});
        for (int i = 0; i < 10; ++i)
            add(animal_kind_whale, 1.0f, {i * 80.0, -12.0, -200.0});
        if (with_kraken)
            add(animal_kind_kraken, 1.0f, {-300.0, -15.0, 0.0});
        physics.execute_events();
    }
    ~sea()
    {
        // The animals are released while the physics scene still exists, because the destructor's
        // body runs before any member is destroyed.
        for (auto& animal : animals)
            animal->release(&physics, nullptr);
    }

    // The animals' ticks in nanoseconds, then the physics step and the follow-up; the heap
    // allocations of the animals' ticks are added to `allocations`.
    double tick(std::uint32_t n, double& step_ns, std::uint64_t& allocations)
    {
        animal_tick_context context;
        context.physics = &physics;
        context.tick = n;
        // The counter is read before the clock starts and again after it stops, so neither read
        // adds to the animals' time. The second read falls into the step's time instead.
        const std::uint64_t allocations_before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        for (auto& animal : animals)
            animal->tick(context);
        const auto ticked = std::chrono::steady_clock::now();
        allocations += bench_allocation_count() - allocations_before;
        physics.tick_synchronous(nullptr, 60, true);
        // Counted in `step_ns` together with the physics step, so the animals' own time holds
        // nothing but their `tick` calls.
        for (auto& animal : animals)
            animal->sync_after_physics(true);
        const auto stepped = std::chrono::steady_clock::now();
        step_ns = std::chrono::duration<double, std::nano>(stepped - ticked).count();
        return std::chrono::duration<double, std::nano>(ticked - start).count();
    }

    vx_physics_scene physics;
    std::vector<std::unique_ptr<c_object_record>> records;
    std::vector<std::unique_ptr<c_scene_object_animal>> animals;
};

// Reports the animals' ticks as the benchmark's time through manual timing and gives the physics
// step as a counter beside it. The scene is built and warmed up once per run, before the measured
// loop.
void animals_ticking(benchmark::State& state)
{
    sea world(state.range(0) != 0);
    double step_ns = 0.0;
    std::uint32_t n = 0;
    // Past the first stroke cycle: lists and pools at their steady size.
    std::uint64_t warm_up = 0;
    // The allocations of these 700 ticks go into `warm_up`, which is not reported. `n` runs on
    // into the measured loop, so the animals see one unbroken row of tick numbers.
    for (; n < 700; ++n)
        (void)world.tick(n, step_ns, warm_up);
    double step_total = 0.0;
    // Kept in nanoseconds. A mean of 500000 ns a tick, for example, comes out as a share of 3
    // percent of a 60 Hz tick.
    double tick_total = 0.0;
    std::uint64_t ticks = 0;
    std::uint64_t allocations = 0;
    // Taken around the whole loop, so it also counts what the physics step and the follow-up
    // allocate, which `allocations` leaves out.
    const std::uint64_t all_before = bench_allocation_count();
    for (auto _ : state)
    {
        const double tick_ns = world.tick(n++, step_ns, allocations);
        // The benchmark library expects seconds here, hence the factor from nanoseconds.
        state.SetIterationTime(tick_ns * 1e-9);
        tick_total += tick_ns;
        step_total += step_ns;
        ++ticks;
    }
    const std::uint64_t all = bench_allocation_count() - all_before;
    state.counters["physics_step_ms"] = step_total / static_cast<double>(ticks) * 1e-6;
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.counters["allocations_per_tick_with_step"] = static_cast<double>(all) / static_cast<double>(ticks);
    std::uint32_t capsules = 0;
    std::uint32_t joints = 0;
    for (const auto& animal : world.animals)
    {
        // An animal with bone entries counts one capsule for each entry; one without counts a
        // single capsule if it has a body, and none otherwise.
        capsules += animal->kraken.bone_entries.empty() ? (animal->body != nullptr ? 1u : 0u)
                                                        : animal->kraken.bone_entries.size();
        // An entry may have no joint, so the joints can be fewer than the capsules.
        for (const auto& entry : animal->kraken.bone_entries)
            joints += entry.joint != nullptr ? 1u : 0u;
    }
    state.counters["capsules"] = capsules;
    state.counters["joints"] = joints;
    // Of a 60 Hz tick (16.7 ms).
    state.counters["share_of_tick_percent"] = tick_total / static_cast<double>(ticks) / (1e9 / 60.0) * 100.0;
}
// Runs once without the kraken and once with it, so the difference between the two results shows
// what it adds.
BENCHMARK(animals_ticking)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
