// The zone queries a script makes in one tick: a world of 2,000 add-on zones, a quarter of them on
// vehicles that move every tick, and one script calling getZones("probe,a") and isInZone 100
// times each. Reports the tick's share and the heap allocations per call outside Lua's own.

#include "bench_allocation_counter.h"
#include "scripting/api/lua_api_server_addons.h"
#include "scripting/c_playlist_lua_script.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>

namespace
{

constexpr double zone_query_tick_seconds = 1.0 / 60.0;
constexpr std::uint32_t query_zone_count = 2000;
constexpr int query_vehicle_count = 64;
// The script makes this many calls of each of the two queries, so one tick holds 200 calls.
constexpr int query_calls_per_tick = 100;

vx_mat4d zone_query_at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// A world, its zones and one script host wired together by plain pointers: the scene points to the
// holder, the operators to the scene and the host to the operators. An instance must therefore
// stay where it was built and not be copied or moved.
struct zone_world
{
    // `matching` zones carry the tags "probe,a", spread evenly over the list.
    explicit zone_world(std::uint32_t matching)
    {
        scene->addons = &holder;
        operators.world = scene.get();
        for (int i = 0; i < query_vehicle_count; ++i)
            (void)scene->vehicle_registry.add_record(zone_query_at(100.0 * i, 0.0, 0.0));
        // Zone i sits at x = i, so neighbouring boxes, 10 units long, overlap. Zones with i % 4 ==
        // 1 ride on a vehicle, which makes 500 of the 2,000.
        for (std::uint32_t i = 0; i < query_zone_count; ++i)
        {
            auto zone = vx_make_owned<addon_zone_record>();
            addon_zone_record_init(*zone);
            zone->unique_id = i + 1;
            // Names 40 zones "Zone A": 0, 50, 100 and so on. Zone 50 has its centre at x = 50, the
            // very point the script asks isInZone about.
            zone->display_name = vx_string(i % 50 == 0 ? "Zone A" : "Zone");
            // Every (2000 / matching)-th zone gets the tag: 20 gives a step of 100 and zones 0,
            // 100, up to 1900. The count is exact only when matching divides 2000; 300 gives a
            // step of 6 and 334 zones. It must lie between 1 and 2000, as the step would otherwise
            // be a division by zero or zero itself.
            zone->set_tags(i % (query_zone_count / matching) == 0 ? "probe,a" : "probe,b,harbour");
            zone->zone_box = vx_aabbd({-5.0, -2.5, -2.5}, {5.0, 2.5, 2.5});
            zone->transform = zone_query_at(static_cast<double>(i), 0.0, 0.0);
            if (i % 4 == 1)
            {
                vehicle_registry_record& parent =
                    *scene->vehicle_registry.records.at(i % query_vehicle_count);
                zone->vehicle_parent_id = parent.id;
                zone->parent_vehicle = &parent;
            }
            scene->addon_zones.push_back(std::move(zone));
        }
        host.host.operations = &operators.operations();
        // The script runs only if the state was created, and ready is true only if both worked.
        // The benchmark checks it before its first probe.
        ready = host.create_state(pool) &&
                host.run_script(vx_string("function probe()\n"
                                          "  local n = 0\n"
                                          "  local m = matrix.translation(50, 0, 0)\n"
                                          "  for i = 1, " +
                                          std::to_string(query_calls_per_tick) +
                                          " do\n"
                                          "    n = n + #server.getZones('probe,a')\n"
                                          "    if server.isInZone(m, 'Zone A') then n = n + 1 end\n"
                                          "  end\n"
                                          "  return n\n"
                                          "end"));
        // The probe looks up the server functions when it is called, not when its text is loaded,
        // so registering them after run_script is early enough. The pop takes the server table off
        // again and leaves the stack balanced.
        lua_State* state = host.state();
        lua_getglobal(state, "server");
        register_lua_api_server_addons(state, &host.host);
        lua_pop(state, 1);
    }

    // The vehicles move as a tick moves them.
    void move_vehicles(int tick)
    {
        for (int i = 0; i < query_vehicle_count; ++i)
            scene->vehicle_registry.records.at(static_cast<std::uint32_t>(i))->transform =
                at(100.0 * i + tick % 7, 0.0, static_cast<double>(tick % 11));
    }

    // Calls the script's probe and returns its count, or -1 if the call raised an error.
    lua_Integer run_probe()
    {
        lua_State* state = host.state();
        lua_getglobal(state, "probe");
        lua_Integer n = -1;
        if (lua_pcall(state, 0, 1, 0) == LUA_OK)
            n = lua_tointeger(state, -1);
        // Clears the result or the error message, so the stack does not grow from tick to tick.
        lua_settop(state, 0);
        return n;
    }

    // Members are destroyed from the bottom up: the host goes first, while the pool its state
    // lives in, the operators and the scene are all still there.
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene_addon_holder holder;
    c_script_operators operators;
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;
    bool ready = false;
};

void BM_ZoneQueriesOfOneScriptTick(benchmark::State& state)
{
    zone_world world(static_cast<std::uint32_t>(state.range(0)));
    if (!world.ready)
    {
        state.SkipWithError("the script did not load");
        return;
    }
    int tick = 0;
    std::uint64_t allocations = 0;
    lua_Integer found = 0;
    for (auto _ : state)
    {
        // Moving the vehicles is part of the measured time but lies outside the allocation count,
        // which is read only around the probe.
        world.move_vehicles(++tick);
        const std::uint64_t before = bench_allocation_count();
        found = world.run_probe();
        allocations += bench_allocation_count() - before;
        benchmark::DoNotOptimize(found);
    }
    // The probe's count also includes the isInZone hits. With 20 tagged zones and every query
    // succeeding it is 100 * 20 + 100 = 2100.
    state.counters["zones_found_per_tick"] = static_cast<double>(found);
    state.counters["heap_allocations_per_call"] =
        static_cast<double>(allocations) /
        (static_cast<double>(state.iterations()) * 2.0 * query_calls_per_tick);
    // Time per iteration over a hundredth of a tick: 5 ms gives 0.005 / 0.0001667, or 30 percent.
    state.counters["tick_percent"] =
        benchmark::Counter(zone_query_tick_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// One zone of the tag (the cost of the lookup itself), a few (what a mission looks up) and half the
// list (every result a large table).
BENCHMARK(BM_ZoneQueriesOfOneScriptTick)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
