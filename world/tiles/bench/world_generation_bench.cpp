// The world layout from a seed, once per session start: generation (with the railway), the rail
// graph's merge and index, and the ocean path graph, with the project's tiles and with a catalogue
// holding every tile the generation names. And the ocean route search at its 512 expansions, which
// scripts may call every tick: goal 1 ms of the 16.7 ms tick.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/files.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/world_generation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A temporary folder with a copy of the project's "rom/data/tiles/"; the process works in it
// while it lives.
class generation_bench_folder
{
public:
    generation_bench_folder()
        : m_previous(std::filesystem::current_path()), m_root(platform::make_temp_folder("mv_layout_bench_"))
    {
        std::filesystem::current_path(m_root);
        std::filesystem::create_directories("rom/data/tiles");
        std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/tiles", "rom/data/tiles",
                              std::filesystem::copy_options::recursive);
    }
    ~generation_bench_folder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    generation_bench_folder(const generation_bench_folder&) = delete;
    generation_bench_folder& operator=(const generation_bench_folder&) = delete;

private:
    std::filesystem::path m_previous;
    std::string m_root;
};

void load_catalogue(c_world_tiles& grid, vx_fair_mutex& file_lock, bool every_named_tile)
{
    grid.load_tile_catalogue(file_lock, true, nullptr, nullptr);
    if (!every_named_tile)
    {
        return;
    }
    for (const vx_string& path : world_generation_tile_paths())
    {
        if (grid.find_catalogue_entry(path.view()) == nullptr)
        {
            grid.catalogue.push_back(vx_make_owned<tile_catalogue_entry>())->path = path;
        }
    }
}

// Moves a loaded catalogue into a fresh grid and back, so that each iteration starts empty.
struct layout_run
{
    std::unique_ptr<c_world_tiles> grid = std::make_unique<c_world_tiles>();
    c_path_graph rails;
};

void generate(benchmark::State& state, bool every_named_tile)
{
    const generation_bench_folder folder;
    vx_fair_mutex file_lock;
    c_world_tiles catalogue_holder;
    load_catalogue(catalogue_holder, file_lock, every_named_tile);
    std::uint32_t seed = 1;
    std::uint32_t tiles = 0;
    std::uint32_t nodes = 0;
    std::uint32_t ocean_nodes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto run = std::make_unique<layout_run>();
        run->grid->catalogue.swap(catalogue_holder.catalogue);
        tile_add_context context;
        context.rails = &run->rails;
        world_generation_settings settings;
        settings.seed = seed++;
        settings.file_lock = &file_lock;
        state.ResumeTiming();

        run->grid->generate_world(context, settings);
        run->rails.merge_close_nodes();
        run->rails.update_edges();
        run->grid->build_ocean_path_graph({});

        state.PauseTiming();
        tiles = run->grid->tiles.size();
        nodes = run->rails.nodes.size();
        ocean_nodes = run->grid->ocean_paths.nodes().size();
        run->grid->catalogue.swap(catalogue_holder.catalogue);
        run.reset();
        state.ResumeTiming();
    }
    state.counters["tiles"] = tiles;
    state.counters["rail_nodes"] = nodes;
    state.counters["ocean_nodes"] = ocean_nodes;
}

void BM_GenerateWorldProjectTiles(benchmark::State& state)
{
    generate(state, false);
}
BENCHMARK(BM_GenerateWorldProjectTiles)->Unit(benchmark::kMillisecond);

void BM_GenerateWorldEveryNamedTile(benchmark::State& state)
{
    generate(state, true);
}
BENCHMARK(BM_GenerateWorldEveryNamedTile)->Unit(benchmark::kMillisecond);

void BM_GenerateRailway(benchmark::State& state)
{
    c_world_tiles catalogue_holder;
    for (const vx_string& path : world_generation_tile_paths())
    {
        catalogue_holder.catalogue.push_back(vx_make_owned<tile_catalogue_entry>())->path = path;
    }
    std::uint32_t seed = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto grid = std::make_unique<c_world_tiles>();
        grid->catalogue.swap(catalogue_holder.catalogue);
        tile_add_context context;
        std::uint32_t railway_state = seed++ + railway_seed;
        state.ResumeTiming();
        grid->generate_railway(context, {-29, 90}, railway_state, true);
        state.PauseTiming();
        grid->catalogue.swap(catalogue_holder.catalogue);
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateRailway)->Unit(benchmark::kMillisecond);

// The ocean graph of a generated world (with the project's tiles) built again.
void BM_BuildOceanPathGraph(benchmark::State& state)
{
    const generation_bench_folder folder;
    vx_fair_mutex file_lock;
    c_world_tiles grid;
    c_path_graph rails;
    load_catalogue(grid, file_lock, false);
    tile_add_context context;
    context.rails = &rails;
    world_generation_settings settings;
    settings.seed = 1;
    settings.file_lock = &file_lock;
    grid.generate_world(context, settings);
    for (auto _ : state)
    {
        state.PauseTiming();
        grid.ocean_paths.clear();
        state.ResumeTiming();
        grid.build_ocean_path_graph({});
    }
    state.counters["ocean_nodes"] = grid.ocean_paths.nodes().size();
}
BENCHMARK(BM_BuildOceanPathGraph)->Unit(benchmark::kMillisecond);

// The largest lattice (258 x 258 cells) with an unreachable goal: every search runs its 512
// expansions.
void BM_FindOceanPathFullSearch(benchmark::State& state)
{
    c_world_tiles grid;
    grid.create_tile(-128, -128);
    grid.create_tile(127, 127);
    grid.create_tile(0, 0);
    const std::vector<ocean_addon_node> addon{{{0, 0}, nullptr, "island"}};
    grid.build_ocean_path_graph(addon);
    vx_ring_array<vx_vec2> out;
    bool found = true;
    for (auto _ : state)
    {
        out.destroy();
        found = grid.find_ocean_path({-100500, -100500}, {0, 0}, out, {}, {});
        benchmark::DoNotOptimize(out.size());
    }
    if (found)
    {
        state.SkipWithError("the goal was reached");
    }
    state.counters["waypoints"] = out.size();
}
BENCHMARK(BM_FindOceanPathFullSearch)->Unit(benchmark::kMicrosecond);

// A route across open sea that is found.
void BM_FindOceanPathFound(benchmark::State& state)
{
    c_world_tiles grid;
    grid.create_tile(-60, -60);
    grid.create_tile(60, 60);
    grid.build_ocean_path_graph({});
    vx_ring_array<vx_vec2> out;
    bool found = false;
    for (auto _ : state)
    {
        out.destroy();
        found = grid.find_ocean_path({-10500, -5500}, {15500, 9500}, out, {}, {});
        benchmark::DoNotOptimize(out.size());
    }
    if (!found)
    {
        state.SkipWithError("no route");
    }
    state.counters["waypoints"] = out.size();
}
BENCHMARK(BM_FindOceanPathFound)->Unit(benchmark::kMicrosecond);

} // namespace
