// The character pass of the logic tick over a real world container: remote players walking in
// circles (smoothed, laying trails), AI characters with "npc_damage" on (a quarter of them
// following the players), fires, heat zones and presence zones. Arg 0 scales the characters
// (x 32 players and x 200 AI characters), arg 1 the fires and zones (x 100 fires, x 50 heat and x
// 100 presence zones). Reports the share of the 16.7 ms tick and the heap allocations of one
// pass in steady state (allocs_per_tick; the goal is none).

#include "bench_allocation_counter.h"
#include "bench_one_peer_session.h"
#include "game/logic/c_game_logic.h"
#include "game/logic/c_logic_scene_world.h"
#include "settings/c_game_settings.h"
#include "world/objects/world_fire_node.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

namespace
{

c_object_record& spawn(c_scene& scene, std::int32_t char_type, const vx_vec3d& position)
{
    vx_mat4d transform;
    transform.set_translation(position);
    c_object_record& record = scene.objects.create_character_record(transform);
    record.char_type = char_type;
    record.pseudo_temp = 5.0f;
    record.live_object = vx_make_owned<c_scene_object_character>(&record, position, char_type);
    record.live_object->transform = transform;
    scene.objects.add_live(record);
    record.state = 4;
    return record;
}

void BM_CharacterPass(benchmark::State& state)
{
    const auto character_scale = static_cast<std::uint32_t>(state.range(0));
    const auto layer_scale = static_cast<std::uint32_t>(state.range(1));
    game_settings_difficulty().npc_damage = true;
    c_scene scene{c_scene::without_workers};
    c_logic_scene_world world{scene, nullptr};
    c_game_logic logic{world, {true, true}};
    bench_session session;
    logic_to_game_queue events;

    std::deque<vx_shared_ptr<world_fire_node>> fires;
    for (std::uint32_t i = 0; i < 100 * layer_scale; ++i)
    {
        world_fire_node& fire = *fires.emplace_back(scene.layers.add_fire());
        fire.position = {5000.0 + 20.0 * i, 0.0, 5000.0};
        fire.radius = 3.0f;
        fire.intensity = 1.0f;
        fire.armed = true;
    }
    for (std::uint32_t i = 0; i < 50 * layer_scale; ++i)
    {
        heat_zone zone;
        zone.is_box = (i % 2) != 0;
        zone.transform.set_translation({-3000.0 - 10.0 * i, 0.0, 0.0});
        zone.radius = 4.0f;
        zone.half_extents = {2.0f, 2.0f, 2.0f};
        zone.warmth = 1.0f;
        scene.layers.heat_zones.push_back(zone);
    }
    for (std::uint32_t i = 0; i < 100 * layer_scale; ++i)
    {
        presence_zone zone;
        zone.centre = {10.0 * (i % 20), 0.0, 10.0 * (i / 20)};
        zone.radius = 6.0f;
        zone.kind_mask = 3;
        scene.layers.presence_zones.push_back(zone);
    }

    std::vector<c_object_record*> players;
    std::vector<c_object_record*> ais;
    for (std::uint32_t i = 0; i < 32 * character_scale; ++i)
        players.push_back(&spawn(scene, 0, {20.0 * i, 0.0, 0.0}));
    for (std::uint32_t i = 0; i < 200 * character_scale; ++i)
        ais.push_back(&spawn(scene, 1, {7.0 * (i % 40), 0.0, 50.0 + 7.0 * (i / 40)}));

    const auto pass = [&]
    {
        logic.session_state().last_tick = session.tick;
        ++session.tick;
        logic.tick_characters(session, events);
        vx_owned_ptr<c_event_logic_to_game> event;
        while (events.pop(event))
        {
        }
    };
    // Lists the live characters, then links followers to the players.
    pass();
    for (std::uint32_t i = 0; i < players.size(); ++i)
    {
        c_scene_object_character& player = *players[i]->live_object->as_character();
        c_scene_object_character& follower = *ais[i * 4]->live_object->as_character();
        player.logic_state.follower_id = follower.logic_state.object_id;
        follower.logic_state.leader_id = player.logic_state.object_id;
        follower.attach_mode = e_character_attach_mode::attach_following;
        follower.logic_state.is_far_allowed = true;
    }
    // Players walk circles of 3 m radius at about 2 m/s through their network poses.
    std::uint64_t step = 0;
    const auto walk = [&]
    {
        ++step;
        for (std::uint32_t i = 0; i < players.size(); ++i)
        {
            c_scene_object_character& player = *players[i]->live_object->as_character();
            const double angle = static_cast<double>(step) * 0.011 + i;
            const vx_vec3d centre(20.0 * i, 0.0, 0.0);
            player.replicated_position_previous.position = player.position();
            player.replicated_position.position =
                centre + vx_vec3d(3.0 * std::cos(angle), 0.0, 3.0 * std::sin(angle));
            player.interpolation_step = 0;
            player.interpolation_ticks = 1;
        }
    };
    for (int t = 0; t < 600; ++t)
    {
        walk();
        pass();
        session.peer.events.destroy();
    }
    std::uint64_t allocations = 0;
    std::uint64_t passes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        walk();
        state.ResumeTiming();
        const std::uint64_t before = bench_allocation_count();
        pass();
        allocations += bench_allocation_count() - before;
        ++passes;
        state.PauseTiming();
        session.peer.events.destroy();
        state.ResumeTiming();
    }
    state.counters["allocs_per_tick"] =
        passes > 0 ? static_cast<double>(allocations) / static_cast<double>(passes) : 0.0;
    // Seconds per pass over the 16.7 ms tick, in percent.
    state.counters["budget_%"] = benchmark::Counter(
        (1.0 / 60.0) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene.layers.fires.destroy();
    game_settings_difficulty() = c_difficulty_settings{};
}
BENCHMARK(BM_CharacterPass)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Unit(benchmark::kMicrosecond);

} // namespace
