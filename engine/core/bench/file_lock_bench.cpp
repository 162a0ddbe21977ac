// How long a small user-file read waits for the file lock while another thread saves a large file.
// The worst single read is the figure that matters (a tick that reads a file while the save worker
// writes the world); it is reported as the counter worst_read_ms.
//
// The files go below $TMPDIR (default /tmp); point it at the disk the server uses.

#include "engine/core/file_lock.h"
#include "engine/core/folders.h"
#include "engine/platform/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace
{

using bench_clock = std::chrono::steady_clock;

// A temporary user data folder for one benchmark run.
class bench_user_folder
{
public:
    bench_user_folder() : m_root(platform::make_temp_folder("mv_bench_"))
    {
        user_data_folder_override() = vx_string((m_root + "/").c_str());
    }
    ~bench_user_folder()
    {
        user_data_folder_override().clear();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    bench_user_folder(const bench_user_folder&) = delete;
    bench_user_folder& operator=(const bench_user_folder&) = delete;

    [[nodiscard]] bool ok() const { return !m_root.empty(); }

private:
    std::string m_root;
};

vx_array<std::uint8_t> bytes_of(std::uint32_t n, std::uint8_t fill)
{
    vx_array<std::uint8_t> bytes;
    bytes.set_count(n);
    std::fill(bytes.data(), bytes.data() + n, fill);
    return bytes;
}

// range(0): size of the file written on the other thread in MiB (0: no writer).
void BM_user_read_during_large_write(benchmark::State& state)
{
    bench_user_folder folder;
    if (!folder.ok())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    vx_fair_mutex& lock = file_lock();
    const vx_string small_name("small.bin");
    if (!write_user_file(lock, small_name, bytes_of(1024, 1)))
    {
        state.SkipWithError("cannot write the small file");
        return;
    }

    const auto big_size = static_cast<std::uint32_t>(state.range(0)) * 1024u * 1024u;
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> writes{0};
    std::thread writer;
    if (big_size > 0)
    {
        writer = std::thread(
            [&]
            {
                const vx_array<std::uint8_t> big = bytes_of(big_size, 2);
                const vx_string big_name("world/big.bin");
                while (!stop.load())
                {
                    if (write_user_file(lock, big_name, big))
                        ++writes;
                }
            });
        // Let the first write get going.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    vx_array<std::uint8_t> out;
    double worst = 0.0;
    std::uint32_t failures = 0;
    for (auto _ : state)
    {
        const auto start = bench_clock::now();
        if (!read_user_file(lock, small_name, out))
            ++failures;
        const std::chrono::duration<double> took = bench_clock::now() - start;
        state.SetIterationTime(took.count());
        worst = std::max(worst, took.count());
        // Spread the reads over several writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    if (writer.joinable())
        writer.join();
    if (failures != 0)
        state.SkipWithError("a read failed");
    state.counters["worst_read_ms"] = worst * 1e3;
    state.counters["large_writes"] = writes.load();
}
BENCHMARK(BM_user_read_during_large_write)
    ->Arg(0)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);

} // namespace
