// The worst inputs found for the library functions a script reaches, each sized to the largest the
// sandbox admits (an add-on's 64 MiB state and 4 MiB strings): the time of one call is the most one
// call can stall its thread between two runs of the time watch. The comparison and concatenation
// cases are single VM instructions.

#include "vehicle/microcontroller/lua/tests/lua_test_host.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

struct builtin_case
{
    const char* name;
    // Runs once to build the inputs.
    const char* setup;
    // The measured call.
    const char* call;
};

// Each pattern case is sized just below lua_limits::pattern_steps.
constexpr builtin_case builtin_cases[] = {
    {"literal_pattern_at_cap", "s = string.rep('a', 4400) p = string.rep('a', 4398) .. '.b'",
     "r = s:match(p)"},
    {"plain_find_long_needle", "s = string.rep('a', 4 * 1024 * 1024) p = string.rep('a', 1024 * 1024) .. 'b'",
     "r = s:find(p, 1, true)"},
    {"literal_find_long_needle",
     "s = string.rep('a', 4 * 1024 * 1024) p = string.rep('a', 1024 * 1024) .. 'b'", "r = s:find(p)"},
    {"digits_without_dot_at_cap", "s = string.rep('1', 2200)", "r = s:match('(%d+)%.(%d+)')"},
    {"lazy_pair_at_cap", "s = string.rep('a', 160)", "r = s:find('.-.-b')"},
    {"gsub_every_byte", "s = string.rep('a', 2 * 1024 * 1024)", "r = s:gsub('.', 'bb')"},
    {"rep_to_the_cap", "", "r = string.rep('ab', 2 * 1024 * 1024)"},
    {"concat_many", "t = {} for i = 1, 400000 do t[i] = 'abcdefgh' end", "r = table.concat(t, ',')"},
    {"sort_numbers_at_cap", "t = {} for i = 1, 1048576 do t[i] = (i * 7919) % 1048573 end", "table.sort(t)"},
    {"sort_zero_strings", "z = string.rep('\\0', 4 * 1024 * 1024) t = {} for i = 1, 64 do t[i] = z end",
     "table.sort(t)"},
    {"insert_front_of_large", "t = {} for i = 1, 2000000 do t[i] = i end",
     "table.insert(t, 1, 0) table.remove(t, 1)"},
    {"upper_large", "s = string.rep('a', 4 * 1024 * 1024)", "r = s:upper()"},
    {"compare_zero_strings_at_cap",
     "a = string.rep('a\\0', 2 * 1024 * 1024 - 1) .. 'ab' b = string.rep('a\\0', 2 * 1024 * 1024 - 1) .. "
     "'ac'",
     "r = a < b"},
    {"equal_strings_at_cap",
     "a = string.rep('a', 4 * 1024 * 1024 - 1) .. 'b' b = string.rep('a', 4 * 1024 * 1024 - 1) .. 'c'",
     "r = a == b"},
    {"concat_to_cap", "h = string.rep('a', 2 * 1024 * 1024)", "r = h .. h"},
};

void lua_builtin_worst(benchmark::State& run, const builtin_case& c)
{
    lua_test_host host;
    if (!host.open(nullptr, 256u * 1024u * 1024u, 4u * 1024u * 1024u) || !host.run_script(vx_string(c.setup)))
    {
        run.SkipWithError("setup failed");
        return;
    }
    bool refused = false;
    for (auto _ : run)
        refused = !host.run_script(vx_string(c.call)) || refused;
    run.SetLabel(refused ? "refused: " + host.last_error() : "ran");
}

[[maybe_unused]] const bool registered = []
{
    for (const builtin_case& c : builtin_cases)
        benchmark::RegisterBenchmark((std::string("LuaBuiltinWorst/") + c.name).c_str(), lua_builtin_worst, c)
            ->Iterations(2)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
