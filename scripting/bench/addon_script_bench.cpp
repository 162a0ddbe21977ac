// Add-on script host costs: the onTick step of a full set of add-ons, their start, and the time
// watch's hook on a long loop.

#include "scripting/playlist_script_list.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <vector>

namespace
{

constexpr int bench_addon_count = 23;

// The table is built once, when the chunk runs, so a tick only walks it. With a rate of 1 the sum
// is 0.5 * (1 + ... + 100) = 2525.
constexpr const char* table_walk_script = R"(
    entries = {}
    for i = 1, 100 do entries[i] = {id = i, value = i * 0.5} end
    function onTick(rate)
        local sum = 0
        for _, entry in ipairs(entries) do sum = sum + entry.value * rate end
        total = sum
    end
)";

// 2.5 million iterations of four instructions each.
constexpr const char* long_loop_script = R"(
    function run()
        local x = 0
        for i = 1, 2500000 do x = x + i end
        return x
    end
)";

// The pool is declared before the hosts, so the hosts are destroyed first and their Lua states go
// while the pool still exists.
struct bench_hosts
{
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    std::vector<std::unique_ptr<c_playlist_lua_script>> hosts;

    void start(int count, const char* text)
    {
        for (int i = 0; i < count; ++i)
        {
            // The host joins the list even when create_state fails, in which case its script is
            // not run. After a start with a count above zero, hosts.back() and hosts.front()
            // therefore have an element to return.
            auto& host = hosts.emplace_back(std::make_unique<c_playlist_lua_script>());
            host->host.path = vx_string("data/missions/bench");
            if (host->create_state(pool))
                (void)host->run_script(vx_string(text));
        }
    }
};

void BM_AddonTickStep(benchmark::State& state)
{
    bench_hosts set;
    set.start(bench_addon_count, table_walk_script);
    for (auto _ : state)
    {
        for (auto& host : set.hosts)
            host->on_tick(nullptr, nullptr, 1);
    }
}
BENCHMARK(BM_AddonTickStep)->Unit(benchmark::kMicrosecond);

void BM_AddonStart(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The set lives inside the iteration, so the time covers the pool, the states, the script
        // runs and also the teardown of all of them.
        bench_hosts set;
        set.start(bench_addon_count, table_walk_script);
        benchmark::DoNotOptimize(set.hosts.back()->state());
    }
}
BENCHMARK(BM_AddonStart)->Unit(benchmark::kMillisecond);

// Arg 1: with the time watch's hook; 0: the hook removed.
void BM_AddonHookLoop(benchmark::State& state)
{
    bench_hosts set;
    set.start(1, long_loop_script);
    c_playlist_lua_script& host = *set.hosts.front();
    // A null hook with an empty mask is Lua's way to switch a hook off, which leaves the bare loop
    // as the baseline.
    if (state.range(0) == 0)
        lua_sethook(host.state(), nullptr, 0, 0);
    for (auto _ : state)
    {
        // Sets the call's start mark afresh, so time spent in earlier iterations does not count
        // towards this one.
        host.call_start_us = host.now_us();
        benchmark::DoNotOptimize(host.call_callback("run", {}));
    }
}
BENCHMARK(BM_AddonHookLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
