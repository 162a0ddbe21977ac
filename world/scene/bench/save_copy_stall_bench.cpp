// The tick thread's stall while a "?save" puts about 200 MB of "working_server" into
// "saves/<name>/": the reported time of an iteration is the longest single supervisor tick of that
// save (the tick thread's share, averaged over the iterations), "lock_wait_max_ms" the longest wait
// for the file lock seen by another thread meanwhile (the main loop's config rewrite takes it) and
// "save_max_ms" the longest save from its start to its completion on the tick. The folders live below
// $TMPDIR (else /tmp), so the copy's syncs reach a real disk there.

#include "save_bench_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using bench_clock = std::chrono::steady_clock;

constexpr std::size_t file_count = 40;
constexpr std::size_t file_bytes = 5u << 20;

double seconds_since(bench_clock::time_point start)
{
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

struct copy_fixture : save_bench_world
{
    copy_fixture() : save_bench_world("mv_save_copy_bench_")
    {
        // Large vehicle files that the save task leaves as they are and the copy carries along.
        std::filesystem::create_directories(folder + "/working_server/vehicles");
        std::vector<char> bytes(file_bytes);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (std::size_t i = 0; i < file_count; ++i)
        {
            std::ofstream out(folder + "/working_server/vehicles/" + std::to_string(1000 + i) + ".xml.bin",
                              std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
};

void BM_SaveCommandCopyTickStall(benchmark::State& state)
{
    copy_fixture fixture;
    double lock_wait_worst = 0.0;
    double save_worst = 0.0;
    for (auto _ : state)
    {
        std::atomic<bool> stop{false};
        std::atomic<double> lock_wait_max{0.0};
        std::thread probe(
            [&]
            {
                while (!stop.load())
                {
                    const bench_clock::time_point start = bench_clock::now();
                    {
                        auto guard = fixture.lock.lock();
                    }
                    const double waited = seconds_since(start);
                    if (waited > lock_wait_max.load())
                        lock_wait_max.store(waited);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });

        const bench_clock::time_point save_start = bench_clock::now();
        fixture.scene->save_name = "bench";
        fixture.scene->copy_save_after_save = true;
        fixture.saves.start_save(fixture.context, vx_string());
        double tick_max = 0.0;
        while (fixture.saves.has_task())
        {
            const bench_clock::time_point tick_start = bench_clock::now();
            fixture.saves.tick(fixture.context);
            tick_max = std::max(tick_max, seconds_since(tick_start));
            fixture.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double save_seconds = seconds_since(save_start);
        stop.store(true);
        probe.join();

        state.SetIterationTime(tick_max);
        lock_wait_worst = std::max(lock_wait_worst, lock_wait_max.load());
        save_worst = std::max(save_worst, save_seconds);
    }
    state.counters["lock_wait_max_ms"] = lock_wait_worst * 1000.0;
    state.counters["save_max_ms"] = save_worst * 1000.0;
    state.counters["copied_mb"] = static_cast<double>(file_count * file_bytes) / (1 << 20);
}
BENCHMARK(BM_SaveCommandCopyTickStall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
