// Per-peer vehicle update costs: run delta and compressed block of a 64 KiB state with 1% of
// its bytes changed in small clusters.

#include "net/messages/byte_array_compression.h"
#include "net/messages/byte_array_delta.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace
{

// Builds a repeatable state and a slightly altered copy, then times the delta and block codecs in
// both directions with Google Benchmark. The two producing cases also report the size of their
// output. The two consuming cases prepare their input once, outside the timed loop, and stop with
// an error if that fails. Throughput is counted in uncompressed state bytes in all four, so their
// rates can be compared directly.
constexpr std::uint32_t state_size = 64 * 1024;

// A state that looks like packed floats and flags: repetitive but not constant.
vx_array<std::uint8_t> vehicle_state()
{
    vx_array<std::uint8_t> state(state_size);
    std::mt19937 random(1);
    for (std::uint32_t i = 0; i < state_size; ++i)
    {
        // Six of each 16 bytes are random values from 0 to 15. The other ten hold i / 64 cut to 8
        // bits, so they step once per 64 bytes and return to 0 at offset 16384.
        state.at(i) =
            (i % 16 < 6) ? static_cast<std::uint8_t>(random() & 0x0F) : static_cast<std::uint8_t>(i / 64);
    }
    return state;
}

// 1% of the bytes changed, in runs of four.
vx_array<std::uint8_t> changed_copy(const vx_array<std::uint8_t>& state)
{
    vx_array<std::uint8_t> next(state.size());
    std::copy(state.begin(), state.end(), next.begin());
    std::mt19937 random(2);
    // 65536 / 100 / 4 gives 163 runs, so at most 652 bytes differ. Runs may overlap, and a byte
    // XORed twice is back at its old value.
    for (std::uint32_t n = 0; n < state.size() / 100 / 4; ++n)
    {
        // The largest start is size - 5, which keeps at + 3 inside the array. States below 400
        // bytes get no runs, so the divisor is never zero here.
        const std::uint32_t at = random() % (state.size() - 4);
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            next.at(at + k) ^= 0x5A;
        }
    }
    return next;
}

void delta_encode(benchmark::State& state)
{
    const vx_array<std::uint8_t> previous = vehicle_state();
    const vx_array<std::uint8_t> current = changed_copy(previous);
    vx_array<std::uint8_t> delta;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(byte_array_delta_encode(previous, current, delta));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state_size);
    state.counters["delta_bytes"] = delta.size();
}
BENCHMARK(delta_encode);

void delta_apply(benchmark::State& state)
{
    const vx_array<std::uint8_t> previous = vehicle_state();
    const vx_array<std::uint8_t> current = changed_copy(previous);
    vx_array<std::uint8_t> delta;
    if (!byte_array_delta_encode(previous, current, delta))
    {
        state.SkipWithError("encode failed");
        return;
    }
    vx_array<std::uint8_t> rebuilt;
    for (auto _ : state)
    {
        byte_array_delta_apply(previous, std::span<const std::uint8_t>(delta.data(), delta.size()), rebuilt);
        benchmark::DoNotOptimize(rebuilt.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state_size);
}
BENCHMARK(delta_apply);

void compress(benchmark::State& state)
{
    const vx_array<std::uint8_t> source = vehicle_state();
    vx_array<std::uint8_t> block;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(byte_array_compress(source, block));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state_size);
    state.counters["block_bytes"] = block.size();
}
BENCHMARK(compress);

void decompress(benchmark::State& state)
{
    const vx_array<std::uint8_t> source = vehicle_state();
    vx_array<std::uint8_t> block;
    if (!byte_array_compress(source, block))
    {
        state.SkipWithError("compress failed");
        return;
    }
    vx_array<std::uint8_t> out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(byte_array_decompress(block, out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state_size);
}
BENCHMARK(decompress);

} // namespace
