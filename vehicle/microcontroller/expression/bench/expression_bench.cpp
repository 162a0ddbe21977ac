// Player formulas.
//
// BM_NumericEvaluate/K: one evaluation of a compiled numeric formula (0: "x*3.6", 1:
// "clamp(x*y+sin(z),0,100)", 2: a formula of 30 tokens); BM_BoolEvaluate: one boolean formula.
// allocs_per_eval counts heap allocations per evaluation (the goal is none). BM_NumericCompile:
// tokenising and converting a 4096-byte formula, paid once when a vehicle is bound.

#include "vehicle/microcontroller/expression/bool_expression_evaluator.h"
#include "vehicle/microcontroller/expression/expression_evaluator.h"

#include "bench_allocation_counter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace
{

// The index is the benchmark's argument K. With the inputs used below and x = 1, the second
// formula gives 1*2+sin(3), about 2.14. The third gives 5 + 1/6 - 0.5, about 4.67, because % ranks
// with * and so 6.5%3 is taken before the subtraction.
constexpr std::array<const char*, 3> expression_bench_formulas = {
    "x*3.6",
    "clamp(x*y+sin(z),0,100)",
    "max(x,y)*2.5+sqrt(abs(z-w))/(a+1)-lerp(b,c,0.5)%3",
};

expression_token_list expression_bench_compile(const char* text, bool numeric)
{
    // The converters' success flags are dropped below, so a formula passed in has to be valid: a
    // refused one would go unnoticed and its timing would mean nothing.
    expression_token_list tokens;
    expression_token_list compiled;
    if (numeric)
    {
        numeric_expression_tokenise(vx_string(text), tokens, true);
        (void)numeric_expression_to_postfix(tokens, compiled);
    }
    else
    {
        bool_expression_tokenise(vx_string(text), tokens, true);
        (void)bool_expression_to_postfix(tokens, compiled);
    }
    return compiled;
}

void BM_NumericEvaluate(benchmark::State& state)
{
    const expression_token_list compiled = expression_bench_compile(
        expression_bench_formulas.at(static_cast<std::size_t>(state.range(0))), true);
    expression_evaluator_state& evaluator = expression_evaluator_shared();
    float x = 1.0f;
    float out = 0.0f;
    // Read after compiling, so setup allocations stay out of the count. A one-off allocation
    // inside the loop is averaged over the iterations.
    const std::uint64_t allocations_before = bench_allocation_count();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            numeric_expression_evaluate(evaluator, compiled, out, x, 2, 3, 4, 5, 6, 7, 8));
        x += 0.25f;
    }
    state.counters["tokens"] = static_cast<double>(compiled.size());
    state.counters["allocs_per_eval"] =
        benchmark::Counter(static_cast<double>(bench_allocation_count() - allocations_before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NumericEvaluate)->DenseRange(0, 2);

void BM_BoolEvaluate(benchmark::State& state)
{
    const expression_token_list compiled = expression_bench_compile("(x&!y)|(z^w)&!(a|b)", false);
    bool x = false;
    bool out = false;
    const std::uint64_t allocations_before = bench_allocation_count();
    for (auto _ : state)
    {
        // With y and b true, both !y and !(a|b) are false, so the result is false for either x.
        // This call looks up the thread's state on each pass; the numeric benchmark does so once,
        // before its loop.
        benchmark::DoNotOptimize(
            bool_expression_evaluate_shared(compiled, out, x, true, false, true, false, true, false, true));
        x = !x;
    }
    state.counters["allocs_per_eval"] =
        benchmark::Counter(static_cast<double>(bench_allocation_count() - allocations_before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BoolEvaluate);

void BM_NumericCompile(benchmark::State& state)
{
    std::string text = "x";
    // Grows by whole terms and stops at 1 + 682*6 = 4093 bytes, since one more would pass 4096.
    // That makes 1 + 682*4 = 2729 tokens.
    while (text.size() + 6 <= 4096)
    {
        text += "+y*2.5";
    }
    const vx_string formula(text);
    expression_token_list tokens;
    expression_token_list compiled;
    for (auto _ : state)
    {
        // The tokeniser empties the list on entry, so passes do not pile up tokens.
        numeric_expression_tokenise(formula, tokens, true);
        benchmark::DoNotOptimize(numeric_expression_to_postfix(tokens, compiled));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_NumericCompile);

} // namespace
