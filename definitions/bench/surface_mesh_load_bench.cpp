// What the surface meshes add to the definition load: the library load of the project's own set
// and of a generated set of 1,000 definitions with 12 surfaces each (8 variants, 96,000 surfaces),
// each with the meshes built and with the surfaces left without them. Memory: the bytes the meshes
// hold (array capacities) in all and per surface, and the process's resident growth over a load.

#include "definitions/c_component_definition_library.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/platform/files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr int generated_count = 1000;
// One shape per surface of a definition; the loop that writes the surfaces indexes this array with
// 0 to 11, so its length and that loop's bound must change together.
constexpr int shapes[12] = {1, 2, 3, 4, 5, 6, 7, 9, 21, 27, 40, 66};

// Writes the generated definitions into a temporary folder and deletes the folder on destruction.
// The content depends on the indices alone, so each run loads the same input.
class surface_definition_folder
{
public:
    surface_definition_folder() : m_root(platform::make_temp_folder("mv_bench_surfaces_"))
    {
        for (int i = 0; i < generated_count; ++i)
        {
            std::ofstream file(std::filesystem::path(m_root) / ("g" + std::to_string(i) + ".xml"));
            file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition name=\"g" << i
                 << "\" type=\"31\" mass=\"1\" value=\"1\">\n\t<surfaces>\n";
            for (int s = 0; s < 12; ++s)
            {
                // The attributes cycle with different periods to vary their combinations. Surface
                // 7 gets orientation 1, rotation 3, shape 9 and z -1. Shape 3, at index 2, is the
                // one surface written with trans_type 1.
                file << "\t\t<surface orientation=\"" << s % 6 << "\" rotation=\"" << s % 4 << "\" shape=\""
                     << shapes[s] << "\" trans_type=\"" << (shapes[s] == 3 ? 1 : 0)
                     << "\">\n\t\t\t<position z=\"" << -(s % 3) << "\"/>\n\t\t</surface>\n";
            }
            file << "\t</surfaces>\n\t<voxels>\n";
            for (int z = 0; z < 3; ++z)
            {
                // Three voxels at z 0, -1 and -2, the same positions the surfaces are spread over
                // by s % 3.
                file << "\t\t<voxel flags=\"1\">\n\t\t\t<position z=\"" << -z << "\"/>\n\t\t</voxel>\n";
            }
            file << "\t</voxels>\n</definition>\n";
        }
    }
    ~surface_definition_folder()
    {
        // Failure to delete is swallowed here, since throwing from a destructor would end the
        // process.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // Not copyable, because two owners of one path would both remove it.
    surface_definition_folder(const surface_definition_folder&) = delete;
    surface_definition_folder& operator=(const surface_definition_folder&) = delete;

    [[nodiscard]] vx_string path() const { return vx_string((m_root + "/").c_str()); }

private:
    std::string m_root;
};

// Takes the second field of statm, the resident page count, and converts it to bytes assuming
// pages of 4096 bytes. Where the file can't be opened both counts stay 0, and the growth computed
// from them is 0 too.
std::uint64_t resident_bytes()
{
    std::ifstream status("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    status >> pages >> resident;
    return resident * 4096;
}

// Sums over one loaded library; measure clears them for each load.
struct mesh_totals
{
    std::uint64_t bytes = 0;
    std::uint64_t surfaces = 0;
};

// Calls visit once per surface of each definition, first the ordinary list and then the buoyancy
// list. The second argument is true for a buoyancy surface. The pointers are dereferenced
// unchecked, so none may be null.
template <typename Visit>
void each_surface(const c_component_definition_library& library, Visit visit)
{
    for (const vx_owned_ptr<c_component_definition>& definition : library.all_definitions)
    {
        for (const auto* list : {&definition->surfaces, &definition->buoyancy_surfaces})
        {
            for (const vx_owned_ptr<c_definition_surface>& surface : *list)
            {
                visit(*surface, list == &definition->buoyancy_surfaces);
            }
        }
    }
}

// One load per iteration into a fresh library, with or without the surface meshes.
void measure(benchmark::State& state, const vx_string& folder, bool surface_meshes)
{
    vx_fair_mutex file_lock;
    double load_ms = 0.0;
    double resident = 0.0;
    mesh_totals totals;
    for (auto _ : state)
    {
        c_sound_bank bank;
        c_component_definition_library library;
        // Has to be set before load_all, which is the call whose cost the flag is meant to change.
        library.surface_meshes = surface_meshes;
        // Read after the bank and library are constructed, so their own footprint is not counted
        // as growth.
        const std::uint64_t before = resident_bytes();
        const auto start = std::chrono::steady_clock::now();
        library.load_all(file_lock, nullptr, {}, bank, nullptr, folder);
        load_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Read after the clock has stopped and while the library is still alive: reading statm
        // stays out of load_ms, and the loaded data is still resident.
        const std::uint64_t after = resident_bytes();
        // Resident size can also shrink during a load. The values are unsigned, so the min turns
        // such a case into 0 instead of a huge number: before 500 and after 400 gives 400 - 400.
        resident += static_cast<double>(after - std::min(before, after));
        // Starting over each time leaves the totals of the last load, which is why they are
        // reported below without dividing by the iteration count.
        totals = {};
        each_surface(library,
                     [&](const c_definition_surface& surface, bool)
                     {
                         for (const block_mesh_buffers& mesh : surface.meshes)
                         {
                             // Capacity, not size, because spare room in the arrays is memory held
                             // as well.
                             totals.bytes +=
                                 std::uint64_t{mesh.indices.capacity()} * sizeof(std::uint16_t) +
                                 std::uint64_t{mesh.vertices.capacity()} * sizeof(vx_vf_pos_clr_normal);
                         }
                         ++totals.surfaces;
                     });
        benchmark::DoNotOptimize(library.definitions.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load_ms / n;
    state.counters["surfaces"] = static_cast<double>(totals.surfaces);
    state.counters["mesh_bytes"] = static_cast<double>(totals.bytes);
    // An empty folder yields no surfaces, and the check then reports 0 rather than dividing by
    // zero.
    state.counters["mesh_bytes_per_surface"] =
        totals.surfaces == 0 ? 0.0 : static_cast<double>(totals.bytes) / static_cast<double>(totals.surfaces);
    // A mean over the iterations. Memory the allocator keeps from an earlier load can be reused,
    // so later iterations may add less than the first.
    state.counters["resident_growth_bytes"] = resident / n;
}

// Loads the project's folder in place and copies nothing, so the surface count here follows
// whatever that set holds.
void load_rom_set(benchmark::State& state)
{
    const std::string rom = std::string(MV_SOURCE_DIR) + "/rom/data/definitions/";
    measure(state, vx_string(rom.c_str()), state.range(0) != 0);
}

void load_generated_set(benchmark::State& state)
{
    // Must outlive measure, which reads the files again in each iteration; they are written before
    // timing begins and deleted on return.
    const surface_definition_folder folder;
    measure(state, folder.path(), state.range(0) != 0);
}

// Argument 1: with the surface meshes; 0: with the empty hook.
BENCHMARK(load_rom_set)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(load_generated_set)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
