// Saved script data on the tick thread: the text of a g_savedata of 10,000 values in 100 tables
// (each save) and reading that text back into a state (each start), against the 16.7 ms tick.
// Also one matrix.multiply call from a script.

#include "scripting/playlist_script_list.h"
#include "scripting/script_data.h"
#include "scripting/script_data_writer.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <span>
#include <string>

namespace
{

constexpr const char* data_bench_script = R"(
    for t = 1, 100 do
        local entries = {}
        for i = 1, 50 do entries[i] = i * 0.25 end
        for i = 1, 49 do entries["name" .. i] = "value " .. i end
        g_savedata["table" .. t] = entries
    end
    a = matrix.translation(1, 2, 3)
    b = matrix.rotationY(0.5)
    function multiply_many(n) local m for i = 1, n do m = matrix.multiply(a, b) end return m end
)";

struct data_bench_host
{
    lua_memory_pool pool{addon_limits::pool_bytes, addon_limits::state_bytes};
    c_playlist_lua_script host;

    data_bench_host()
    {
        host.host.path = vx_string("data/missions/bench");
        if (host.create_state(pool))
            (void)host.run_script(vx_string(data_bench_script));
    }
};

void BM_SaveDataText(benchmark::State& state)
{
    data_bench_host bench;
    std::string failure;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        vx_array<std::uint8_t> text;
        if (!bench.host.save_data_text(text, failure))
            state.SkipWithError(failure.c_str());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveDataText)->Unit(benchmark::kMillisecond);

void BM_LoadDataText(benchmark::State& state)
{
    data_bench_host bench;
    vx_array<std::uint8_t> text;
    std::string failure;
    if (!bench.host.save_data_text(text, failure))
    {
        state.SkipWithError(failure.c_str());
        return;
    }
    for (auto _ : state)
    {
        // What a start does after reading the file: parse, read the snapshot, build the table.
        vx_archive archive(e_archive_mode::xml, false);
        (void)archive.load_input(std::span<const std::uint8_t>(text.data(), text.size()));
        if (!bench.host.serialise_data(archive, failure))
            state.SkipWithError(failure.c_str());
    }
}
BENCHMARK(BM_LoadDataText)->Unit(benchmark::kMillisecond);

void BM_MatrixMultiplyFromLua(benchmark::State& state)
{
    data_bench_host bench;
    lua_State* lua = bench.host.state();
    constexpr int calls = 10000;
    for (auto _ : state)
    {
        lua_getglobal(lua, "multiply_many");
        lua_pushinteger(lua, calls);
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK)
            state.SkipWithError(lua_tostring(lua, -1));
        lua_settop(lua, 0);
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_MatrixMultiplyFromLua)->Unit(benchmark::kMillisecond);

// The largest tables the limits accept, in a state without the add-on cap: the save's text written
// straight from the table (the tick thread's share of a save), and the document writer it replaced.
struct large_data_case
{
    const char* script;
};

constexpr large_data_case large_data_cases[] = {
    // 1,000,000 entries: 1,000 tables of 999 numbers.
    {"for t = 1, 1000 do local v = {} for i = 1, 999 do v[i] = i * 0.37 end g_savedata[t] = v end"},
    // About 60 MiB of text in 60 values of 1 MiB, one byte in 64 markup.
    {"for i = 1, 60 do g_savedata['s' .. i] = string.rep(string.rep('a', 63) .. '&', 16384) end"},
    // One table of 10,000 entries at 99 places.
    {"local s = {} for i = 1, 10000 do s['k' .. i] = i end for i = 1, 99 do g_savedata[i] = s end"},
};

struct bare_state_closer
{
    void operator()(lua_State* lua) const { lua_close(lua); }
};

std::unique_ptr<lua_State, bare_state_closer> large_data_state(const large_data_case& data)
{
    std::unique_ptr<lua_State, bare_state_closer> lua(luaL_newstate());
    luaL_openlibs(lua.get());
    const std::string chunk = std::string("g_savedata = {} ") + data.script;
    if (luaL_dostring(lua.get(), chunk.c_str()) != LUA_OK)
        return nullptr;
    lua_settop(lua.get(), 0);
    lua_getglobal(lua.get(), "g_savedata");
    return lua;
}

void BM_SaveLargeData(benchmark::State& state)
{
    const auto lua = large_data_state(large_data_cases[state.range(0)]);
    if (!lua)
    {
        state.SkipWithError("script failed");
        return;
    }
    std::string failure;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        vx_array<std::uint8_t> text;
        if (!script_data_write_text(lua.get(), -1, text, failure))
            state.SkipWithError(failure.c_str());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveLargeData)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SaveLargeDataThroughTheDocument(benchmark::State& state)
{
    const auto lua = large_data_state(large_data_cases[state.range(0)]);
    if (!lua)
    {
        state.SkipWithError("script failed");
        return;
    }
    std::string failure;
    for (auto _ : state)
    {
        script_table_snapshot root;
        if (!script_data_walk(lua.get(), -1, root, failure))
            state.SkipWithError(failure.c_str());
        vx_archive archive(e_archive_mode::xml, true);
        serialise_child_g_savedata(archive, vx_serialise_context(), archive.root(), root);
        vx_array<std::uint8_t> text;
        (void)archive.copy_output(text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SaveLargeDataThroughTheDocument)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
