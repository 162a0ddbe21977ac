// vx_string against std::string, on the same inputs in the same run.

#include "engine/core/vx_string.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Text of n bytes.
std::string text_of(std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
    {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    return text;
}

template <typename S>
void default_construct(benchmark::State& state)
{
    for (auto _ : state)
    {
        S s;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK_TEMPLATE(default_construct, vx_string);
BENCHMARK_TEMPLATE(default_construct, std::string);

// A new string grown by 64 appends of one piece of range(0) bytes.
template <typename S>
void append_pieces(benchmark::State& state)
{
    const S piece(text_of(static_cast<std::size_t>(state.range(0))).c_str());
    for (auto _ : state)
    {
        S s;
        for (int i = 0; i < 64; ++i)
        {
            s.append(piece);
        }
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetBytesProcessed(state.iterations() * 64 * state.range(0));
}
BENCHMARK_TEMPLATE(append_pieces, vx_string)->Arg(1)->Arg(4)->Arg(16)->Arg(32);
BENCHMARK_TEMPLATE(append_pieces, std::string)->Arg(1)->Arg(4)->Arg(16)->Arg(32);

// Copy construction of a range(0)-byte text.
template <typename S>
void copy_construct(benchmark::State& state)
{
    const S source(text_of(static_cast<std::size_t>(state.range(0))).c_str());
    for (auto _ : state)
    {
        S copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK_TEMPLATE(copy_construct, vx_string)->Arg(8)->Arg(24)->Arg(100);
BENCHMARK_TEMPLATE(copy_construct, std::string)->Arg(8)->Arg(24)->Arg(100);

// One string assigned a short and a longer text in turn: every copy changes the size class.
template <typename S>
void copy_assign_between_sizes(benchmark::State& state)
{
    const S short_text(text_of(static_cast<std::size_t>(state.range(0))).c_str());
    const S long_text(text_of(static_cast<std::size_t>(state.range(1))).c_str());
    S s;
    for (auto _ : state)
    {
        s = long_text;
        benchmark::DoNotOptimize(s.c_str());
        s = short_text;
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK_TEMPLATE(copy_assign_between_sizes, vx_string)->Args({8, 40})->Args({8, 200})->Args({40, 200});
BENCHMARK_TEMPLATE(copy_assign_between_sizes, std::string)->Args({8, 40})->Args({8, 200})->Args({40, 200});

} // namespace
