// load_all over a folder of 650 definition files, copied in turn from the project's own set (the
// size of the full research list). Reported as milliseconds per load and as the share of the one
// second the server may take from start to "Server created.".

#include "definitions/c_component_definition_library.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/platform/files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The count sets the size of the folder and nothing else: a source set of any size is repeated
// until this many files exist.
constexpr int file_count = 650;

// Owns a temporary folder of definition files for as long as the object lives: the constructor
// fills it and the destructor removes it with its contents.
class generated_folder
{
public:
    generated_folder() : m_root(platform::make_temp_folder("mv_bench_definitions_"))
    {
        const std::filesystem::path rom = std::filesystem::path(MV_SOURCE_DIR) / "rom/data/definitions";
        std::vector<std::filesystem::path> sources;
        for (const auto& entry : std::filesystem::directory_iterator(rom))
        {
            // Other files in the folder are passed over, so they can't take a share of the copies.
            if (entry.path().extension() == ".xml")
            {
                sources.push_back(entry.path());
            }
        }
        // The modulo walks the sources round and round: with 100 sources, copy 250 takes source
        // 50. The empty check keeps the modulo from dividing by zero and leaves the folder empty.
        for (int i = 0; i < file_count && !sources.empty(); ++i)
        {
            const std::filesystem::path& source = sources[static_cast<std::size_t>(i) % sources.size()];
            // The running number keeps repeats of one source apart; with a bare file name the
            // second round would collide with the first, and copy_file throws when the target
            // exists.
            std::filesystem::copy_file(source,
                                       std::filesystem::path(m_root) /
                                           ("d" + std::to_string(i) + "_" + source.filename().string()));
        }
    }
    ~generated_folder()
    {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // A copy would share the path, and the first of the two to be destroyed would delete the
    // folder under the other.
    generated_folder(const generated_folder&) = delete;
    generated_folder& operator=(const generated_folder&) = delete;

    [[nodiscard]] vx_string path() const { return vx_string((m_root + "/").c_str()); }

private:
    std::string m_root;
};

void load_all_650(benchmark::State& state)
{
    // Built once before the loop, so generating the files is not part of the measured load.
    const generated_folder folder;
    vx_fair_mutex file_lock;
    double total_ms = 0.0;
    for (auto _ : state)
    {
        // Bank and library are new in each iteration, so no load finds definitions left by the one
        // before.
        c_sound_bank bank;
        c_component_definition_library library;
        const auto start = std::chrono::steady_clock::now();
        library.load_all(file_lock, nullptr, {}, bank, nullptr, folder.path());
        // The clock covers load_all alone; constructing and destroying the bank and library counts
        // towards the benchmark's own time but not towards load_ms.
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(library.definitions.size());
    }
    const double ms = total_ms / static_cast<double>(state.iterations());
    state.counters["load_ms"] = ms;
    // The budget is 1000 ms, so a mean load of 250 ms gives 0.25, and a value above 1 means the
    // load by itself overruns it.
    state.counters["share_of_1s_start"] = ms / 1000.0;
}

BENCHMARK(load_all_650)->Unit(benchmark::kMillisecond);

} // namespace
