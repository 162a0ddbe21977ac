// The particle manager's tick against the 16.7 ms world tick:
// - steady: 500 emitters of a 1 s definition, each fed at rate 1 every tick (about 50,000 live
//   particles), then the tick; goal at most 1.5 ms, no allocation per tick;
// - full: every cap reached (4,096 emitters, 65,536 particles), fed past the caps each tick;
//   goal at most 2 ms;
// - fires: 100 steady world fires fed every tick and 10 burning bodies of 500 cells each (forced
//   emissions, one per cell per 60 ticks), then the tick; goal at most 3% of the tick.
// Reports the heap allocations per tick and the share of the tick budget.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr vx_vec3 still{0.0f, 0.0f, 0.0f};
constexpr vx_vec3 axis_x{1.0f, 0.0f, 0.0f};
constexpr vx_vec3 axis_y{0.0f, 1.0f, 0.0f};
constexpr vx_vec3 axis_z{0.0f, 0.0f, 1.0f};
constexpr vx_vec3 box{1.0f, 1.0f, 1.0f};
constexpr vx_vec3 wind{0.05f, 0.0f, 0.02f};

struct particle_world
{
    explicit particle_world(std::uint32_t emitter_count)
    {
        particle_definition& d = manager->definitions[0];
        d.lifetime = 1.0f;
        d.lifetime_variation = 0.0f;
        d.velocity_variation = {0.02f, 0.02f, 0.02f};
        d.wind_factor = 0.02f;
        d.velocity_damping = 0.98f;
        handles.resize(emitter_count);
    }

    // The owner contract: a fresh emitter when the held one is gone or empty, then one call.
    void feed(float rate)
    {
        for (std::size_t i = 0; i < handles.size(); ++i)
        {
            vx_shared_ptr<c_particle_emitter>& handle = handles[i];
            if (handle.get() == nullptr || handle->particles.empty())
                manager->create_emitter(handle, 0);
            if (c_particle_emitter* emitter = handle.get())
                emitter->emit({static_cast<double>(i) * 10.0, 0.0, 0.0}, still, box, rate, 1.0f, axis_y,
                              axis_x, axis_z, 1.0f);
        }
    }

    void step(float rate)
    {
        feed(rate);
        manager->tick(wind);
    }

    std::unique_ptr<c_particle_manager> manager = std::make_unique<c_particle_manager>();
    std::vector<vx_shared_ptr<c_particle_emitter>> handles;
};

void report(benchmark::State& state, const particle_world& world, std::uint64_t allocations)
{
    state.counters["particles"] = static_cast<double>(world.manager->live_particles());
    state.counters["emitters"] = static_cast<double>(world.manager->emitters.size());
    state.counters["allocs_per_tick"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    // Seconds per tick as a share of the 16.7 ms tick, in percent.
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void particle_tick_steady(benchmark::State& state)
{
    particle_world world(500);
    // Three lifetimes to reach the steady state and the rings' final sizes.
    for (int i = 0; i < 180; ++i)
        world.step(1.0f);
    const std::uint64_t before = bench_allocation_count();
    for (auto _ : state)
    {
        world.step(1.0f);
        benchmark::ClobberMemory();
    }
    report(state, world, bench_allocation_count() - before);
}
BENCHMARK(particle_tick_steady)->Unit(benchmark::kMicrosecond);

void particle_tick_full(benchmark::State& state)
{
    particle_world world(c_particle_manager::emitter_limit);
    for (int i = 0; i < 180; ++i)
        world.step(100.0f);
    const std::uint64_t before = bench_allocation_count();
    for (auto _ : state)
    {
        world.step(100.0f);
        benchmark::ClobberMemory();
    }
    report(state, world, bench_allocation_count() - before);
}
BENCHMARK(particle_tick_full)->Unit(benchmark::kMicrosecond);

struct fire_world
{
    static constexpr std::uint32_t world_fires = 100;
    static constexpr std::uint32_t bodies = 10;
    static constexpr std::int32_t body_cells = 500;

    fire_world() : world(world_fires), body(bodies)
    {
        for (c_particle_effect_fire_object& holder : world)
            holder.effect_list = &manager->fire_effects;
        for (c_particle_effect_fire_object& holder : body)
            holder.effect_list = &manager->fire_effects;
    }

    void step()
    {
        for (std::uint32_t i = 0; i < world_fires; ++i)
            world[i].emit(vx_vec3d{static_cast<double>(i) * 20.0, 0.0, 0.0}, still, 2.0f, 0.8f, 0.1f, false);
        for (std::uint32_t b = 0; b < bodies; ++b)
        {
            // As a body's fire map: one particle per cell per 60 ticks.
            body_accumulator[b] += body_cells;
            while (body_accumulator[b] >= 60)
            {
                body[b].emit(vx_vec3d{static_cast<double>(b) * 50.0, 5.0, 100.0}, still, 1.0f, 1.0f, 0.1f,
                             true);
                body_accumulator[b] -= 60;
            }
        }
        manager->tick(wind);
    }

    std::unique_ptr<c_particle_manager> manager = std::make_unique<c_particle_manager>();
    std::vector<c_particle_effect_fire_object> world;
    std::vector<c_particle_effect_fire_object> body;
    std::int32_t body_accumulator[bodies] = {};
};

void particle_tick_fires(benchmark::State& state)
{
    auto fires = std::make_unique<fire_world>();
    // Past the accumulators' climb and the particles' longest life.
    for (int i = 0; i < 600; ++i)
        fires->step();
    const std::uint64_t before = bench_allocation_count();
    for (auto _ : state)
    {
        fires->step();
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = bench_allocation_count() - before;
    std::uint64_t particles = 0;
    for (const c_particle_effect_fire* effect : fires->manager->fire_effects)
        particles += effect->particles.size();
    state.counters["particles"] = static_cast<double>(particles);
    state.counters["instances"] = static_cast<double>(fires->manager->fire_effects.size());
    state.counters["allocs_per_tick"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                               : 0.0;
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(particle_tick_fires)->Unit(benchmark::kMicrosecond);

} // namespace
