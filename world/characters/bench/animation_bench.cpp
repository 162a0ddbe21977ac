// One tick of animation: 232 character controllers (a reselect and an update each) and 1,000
// creature animation sets (an update each), as a share of the 16.7 ms tick, with the heap
// allocations per tick once running.

#include "bench_allocation_counter.h"
#include "world/characters/c_animation_controller.h"
#include "world/characters/creature_animation_set.h"
#include "world/characters/tests/clip_mesh.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr std::uint32_t controller_count = 232;
constexpr std::uint32_t creature_count = 1000;

void animation_tick(benchmark::State& state)
{
    // The meshes, controllers and creature sets are built before the timed loop, so their
    // allocations stay out of the count.
    c_skinned_mesh_instance character_mesh;
    build_clip_mesh(character_mesh, character_clip_names());
    c_skinned_mesh_instance creature_mesh;
    build_clip_mesh(creature_mesh, {"idle", "walk", "run", "sit", "sit_idle", "swim"});

    std::vector<std::unique_ptr<c_animation_controller>> controllers;
    for (std::uint32_t i = 0; i < controller_count; ++i)
    {
        controllers.push_back(std::make_unique<c_animation_controller>());
        controllers.back()->init(character_mesh, 1.4f);
        controllers.back()->playback_factor = 1.0f;
    }
    std::vector<c_creature_animation_set> creatures(creature_count);
    for (c_creature_animation_set& set : creatures)
        creature_animation_set_bind(set, creature_mesh);

    std::uint32_t tick = 0;
    std::uint64_t allocations = 0;
    std::uint64_t ticks_counted = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        for (std::uint32_t i = 0; i < controller_count; ++i)
        {
            c_animation_controller& controller = *controllers[i];
            // Levels and modes change now and then; emotes start on some.
            const std::uint32_t phase = (tick + i * 7) % 240;
            // The phase runs through 0 to 239, giving speed levels 0 to 3 for 60 ticks each and
            // mode 6 for the last 20 of every 120 ticks. Controller 3 at tick 10 has phase 31:
            // level 0, mode 4. As 7 and 240 share no factor, the 232 phases differ, so at most one
            // controller starts an action per tick.
            controller.set_speed_level(static_cast<std::int32_t>(phase / 60));
            controller.set_locomotion_mode(phase % 120 < 100 ? 4 : 6);
            if (phase == 17)
                controller.set_action(controller.named_slot(i % 10));
            controller.select_locomotion();
            controller.update({1.0f, 0.0f, 0.5f});
        }
        for (std::uint32_t i = 0; i < creature_count; ++i)
        {
            const std::uint32_t phase = (tick + i * 13) % 600;
            // Speeds run from -0.3 to 1.69 and then jump back, so backward, standing and forward
            // movement all occur.
            const float speed = static_cast<float>(phase % 200) / 100.0f - 0.3f;
            creature_animation_set_update(creatures[i], speed, phase > 500 ? 0.5f : 0.0f, 1.0f, 1.5f, false,
                                          false, false, phase > 400 && phase <= 500, true);
        }
        allocations += bench_allocation_count() - before;
        ++ticks_counted;
        ++tick;
        benchmark::DoNotOptimize(controllers.front()->current_time());
    }
    // The rate divides iterations / 60 by the measured time and the inversion turns it over,
    // leaving time per tick * 60. A tick of 500 us reads as 0.03, or 3% of the frame.
    state.counters["tick_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The divisor falls back to 1 if no tick was counted.
    state.counters["allocations_per_tick"] =
        static_cast<double>(allocations) / static_cast<double>(ticks_counted == 0 ? 1 : ticks_counted);
}
BENCHMARK(animation_tick)->Unit(benchmark::kMicrosecond);

} // namespace
