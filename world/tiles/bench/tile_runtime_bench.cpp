// Tile runtime on the world-tick thread: activating island12 with its terrain physics mesh (goal
// 1 ms, 6% of the 16.7 ms tick) and the object update of 25 simulating tiles (goal 0.2 ms, 1.2%);
// on the streaming worker, reading and building that physics mesh; the tile catalogue read at
// world start, of the project's tiles and of 150 generated tile files; the update of 25 tiles of
// 200 objects whose trees move every tick. The "tick_percent"
// counter gives each time as a share of the tick.

#include "engine/core/vx_fair_mutex.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/files.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_simulating_tile.h"
#include "world/tiles/c_world_tiles.h"
#include "world/tiles/tests/tile_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double tick_ms = 1000.0 / 60.0;

// A temporary folder with the project's tiles and `generated` copies of island12; the process
// works in it while it lives.
class runtime_folder
{
public:
    explicit runtime_folder(int generated)
        : m_previous(std::filesystem::current_path()), m_root(platform::make_temp_folder("mv_tile_runtime_"))
    {
        std::filesystem::current_path(m_root);
        for (const char* data : {"rom/data/tiles", "rom/data/meshes"})
        {
            std::filesystem::create_directories(data);
            std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / data, data,
                                  std::filesystem::copy_options::recursive);
        }
        for (int i = 0; i < generated; ++i)
        {
            std::filesystem::copy_file("rom/data/tiles/island12.xml",
                                       "rom/data/tiles/generated_" + std::to_string(i) + ".xml");
        }
    }
    ~runtime_folder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    runtime_folder(const runtime_folder&) = delete;
    runtime_folder& operator=(const runtime_folder&) = delete;

private:
    std::filesystem::path m_previous;
    std::string m_root;
};

using tile_test::quiet_world;

void tick_share(benchmark::State& state, double per_call_ms)
{
    state.counters["tick_percent"] = benchmark::Counter(100.0 * per_call_ms / tick_ms);
}

void BM_ActivateIsland12(benchmark::State& state)
{
    runtime_folder folder(0);
    vx_fair_mutex lock;
    vx_physics_scene physics;
    physics.init_world();
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
    const tile_activation_context context{physics, ladders, world};
    double total_ms = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto tile = std::make_unique<c_simulating_tile>(0, 0);
        tile->path = vx_string("data/tiles/island12.xml");
        tile->definition.load_from_file(lock, tile_state_file_path(0, 0), tile->path,
                                        tile_load_settings{0, true});
        // The ground and the sea floor are built while loading, off the tick.
        tile->load_physics_meshes(lock);
        tile->build_sea_floor({});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        tile->activate(context);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        tile->deactivate(context);
        physics.execute_events();
        state.ResumeTiming();
    }
    tick_share(state, total_ms / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ActivateIsland12)->Unit(benchmark::kMicrosecond);

// Off the tick: the physics mesh file read and its triangle meshes built.
void BM_LoadIsland12PhysicsMeshes(benchmark::State& state)
{
    runtime_folder folder(0);
    vx_fair_mutex lock;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto tile = std::make_unique<c_simulating_tile>(0, 0);
        tile->path = vx_string("data/tiles/island12.xml");
        tile->definition.load_from_file(lock, vx_string(), tile->path, tile_load_settings{0, false});
        state.ResumeTiming();
        tile->load_physics_meshes(lock);
        benchmark::DoNotOptimize(tile->mesh_groups.size());
    }
}
BENCHMARK(BM_LoadIsland12PhysicsMeshes)->Unit(benchmark::kMicrosecond);

void BM_UpdateObjectsOf25Tiles(benchmark::State& state)
{
    runtime_folder folder(0);
    vx_fair_mutex lock;
    vx_physics_scene physics;
    physics.init_world();
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
    const tile_activation_context context{physics, ladders, world};
    std::vector<std::unique_ptr<c_simulating_tile>> tiles;
    for (int i = 0; i < 25; ++i)
    {
        auto& tile = tiles.emplace_back(std::make_unique<c_simulating_tile>(i % 5, i / 5));
        tile->path = vx_string("data/tiles/island12.xml");
        tile->definition.load_from_file(lock, vx_string(), tile->path, tile_load_settings{0, false});
        tile->load_physics_meshes(lock);
        tile->activate(context);
        tile->definition.fires.at(0)->magnitude = 1.0f;
    }
    double total_ms = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto& tile : tiles)
        {
            tile->definition.update_objects(physics, 7.5f);
        }
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    tick_share(state, total_ms / static_cast<double>(state.iterations()));
    for (auto& tile : tiles)
    {
        tile->deactivate(context);
    }
    physics.execute_events();
}
BENCHMARK(BM_UpdateObjectsOf25Tiles)->Unit(benchmark::kMicrosecond);

// A tile of 200 static meshes: 150 roots and 50 children, in chains of four under ten of the
// roots (with two more children each under the first five chains' roots).
std::string tree_tile_text()
{
    std::string text = "<definition><meshes>";
    const auto mesh = [&](const std::string& id, const std::string& parent, int n)
    {
        text += "<mesh id=\"" + id + "\"" + (parent.empty() ? "" : " parent_id=\"" + parent + "\"") +
                "><transform 30=\"" + std::to_string(n % 50) + "\" 31=\"1\" 32=\"" + std::to_string(n / 50) +
                "\"/></mesh>";
    };
    int n = 0;
    for (int r = 0; r < 150; ++r)
    {
        mesh("r" + std::to_string(r), "", n++);
    }
    for (int t = 0; t < 10; ++t)
    {
        std::string parent = "r" + std::to_string(t);
        for (int d = 0; d < 4; ++d)
        {
            const std::string id = "t" + std::to_string(t) + "_" + std::to_string(d);
            mesh(id, parent, n++);
            parent = id;
        }
    }
    for (int t = 0; t < 5; ++t)
    {
        for (int k = 0; k < 2; ++k)
        {
            mesh("x" + std::to_string(t) + "_" + std::to_string(k), "r" + std::to_string(t), n++);
        }
    }
    return text + "</meshes></definition>";
}

// The per-tick update of 25 tiles of 200 objects each, a quarter of them children; every tick
// the trees' roots move, so each child is put at its new place.
void BM_UpdateObjectTreesOf25Tiles(benchmark::State& state)
{
    runtime_folder folder(0);
    {
        std::ofstream("rom/data/tiles/trees.xml") << tree_tile_text();
    }
    vx_fair_mutex lock;
    vx_physics_scene physics;
    physics.init_world();
    vx_ring_array<ladder_segment*> ladders;
    quiet_world world;
    const tile_activation_context context{physics, ladders, world};
    std::vector<std::unique_ptr<c_simulating_tile>> tiles;
    for (int i = 0; i < 25; ++i)
    {
        auto& tile = tiles.emplace_back(std::make_unique<c_simulating_tile>(i % 5, i / 5));
        tile->path = vx_string("data/tiles/trees.xml");
        tile->definition.load_from_file(lock, vx_string(), tile->path, tile_load_settings{0, false});
        tile->activate(context);
    }
    double total_ms = 0.0;
    double lift = 0.0;
    for (auto _ : state)
    {
        lift = lift > 10.0 ? 0.0 : lift + 0.01;
        for (auto& tile : tiles)
        {
            for (std::uint32_t r = 0; r < 10; ++r)
            {
                c_scene_object& root = *tile->definition.meshes.at(r);
                vx_mat4d moved = root.transform;
                moved[13] = 1.0 + lift;
                root.set_transform(physics, moved);
            }
        }
        const auto start = std::chrono::steady_clock::now();
        for (auto& tile : tiles)
        {
            tile->definition.update_objects(physics, 7.5f);
        }
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    tick_share(state, total_ms / static_cast<double>(state.iterations()));
    for (auto& tile : tiles)
    {
        tile->deactivate(context);
    }
    physics.execute_events();
}
BENCHMARK(BM_UpdateObjectTreesOf25Tiles)->Unit(benchmark::kMicrosecond);

void BM_LoadCatalogue(benchmark::State& state)
{
    runtime_folder folder(static_cast<int>(state.range(0)));
    vx_fair_mutex lock;
    for (auto _ : state)
    {
        c_world_tiles grid;
        grid.load_tile_catalogue(lock, true, nullptr, nullptr);
        benchmark::DoNotOptimize(grid.catalogue.size());
    }
}
BENCHMARK(BM_LoadCatalogue)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond);

} // namespace
