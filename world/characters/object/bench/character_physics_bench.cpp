// 200 characters with the male body standing on a flat floor: the characters' sync after a step
// (ghosts and hit ghosts follow the bodies), the physics step with and without their hit ghosts,
// and heap allocations per tick. Shares are of the 16.7 ms tick.

#include "bench_allocation_counter.h"
#include "engine/physics/vx_physics_ghost.h"
#include "engine/physics/vx_physics_mesh.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "world/characters/object/c_scene_object_character.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int crowd_size = 200;
// 1000 / 60 gives about 16.67 ms, the base of the share counters.
constexpr double crowd_tick_ms = 1000.0 / 60.0;
constexpr float crowd_floor_top = 0.0f;

// Returns a square floor of side 2 * half, centred on the origin; the caller owns the group.
vx_owned_ptr<vx_physics_mesh_group> floor_group(float half)
{
    auto group = vx_make_owned<vx_physics_mesh_group>();
    group->parts.set_count(1);
    vx_physics_mesh_part& part = group->parts.at(0);
    part.vertices.set_count(6);
    const vx_vec3 a(-half, crowd_floor_top, -half);
    const vx_vec3 b(half, crowd_floor_top, -half);
    const vx_vec3 c(-half, crowd_floor_top, half);
    const vx_vec3 d(half, crowd_floor_top, half);
    // Two triangles, a b c and b d c, share the edge from b to c and are wound the same way. The
    // vertices are not indexed, so b and c appear twice.
    const vx_vec3 corners[6] = {a, b, c, b, d, c};
    for (std::uint32_t i = 0; i < 6; ++i)
        part.vertices.at(i) = corners[i];
    // The object is given the address of a part inside the group's array, so that array has its
    // final count before this and is not resized afterwards.
    auto object = vx_make_owned<vx_physics_scene_object_triangle_mesh>(vx_vec3d(), 0.0f, 0, 0, &part);
    object->build();
    group->add_object(std::move(object));
    group->update_bounds();
    return group;
}

// Owns the scene and the characters. The scene is declared first, so it is destroyed last and
// still exists while the characters go.
struct standing_crowd
{
    explicit standing_crowd(bool hit_ghosts)
    {
        scene.init_world();
        scene.create_triangle_meshes_prebuilt(floor_group(200.0f));
        std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/meshes/survivor_male.anim",
                         std::ios::binary);
        // Read once and used for all the builds below, so the file is not opened for each
        // character.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        for (int i = 0; i < crowd_size; ++i)
        {
            // Twenty to a row, two units apart: i = 45 is column 5 of row 2 and stands at x = 10,
            // z = 4.
            const vx_vec3d at(static_cast<double>(i % 20) * 2.0, crowd_floor_top + 0.83,
                              static_cast<double>(i / 20) * 2.0);
            auto& character =
                characters.emplace_back(std::make_unique<c_scene_object_character>(nullptr, at, 2));
            std::string reason;
            (void)character->part_meshes[c_scene_object_character::part_body].instance.build(nullptr, bytes,
                                                                                             reason);
            character->create_physics(scene, false);
            if (!hit_ghosts)
            {
                // The loop variable is a reference to the array's slot, so nulling it clears the
                // character's own pointer; otherwise later syncs and destroy_physics would find a
                // ghost already destroyed.
                for (vx_physics_scene_object*& ghost : character->bone_hit_bodies)
                {
                    if (ghost != nullptr)
                        scene.destroy_ghost(static_cast<vx_physics_ghost_object*>(ghost));
                    ghost = nullptr;
                }
            }
        }
        // Ninety ticks, a second and a half of game time, run before any measuring, so the first
        // ticks after creation stay out of the figures.
        for (int t = 0; t < 90; ++t)
            tick();
    }
    // Bodies must be given back here, since the character's destructor asserts that it holds none.
    // The events are executed last, while the scene is still there.
    ~standing_crowd()
    {
        for (auto& character : characters)
            character->destroy_physics(scene);
        scene.execute_events();
    }
    void sync()
    {
        for (auto& character : characters)
            character->sync_after_physics(scene);
    }
    // The step comes first, so the sync reads where the bodies are after it.
    void tick()
    {
        scene.tick_synchronous(nullptr, 60, true);
        sync();
    }

    vx_physics_scene scene;
    std::vector<std::unique_ptr<c_scene_object_character>> characters;
};

// The scene is not stepped inside the loop, so this is the cost of a sync with the bodies left
// where the warm-up put them. The events run with the timer paused and after the count is taken,
// so they enter neither figure.
void BM_SyncAfterPhysics(benchmark::State& state)
{
    standing_crowd crowd(true);
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        crowd.sync();
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        crowd.scene.execute_events();
        state.ResumeTiming();
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}

// Every character moved a millimetre before each sync: every ghost follows.
void BM_SyncAfterPhysicsMoving(benchmark::State& state)
{
    standing_crowd crowd(true);
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    double step = 0.001;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Written straight into the body's transform without a step. The sign flips each
        // iteration, so the crowd moves to and fro by 0.001 and does not drift over 600
        // iterations.
        for (auto& character : crowd.characters)
            character->capsule_body->transform.m[12] += step;
        step = -step;
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        crowd.sync();
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        crowd.scene.execute_events();
        state.ResumeTiming();
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}

// An argument of 1 keeps the hit ghosts and 0 removes them. The benchmark's own time and the
// allocation count cover step and sync together; only the share counter isolates the step.
void BM_PhysicsStep(benchmark::State& state)
{
    standing_crowd crowd(state.range(0) != 0);
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        const auto start = std::chrono::steady_clock::now();
        crowd.scene.tick_synchronous(nullptr, 60, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        crowd.sync();
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    // Seconds become milliseconds per tick, then a percentage of the tick: 0.5 s over 300 ticks is
    // 1.67 ms each, or 10 percent.
    state.counters["step_share_of_tick_percent"] =
        seconds * 1000.0 / static_cast<double>(ticks) / crowd_tick_ms * 100.0;
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}

// The calling thread's processor time: on a loaded machine the wall clock also counts the time
// other programs ran.
double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The step runs before either clock is read, so both counters cover the sync alone, though the
// benchmark's reported time includes the step. The processor clock is read inside the wall clock's
// span, so the wall figure also holds the cost of those two reads.
void BM_SyncShare(benchmark::State& state)
{
    standing_crowd crowd(true);
    std::uint64_t ticks = 0;
    double seconds = 0.0;
    double cpu_seconds = 0.0;
    for (auto _ : state)
    {
        crowd.scene.tick_synchronous(nullptr, 60, true);
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_seconds();
        crowd.sync();
        cpu_seconds += thread_seconds() - cpu_start;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
    }
    state.counters["sync_share_of_tick_percent"] =
        seconds * 1000.0 / static_cast<double>(ticks) / crowd_tick_ms * 100.0;
    state.counters["sync_cpu_share_of_tick_percent"] =
        cpu_seconds * 1000.0 / static_cast<double>(ticks) / crowd_tick_ms * 100.0;
}

// With a fixed iteration count the library does not rerun the function to find one, which would
// rebuild and warm up the crowd every time.
BENCHMARK(BM_SyncAfterPhysics)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncAfterPhysicsMoving)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncShare)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
