// Kept out of unity batches: its helpers share names with the other benchmarks of its folder.
// Microcontroller scripts.
//
// BM_ScriptTickEmpty / BM_ScriptTickArithmetic: one onTick call (an empty one; 30 lines of
// arithmetic over the input and output channels), with the time-limit hook. BM_ScriptLoop/hook:
// a loop of about 10^7 instructions with (1) and without (0) the hook. BM_ScriptLoad4k: load of a
// 4 KiB script (state, registration, top-level run), what a vehicle pays when it enters the world;
// state_bytes is the state's memory afterwards. budget_percent is the share of a 16.7 ms tick for
// 100 scripts (shown with a time suffix).

#include "vehicle/microcontroller/graph/c_microprocessor_lua_script.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace
{

constexpr double script_tick_budget_ns = 16.7e6;

struct script_bench_rig
{
    c_vehicle_logic_data_composite input;
    c_vehicle_logic_data_composite output;
    c_microprocessor_lua_script host;

    explicit script_bench_rig(const std::string& text)
    {
        host.load(vx_string(text.c_str()), nullptr, nullptr, &input, &output);
    }

    void tick()
    {
        host.io.in_tick = true;
        host.tick();
        host.io.in_tick = false;
    }
};

std::string script_arithmetic_text()
{
    std::string text = "function onTick()\n";
    for (int i = 1; i <= 28; ++i)
    {
        const int channel = (i % 32) + 1;
        text += " output.setNumber(" + std::to_string(channel) + ", input.getNumber(" +
                std::to_string(channel) + ") * 1.5 + " + std::to_string(i) + " - math.abs(" +
                std::to_string(i) + " / 3))\n";
    }
    text += "end\n";
    return text;
}

// The share of a tick that 100 such calls take, in percent: elapsed / value (a rate, inverted).
benchmark::Counter script_budget_percent(benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * script_tick_budget_ns /
                                  (100.0 * 100.0 * 1e9),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScriptTickEmpty(benchmark::State& state)
{
    script_bench_rig rig("function onTick() end");
    for (auto _ : state)
        rig.tick();
    state.counters["budget_percent"] = script_budget_percent(state);
}
BENCHMARK(BM_ScriptTickEmpty);

void BM_ScriptTickArithmetic(benchmark::State& state)
{
    script_bench_rig rig(script_arithmetic_text());
    for (auto _ : state)
        rig.tick();
    if (rig.host.status != 0)
        state.SkipWithError(rig.host.last_error.c_str());
    state.counters["budget_percent"] = script_budget_percent(state);
}
BENCHMARK(BM_ScriptTickArithmetic);

void BM_ScriptLoop(benchmark::State& state)
{
    // About 10^7 instructions: 2.5 * 10^6 iterations of a four-instruction loop body.
    script_bench_rig rig("function onTick() local x = 0 for i = 1, 2500000 do x = x + i end end");
    if (state.range(0) == 0)
        lua_sethook(rig.host.state(), nullptr, 0, 0);
    for (auto _ : state)
        rig.tick();
    if (rig.host.status != 0)
        state.SkipWithError(rig.host.last_error.c_str());
}
BENCHMARK(BM_ScriptLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScriptLoad4k(benchmark::State& state)
{
    std::string text = script_arithmetic_text();
    while (text.size() < 4096)
        text += "-- padding to a full editor script of four kilobytes\n";
    text.resize(4096);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        script_bench_rig rig(text);
        bytes = rig.host.state_bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["state_bytes"] = static_cast<double>(bytes);
    state.counters["budget_percent"] = script_budget_percent(state);
}
BENCHMARK(BM_ScriptLoad4k)->Unit(benchmark::kMicrosecond);

} // namespace
