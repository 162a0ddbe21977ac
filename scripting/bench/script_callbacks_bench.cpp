// Add-on callback costs on the tick thread: one callback fanned out to 1, 10 and 50 scripts, the
// script phase of 50 scripts without onTick, and one pass over a full component-action list.

#include "scripting/playlist_script_list.h"
#include "world/script_operators/c_script_operators_silent.h"

#include <benchmark/benchmark.h>

namespace
{

// The callback only raises a counter, so nearly all of the measured time is the cost of getting
// from the host into Lua and back.
constexpr const char* fan_bench_script = R"(
    spawned = 0
    function onVehicleSpawn(id, peer, x, y, z, cost) spawned = spawned + 1 end
)";

// Appends count scripts to the list, which owns them, with their states taken from the list's own
// pool. A script whose state cannot be created stays in the list without having run its text, so
// the list's length is the same either way.
void fan_bench_fill(playlist_script_list& list, int count, const char* text)
{
    for (int i = 0; i < count; ++i)
    {
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        script.host.host.path = vx_string("data/missions/bench");
        if (script.host.create_state(list.pool()))
            (void)script.host.run_script(vx_string(text));
    }
}

void BM_AddonCallbackFanOut(benchmark::State& state)
{
    playlist_script_list list;
    fan_bench_fill(list, static_cast<int>(state.range(0)), fan_bench_script);
    std::uint32_t id = 0;
    for (auto _ : state)
        list.playlists_on_vehicle_spawn(++id, -1, {1.0, 2.0, 3.0}, 0);
    list.release();
}
BENCHMARK(BM_AddonCallbackFanOut)->Arg(1)->Arg(10)->Arg(50);

void BM_AddonScriptPhaseWithoutOnTick(benchmark::State& state)
{
    playlist_script_list list;
    // These scripts define onVehicleSpawn but no onTick, so the phase has no tick callback to run
    // and what remains is its own cost per script.
    fan_bench_fill(list, 50, fan_bench_script);
    vx_fair_mutex lock;
    c_script_operators_silent operations;
    const addon_script_context context{lock, nullptr, &operations.operations(), nullptr, nullptr};
    for (auto _ : state)
        list.run_script_phase(context, 1);
    list.release();
}
BENCHMARK(BM_AddonScriptPhaseWithoutOnTick);

void BM_AddonComponentActionPass(benchmark::State& state)
{
    playlist_script_list list;
    c_script_operators_silent operations;
    queued_component_action action;
    action.kind = component_action_keypad;
    for (auto _ : state)
    {
        // The refill is kept out of the time. It is repeated before every pass so that each one
        // starts from the same full list, whatever the previous pass did to the entries.
        state.PauseTiming();
        // Keeps the storage, so refilling does not have to allocate it again in each iteration.
        list.component_actions.clear_keeping_storage();
        for (std::uint32_t i = 0; i < playlist_script_list::component_action_limit; ++i)
        {
            // Spreads the ages evenly from 0 to component_action_passes - 1, so one pass meets
            // actions of every age in that range.
            action.age = i % playlist_script_list::component_action_passes;
            (void)list.component_actions.push_back(action);
        }
        state.ResumeTiming();
        list.run_component_actions(operations, nullptr);
    }
}
BENCHMARK(BM_AddonComponentActionPass);

// Moderate onTick work: about 2,000 Lua instructions over a table, one vehicle look-up and one
// matrix product.
constexpr const char* tick_bench_script = R"(
    data = {}
    for i = 1, 200 do data[i] = i end
    function onTick(ticks)
        local sum = 0
        for i = 1, #data do sum = sum + data[i] * 2 end
        local m = server.getVehiclePos(1)
        local n = matrix.multiply(m, m)
        total = sum + n[16]
    end
)";

// The script phase with 0, 10, 50 and 100 add-ons whose onTick does moderate work; the check after
// the first phase makes sure the work ran without an error.
void BM_AddonScriptPhaseWithTickWork(benchmark::State& state)
{
    playlist_script_list list;
    c_script_operators_silent operations;
    for (int i = 0; i < state.range(0); ++i)
    {
        playlist_script& script = *list.scripts.push_back(vx_make_owned<playlist_script>());
        script.host.host.path = vx_string("data/missions/bench");
        // The script calls server.getVehiclePos, so its host needs the operations, which
        // fan_bench_fill does not set. They are in place before the state is created and the text
        // runs.
        script.host.host.operations = &operations.operations();
        if (script.host.create_state(list.pool()))
            (void)script.host.run_script(vx_string(tick_bench_script));
    }
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &operations.operations(), nullptr, nullptr};
    // Runs once outside the timed loop. A script that stops with an error would otherwise make the
    // phase look cheaper than it is.
    list.run_script_phase(context, 1);
    for (vx_owned_ptr<playlist_script>& script : list.scripts)
    {
        if (script->host.error_state != addon_error_none)
        {
            state.SkipWithError("an onTick failed");
            list.release();
            return;
        }
    }
    for (auto _ : state)
        list.run_script_phase(context, 1);
    // The inverted rate divides the time of one phase by a hundredth of a tick, which gives a
    // percentage: a phase of 1 ms shows as 0.001 / 0.000167, about 6.
    state.counters["tick_%"] = benchmark::Counter(
        0.0167 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The operations are declared after the list and so are destroyed before it. Releasing here
    // lets the scripts go while the operations their hosts point to still exist; the early return
    // above does the same.
    list.release();
}
BENCHMARK(BM_AddonScriptPhaseWithTickWork)->Arg(0)->Arg(10)->Arg(50)->Arg(100);

} // namespace
