// vx_ring_array against std::vector, on the same inputs in the same run.

#include "engine/core/vx_ring_array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

// range(0) pairs with keys drawn from range(0) / 4 values, so that keys repeat.
std::vector<vx_key_value> random_pairs(std::int64_t n)
{
    std::mt19937 random(7);
    // Both ends are inclusive: 64 pairs draw from the 17 keys 0..16, just under four pairs per
    // key.
    std::uniform_int_distribution<std::uint32_t> key(0, static_cast<std::uint32_t>(n / 4));
    std::vector<vx_key_value> pairs(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        pairs[i] = {key(random), static_cast<std::uint32_t>(i)};
    }
    return pairs;
}

void ring_array_insert_sorted_by_key(benchmark::State& state)
{
    const std::vector<vx_key_value> pairs = random_pairs(state.range(0));
    for (auto _ : state)
    {
        // The list starts empty in each iteration, so its growth is timed along with the search
        // and the shifting.
        vx_ring_array<vx_key_value> list;
        for (const vx_key_value& p : pairs)
        {
            list.insert_sorted_by_key(p.key, p.value);
        }
        benchmark::DoNotOptimize(list.back());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ring_array_insert_sorted_by_key)->Arg(64)->Arg(1000)->Arg(10000);

void vector_upper_bound_insert(benchmark::State& state)
{
    const std::vector<vx_key_value> pairs = random_pairs(state.range(0));
    // upper_bound passes the searched key first and the element second, hence the mixed parameter
    // types.
    const auto by_key = [](std::uint32_t key, const vx_key_value& p) { return key < p.key; };
    for (auto _ : state)
    {
        std::vector<vx_key_value> list;
        for (const vx_key_value& p : pairs)
        {
            // upper_bound lands behind equal keys, so pairs with the same key stay in order of
            // arrival: keys 3, 1, 3 with values 0, 1, 2 end up as values 1, 0, 2.
            list.insert(std::upper_bound(list.begin(), list.end(), p.key, by_key), p);
        }
        benchmark::DoNotOptimize(list.back());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(vector_upper_bound_insert)->Arg(64)->Arg(1000)->Arg(10000);

// A set of pointers in address order.
void ring_array_insert_sorted(benchmark::State& state)
{
    std::vector<int> objects(static_cast<std::size_t>(state.range(0)));
    std::vector<int*> order;
    for (int& o : objects)
    {
        order.push_back(&o);
    }
    // The fixed seed gives the same shuffle here and in the vector version below. The addresses
    // stay valid because objects is not resized after they are taken.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (auto _ : state)
    {
        vx_ring_array<int*> set;
        for (int* p : order)
        {
            set.insert_sorted(p);
        }
        benchmark::DoNotOptimize(set.back());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ring_array_insert_sorted)->Arg(1000);

void vector_lower_bound_insert(benchmark::State& state)
{
    std::vector<int> objects(static_cast<std::size_t>(state.range(0)));
    std::vector<int*> order;
    for (int& o : objects)
    {
        order.push_back(&o);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (auto _ : state)
    {
        std::vector<int*> set;
        for (int* p : order)
        {
            // Comparing these pointers with < is well defined because they all point into one
            // array.
            const auto at = std::lower_bound(set.begin(), set.end(), p);
            // The end test must come first, as end() cannot be dereferenced. The second test makes
            // the vector a set by skipping a pointer already present; the addresses here are
            // distinct, so only the cost of the check shows.
            if (at == set.end() || *at != p)
            {
                set.insert(at, p);
            }
        }
        benchmark::DoNotOptimize(set.back());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(vector_lower_bound_insert)->Arg(1000);

// 1,000 appends from empty, through every growth.
void ring_array_push_back(benchmark::State& state)
{
    for (auto _ : state)
    {
        vx_ring_array<std::uint32_t> list;
        // No room is reserved, so the reported time covers all 1,000 appends together with the
        // reallocations.
        for (std::uint32_t i = 0; i < 1000; ++i)
        {
            list.push_back(i);
        }
        benchmark::DoNotOptimize(list.back());
    }
}
BENCHMARK(ring_array_push_back);

void vector_push_back(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Declared inside the loop, since a reused vector would keep its capacity and show no
        // growth after the first iteration.
        std::vector<std::uint32_t> list;
        for (std::uint32_t i = 0; i < 1000; ++i)
        {
            list.push_back(i);
        }
        benchmark::DoNotOptimize(list.back());
    }
}
BENCHMARK(vector_push_back);

} // namespace
