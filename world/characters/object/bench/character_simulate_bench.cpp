// The characters' tick on a flat static floor: 32 players' proxies and the rest characters
// without a player walking in circles, a tenth of them in the sea; the simulate calls of one tick
// (the physics step outside the timing) and heap allocations per tick after 300 ticks of warm-up,
// for 100, 200 and 400; and the whole tick with the physics step of their bodies, with its
// allocations per tick.

#include "bench_allocation_counter.h"
#include "effects_audio/effects/c_water_effects.h"
#include "engine/physics/vx_physics_scene.h"
#include "vehicle/geometry/vehicle_ocean.h"
#include "world/characters/object/c_scene_object_character.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int proxies = 32;

class quiet_surroundings final : public character_surroundings
{
public:
    [[nodiscard]] bool any_tornado_active() const override { return false; }
    [[nodiscard]] vx_vec3 wind_at(const vx_vec3d&) const override { return {}; }
    [[nodiscard]] float zone_factor_at(const vx_vec3d&) const override { return 0.0f; }
    bool vehicle_water_at(const vx_vec3d&, const vx_vec3d&, character_vehicle_water&) const override
    {
        return false;
    }
    bool ground_owner(const vx_physics_scene_object&, character_ground_ids&) const override { return false; }
    void add_noise(const vx_vec3d&, float) override { ++noises; }
    std::uint64_t noises = 0;
};

// The sea at 0 under the far corner, ground elsewhere at 0: a tenth of the crowd stands in a pool.
class pool_sea final : public vehicle_ocean
{
public:
    [[nodiscard]] ocean_surface_sample get_surface(const vx_vec3d& position) const override
    {
        const double level = position.x > 36.0 && position.z < 8.0 ? 1.0 : -100.0;
        return {{position.x, level, position.z}, {}, 0.0f};
    }
};

struct walking_crowd
{
    explicit walking_crowd(int size)
    {
        scene.init_world();
        (void)scene.create_box({0.0, -1.0, 0.0}, {400.0f, 1.0f, 400.0f}, 0.0f, 1, -1, false, false);
        context.physics = &scene;
        context.ocean = &sea;
        context.water_effects = &splashes;
        context.surroundings = &surroundings;
        // As a world does at its start.
        splashes.keep_spares(c_water_effects::spare_limit);
        for (int i = 0; i < size; ++i)
        {
            const vx_vec3d at(static_cast<double>(i % 20) * 2.0, 0.85, static_cast<double>(i / 20) * 2.0);
            const std::int32_t type = i < proxies ? 0 : 1;
            auto& character =
                characters.emplace_back(std::make_unique<c_scene_object_character>(nullptr, at, type));
            character->create_physics(scene, i < proxies);
            character->set_position(scene, at);
        }
        // Long enough for the splashes to come and go as they will in steady state.
        for (int t = 0; t < 300; ++t)
            tick();
    }
    ~walking_crowd()
    {
        for (auto& character : characters)
        {
            character->splash_effect.reset();
            character->destroy_physics(scene);
        }
        scene.execute_events();
    }
    void simulate()
    {
        for (std::size_t i = 0; i < characters.size(); ++i)
        {
            c_scene_object_character& character = *characters[i];
            // A proxy's input comes as its player sent it.
            if (character.char_type == 0)
                character.logic_state.input.buttons[input_bit_forward / 8] |=
                    static_cast<std::uint8_t>(1u << (input_bit_forward % 8));
            else
                set_input_bit(character.ai_control.ai_input.bits, input_bit_forward, true);
            character.look_replicated.yaw += 0.01f;
            character.simulate(context);
        }
    }
    void tick()
    {
        simulate();
        // The world ticks the splashes: finished ones leave the list.
        splashes.tick();
        scene.tick_synchronous(nullptr, 60, true);
        for (auto& character : characters)
            character->sync_after_physics(scene);
    }

    vx_physics_scene scene;
    pool_sea sea;
    c_water_effects splashes;
    quiet_surroundings surroundings;
    character_tick_context context;
    std::vector<std::unique_ptr<c_scene_object_character>> characters;
};

void BM_CharacterSimulate(benchmark::State& state)
{
    walking_crowd crowd(static_cast<int>(state.range(0)));
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        crowd.simulate();
        allocations += bench_allocation_count() - before;
        ++ticks;
        state.PauseTiming();
        crowd.splashes.tick();
        crowd.scene.tick_synchronous(nullptr, 60, true);
        for (auto& character : crowd.characters)
            character->sync_after_physics(crowd.scene);
        state.ResumeTiming();
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}

// The whole tick of the crowd: simulate, the physics step of its bodies and the read-back sync.
void BM_CharacterTickStepped(benchmark::State& state)
{
    walking_crowd crowd(static_cast<int>(state.range(0)));
    std::uint64_t allocations = 0;
    std::uint64_t ticks = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        crowd.tick();
        allocations += bench_allocation_count() - before;
        ++ticks;
    }
    state.counters["allocations_per_tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
}

} // namespace

BENCHMARK(BM_CharacterSimulate)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterTickStepped)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
