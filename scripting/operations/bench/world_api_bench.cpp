// The world functions under load: one add-on whose onTick reads the weather, the time, the tile and
// the oil spill 100 times each and asks for one route over open sea a tick, on a world whose ocean
// graph spans the whole map (259 x 259 corners): a route of 20 km, or one across the world, which
// the search's bound of expansions stops. The script phase is measured (its share of a 16.7 ms
// tick, goal 2 %), each read alone too, with the heap allocations beyond the Lua result tables.

#include "bench_allocation_counter.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace
{

constexpr double tick_ms = 1000.0 / 60.0;

constexpr const char* world_bench_script = R"(
local here = matrix.translation(1200, 0, -3400)
local routes = {
    {matrix.translation(-10500, 0, 8500), matrix.translation(-15500, 0, 27500)},
    {matrix.translation(-120500, 0, -120500), matrix.translation(120500, 0, 120500)},
}
local reads = {
    function() server.getWeather(here) end,
    function() server.getTime() end,
    function() server.getTile(here) end,
    function() server.getOilSpill(here) end,
}
g_reads = 100
g_only = 0
g_route = 1
function onTick()
    for i = 1, g_reads do
        if g_only == 0 then
            server.getWeather(here)
            server.getTime()
            server.getTile(here)
            server.getOilSpill(here)
        else
            reads[g_only]()
        end
    end
    if g_route > 0 then
        g_length = #server.pathfindOcean(routes[g_route][1], routes[g_route][2])
    end
end
)";

// The world: islands at the map's corners and a few in between (the ocean graph spans the map),
// the oil map with some spill, and the add-on.
class world_bench
{
public:
    world_bench()
    {
        scene->addons = &addons;
        ops.world = scene.get();
        for (const auto& [x, z] : {std::pair{-128, -128}, std::pair{127, 127}, std::pair{1, -3},
                                   std::pair{0, 0}, std::pair{40, 40}, std::pair{-60, 20}})
            (void)scene->tiles.create_tile(x, z);
        scene->tiles.build_ocean_path_graph({});
        scene->oil.set_at({1200.0, 0.0, -3400.0}, 4.0f);
        playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
        script.host.host.path = vx_string("data/missions/bench");
        script.host.host.operations = &ops.operations();
        script.host.host.script_index = 0;
        ready = script.host.create_state(addons.scripts.pool()) &&
                script.host.run_script(vx_string(world_bench_script));
    }
    ~world_bench() { addons.scripts.release(); }

    // Runs a chunk in the add-on's state; false when it raised.
    bool run(const char* chunk) { return addons.scripts.scripts.at(0)->host.run_script(vx_string(chunk)); }

    // A whole number the script keeps as a global; -1 when it keeps none.
    lua_Integer global_integer(const char* name)
    {
        lua_State* state = addons.scripts.scripts.at(0)->host.state();
        lua_getglobal(state, name);
        const lua_Integer value = lua_isinteger(state, -1) != 0 ? lua_tointeger(state, -1) : -1;
        lua_settop(state, 0);
        return value;
    }

    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators ops;
    bool ready = false;
};

void report_share(benchmark::State& state, double ms_per_phase)
{
    state.counters["tick_share_percent"] = ms_per_phase / tick_ms * 100.0;
}

// Arguments: reads per tick; which read (0: all four in turn); the route (0: none, 1: 20 km over
// open sea, found; 2: across the world, which the search's bound stops unfound).
void BM_WorldApiScriptPhase(benchmark::State& state)
{
    world_bench world;
    const std::string setup = "g_reads = " + std::to_string(state.range(0)) +
                              "; g_only = " + std::to_string(state.range(1)) +
                              "; g_route = " + std::to_string(state.range(2));
    if (!world.ready || !world.run(setup.c_str()))
    {
        state.SkipWithError("script did not start");
        return;
    }
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &world.ops.operations(), nullptr, nullptr};
    std::uint64_t allocations = 0;
    std::uint64_t phases = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world.addons.scripts.run_script_phase(context, 1);
        allocations += bench_allocation_count() - before;
        ++phases;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const lua_Integer length = world.global_integer("g_length");
    if (state.range(2) == 1 && length < 2)
        state.SkipWithError("no route");
    if (state.range(2) == 2 && length != 0)
        state.SkipWithError("the world-wide search was not bounded");
    state.counters["route_points"] = static_cast<double>(length);
    report_share(state, ms / static_cast<double>(phases > 0 ? phases : 1));
    const double reads = static_cast<double>(state.range(0) * (state.range(1) == 0 ? 4 : 1));
    const double per_phase = static_cast<double>(allocations) / static_cast<double>(phases > 0 ? phases : 1);
    state.counters["heap_allocations_per_phase"] = per_phase;
    state.counters["heap_allocations_per_call"] = per_phase / (reads + (state.range(2) != 0 ? 1.0 : 0.0));
}
BENCHMARK(BM_WorldApiScriptPhase)
    ->Args({100, 0, 1}) // the load of the goal
    ->Args({100, 0, 2})
    ->Args({100, 1, 0})
    ->Args({100, 2, 0})
    ->Args({100, 3, 0})
    ->Args({100, 4, 0})
    ->Args({0, 0, 1})
    ->Args({0, 0, 2})
    ->Unit(benchmark::kMicrosecond);

// An add-on asking for 10,000 meteor showers a tick: the spawn budget takes the first ones, the
// rest are refused; the whole script phase against the tick.
void BM_ShowerFloodScriptPhase(benchmark::State& state)
{
    world_bench world;
    if (!world.ready ||
        !world.run("g_reads = 0; g_route = 0; local at = matrix.translation(-30000, 0, -30000); "
                   "function onTick() for i = 1, 10000 do "
                   "server.spawnMeteorShower(at, 1, false) end end"))
    {
        state.SkipWithError("script did not start");
        return;
    }
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &world.ops.operations(), nullptr, nullptr};
    std::uint64_t phases = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        world.addons.scripts.run_script_phase(context, 1);
        ++phases;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    report_share(state, ms / static_cast<double>(phases > 0 ? phases : 1));
}
BENCHMARK(BM_ShowerFloodScriptPhase)->Unit(benchmark::kMillisecond);

} // namespace
