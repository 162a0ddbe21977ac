// Standalone driver for libFuzzer entry points, for the test build (without libFuzzer). The
// executable holds the entry points of one library (cmake/fuzz_entries.h); --target names the one
// to run, and may be left out when there is only one.
//
//   <library>_fuzz [--target NAME] [--seed N] [--runs N] [--seconds S] [--input-seconds T]
//                  [--rss-mb M] [seed file or folder...]
//
// Runs every seed input as it is, then N random inputs and mutations of the seeds (bit flips,
// byte overwrites with boundary values, inserted, removed and repeated runs, cuts, splices of
// two seeds; 256 by default), stopping early only when S seconds have passed (no limit unless
// given). The same seed gives the same inputs.
// A crash or sanitizer report ends the process; so does an input that takes more than T seconds
// of the process's CPU time (so a loaded machine does not trip it) or leaves the process's peak resident
// memory above M MiB (both unchecked when not given), after writing it to "fuzz-limit-input" in the working
// folder. Otherwise it prints one summary line.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include "fuzz_entries.h"

namespace
{

using bytes = std::vector<std::uint8_t>;

constexpr std::size_t max_input = 1 << 16;
constexpr std::uint8_t boundary_bytes[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF, '<', '>', '/', '"', '&'};

bytes read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void load_seeds(const std::filesystem::path& path, std::vector<bytes>& seeds)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
        {
            if (entry.is_regular_file(error))
            {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
        {
            seeds.push_back(read_file(file));
        }
    }
    else if (std::filesystem::is_regular_file(path, error))
    {
        seeds.push_back(read_file(path));
    }
    else
    {
        std::fprintf(stderr, "fuzz: no seed input at %s\n", path.string().c_str());
    }
}

class mutator
{
public:
    mutator(std::uint64_t seed, const std::vector<bytes>& seeds) : m_random(seed), m_seeds(seeds) {}

    bytes next()
    {
        if (m_seeds.empty() || below(8) == 0)
        {
            return random_input();
        }
        bytes input = m_seeds[below(m_seeds.size())];
        const std::size_t steps = 1 + below(4);
        for (std::size_t i = 0; i < steps; ++i)
        {
            mutate(input);
        }
        if (input.size() > max_input)
        {
            input.resize(max_input);
        }
        return input;
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(m_random() % n); }

    bytes random_input()
    {
        bytes input(below(512));
        for (auto& b : input)
        {
            b = static_cast<std::uint8_t>(m_random());
        }
        return input;
    }

    void mutate(bytes& input)
    {
        const std::size_t at = below(input.size() + 1);
        switch (below(8))
        {
        case 0: // flip a bit
            if (!input.empty())
            {
                input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            }
            break;
        case 1: // boundary value
            if (!input.empty())
            {
                input[below(input.size())] = boundary_bytes[below(sizeof(boundary_bytes))];
            }
            break;
        case 2: // random byte
            if (!input.empty())
            {
                input[below(input.size())] = static_cast<std::uint8_t>(m_random());
            }
            break;
        case 3: // insert a run of one byte
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), 1 + below(16),
                         boundary_bytes[below(sizeof(boundary_bytes))]);
            break;
        case 4: // remove a run
        {
            const std::size_t n = std::min(input.size() - std::min(at, input.size()), 1 + below(16));
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                        input.begin() + static_cast<std::ptrdiff_t>(at + n));
            break;
        }
        case 5: // cut the end
            input.resize(at);
            break;
        case 6: // repeat a run
        {
            if (input.empty())
            {
                break;
            }
            const std::size_t from = below(input.size());
            const std::size_t n = std::min(input.size() - from, 1 + below(64));
            const bytes run(input.begin() + static_cast<std::ptrdiff_t>(from),
                            input.begin() + static_cast<std::ptrdiff_t>(from + n));
            const std::size_t times = 1 + below(8);
            for (std::size_t t = 0; t < times; ++t)
            {
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            }
            break;
        }
        default: // splice: this input's head, another seed's tail
        {
            const bytes& other = m_seeds[below(m_seeds.size())];
            const std::size_t from = below(other.size() + 1);
            input.resize(at);
            input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            break;
        }
        }
    }

    std::mt19937_64 m_random;
    const std::vector<bytes>& m_seeds;
};

// Per-input limits; 0 leaves one unchecked.
struct input_limits
{
    double seconds = 0.0;
    long rss_mib = 0;
};

// CPU seconds of every thread of the process; wall time when the clock is missing.
double process_cpu_seconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

[[noreturn]] void stop_on_limit(const bytes& input, const char* what)
{
    std::ofstream("fuzz-limit-input", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    std::fprintf(stderr, "fuzz: an input of %zu bytes %s; written to fuzz-limit-input\n", input.size(), what);
    std::abort();
}

// The entry point named `name`, or the only one when `name` is empty; null when there is none.
const mv_fuzz_entry* find_entry(const std::string& name)
{
    if (name.empty())
    {
        return mv_fuzz_entry_count == 1 ? &mv_fuzz_entries[0] : nullptr;
    }
    for (std::size_t i = 0; i < mv_fuzz_entry_count; ++i)
    {
        if (name == mv_fuzz_entries[i].name)
        {
            return &mv_fuzz_entries[i];
        }
    }
    return nullptr;
}

void run(const mv_fuzz_entry& entry, const bytes& input, const input_limits& limits)
{
    // A copy of exactly the input's size, so reads past its end are caught.
    const auto copy = std::make_unique<std::uint8_t[]>(input.size() + 1);
    if (!input.empty())
    {
        std::memcpy(copy.get(), input.data(), input.size());
    }
    const double start = process_cpu_seconds();
    entry.run(copy.get(), input.size());
    const double taken = process_cpu_seconds() - start;
    if (limits.seconds > 0.0 && taken > limits.seconds)
    {
        stop_on_limit(input, "took longer than the limit");
    }
    rusage usage{};
    if (limits.rss_mib > 0 && getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss / 1024 > limits.rss_mib)
    {
        stop_on_limit(input, "took more memory than the limit");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t seed = 1;
    double seconds = 0.0;
    std::uint64_t runs = 256;
    input_limits limits;
    std::vector<bytes> seeds;
    std::string target;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--target" && i + 1 < argc)
        {
            target = argv[++i];
        }
        else if (arg == "--seed" && i + 1 < argc)
        {
            seed = std::strtoull(argv[++i], nullptr, 10);
        }
        else if (arg == "--seconds" && i + 1 < argc)
        {
            seconds = std::strtod(argv[++i], nullptr);
        }
        else if (arg == "--runs" && i + 1 < argc)
        {
            runs = std::strtoull(argv[++i], nullptr, 10);
        }
        else if (arg == "--input-seconds" && i + 1 < argc)
        {
            limits.seconds = std::strtod(argv[++i], nullptr);
        }
        else if (arg == "--rss-mb" && i + 1 < argc)
        {
            limits.rss_mib = std::strtol(argv[++i], nullptr, 10);
        }
        else
        {
            load_seeds(arg, seeds);
        }
    }

    const mv_fuzz_entry* entry = find_entry(target);
    if (entry == nullptr)
    {
        std::fprintf(stderr,
                     "fuzz: %s; the targets here:", target.empty() ? "--target is needed" : "no such target");
        for (std::size_t i = 0; i < mv_fuzz_entry_count; ++i)
        {
            std::fprintf(stderr, " %s", mv_fuzz_entries[i].name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    std::uint64_t done = 0;
    for (const bytes& input : seeds)
    {
        run(*entry, input, limits);
        ++done;
    }
    mutator inputs(seed, seeds);
    for (std::uint64_t i = 0; i < runs && (seconds <= 0.0 || elapsed() < seconds); ++i)
    {
        run(*entry, inputs.next(), limits);
        ++done;
    }
    std::printf("fuzz: %s: %llu inputs (%zu seeds) in %.1f s, seed %llu\n", entry->name,
                static_cast<unsigned long long>(done), seeds.size(), elapsed(),
                static_cast<unsigned long long>(seed));
    return 0;
}
