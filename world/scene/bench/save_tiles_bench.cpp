// Tick-thread cost of a save start with simulating island tiles beside the save benchmark's world,
// side by side with the world alone (argument: the number of tiles). The tiles' object states are
// taken on the tick thread; their files are written by the task. Goal: 25 tiles add under 0.5 ms.

#include "save_bench_world.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{

constexpr double tiles_save_tick_budget_seconds = 1.0 / 60.0;

// The world and the tiles, run in a folder holding a copy of the project's island12 files.
struct tiles_fixture : save_bench_world
{
    explicit tiles_fixture(std::int32_t count) : save_bench_world("mv_save_tiles_bench_")
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::filesystem::create_directories("rom/data/tiles");
        for (const char* name : {"island12.xml", "island12_instances.xml"})
            std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/tiles" / name,
                                       std::filesystem::path("rom/data/tiles") / name);
        fill_save_bench_world(*scene);
        if (!scene->physics.simulation().has_world())
            scene->physics.init_world();
        for (std::int32_t i = 0; i < count; ++i)
        {
            c_pseudo_data_tile* record = scene->tiles.create_tile(i % 5, i / 5);
            auto tile = vx_make_owned<c_simulating_tile>(record->x, record->z);
            tile->path = "data/tiles/island12.xml";
            tile->definition.load_from_file(lock, tile_state_file_path(record->x, record->z), tile->path,
                                            tile_load_settings{0, true});
            tile->activate(activation());
            record->data = std::move(tile);
            record->state = 1;
        }
        scene->physics.execute_events();
    }
    ~tiles_fixture()
    {
        saves.wait_for_save();
        for (c_pseudo_data_tile* record : scene->tiles.tiles)
        {
            if (record->data)
                record->data->deactivate(activation());
        }
        scene->physics.execute_events();
        std::filesystem::current_path(previous);
    }
    tiles_fixture(const tiles_fixture&) = delete;
    tiles_fixture& operator=(const tiles_fixture&) = delete;

    tile_activation_context activation()
    {
        return {scene->physics, scene->ladders, *scene, &scene->tiles.tile_inventories};
    }

    std::filesystem::path previous;
};

void BM_StartSaveWithSimulatingTiles(benchmark::State& state)
{
    tiles_fixture fixture(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
    {
        fixture.saves.start_save(fixture.context, vx_string());
        state.PauseTiming();
        fixture.saves.wait_for_save();
        fixture.drain();
        state.ResumeTiming();
    }
    state.counters["tick_percent"] =
        benchmark::Counter(tiles_save_tick_budget_seconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Each iteration also runs the whole task (files synced), so the count is fixed.
BENCHMARK(BM_StartSaveWithSimulatingTiles)->Arg(0)->Arg(25)->Iterations(30)->Unit(benchmark::kMillisecond);

// The tiles' part alone: the object states of 25 simulating tiles taken as the save start does.
void BM_TakeTileStatesOf25Tiles(benchmark::State& state)
{
    tiles_fixture fixture(25);
    for (auto _ : state)
    {
        for (c_pseudo_data_tile* record : fixture.scene->tiles.tiles)
        {
            vx_array<std::uint8_t> bytes = record->data->state_file_bytes();
            benchmark::DoNotOptimize(bytes.data());
        }
    }
}
BENCHMARK(BM_TakeTileStatesOf25Tiles)->Unit(benchmark::kMicrosecond);

} // namespace
