// Reading tile files: the project's island and a generated tile of 10,000 objects, one thread.
// Goal: the large tile within one 16.7 ms frame of worker time.

#include "engine/core/vx_fair_mutex.h"
#include "engine/platform/files.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// A temporary folder holding "rom/data/tiles/" with the project's island and "large.xml"; the
// process works in it while it lives.
class bench_folder
{
public:
    // Takes over the process's working directory. Both members are set before the body runs, so
    // m_previous holds the old folder before current_path moves to the new one; the relative paths
    // below then fall inside the temporary folder.
    bench_folder()
        : m_previous(std::filesystem::current_path()), m_root(platform::make_temp_folder("mv_tiles_bench_"))
    {
        std::filesystem::current_path(m_root);
        std::filesystem::create_directories("rom/data/tiles");
        std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/tiles/island12.xml",
                              "rom/data/tiles/island12.xml");
        // The unnamed stream closes at the end of this statement, so the file is whole on disk
        // before a benchmark opens it.
        std::ofstream("rom/data/tiles/large.xml", std::ios::binary) << large_tile_text();
    }
    ~bench_folder()
    {
        // Steps out first, since some platforms refuse to remove a folder that is a process's
        // working directory. The error_code overload below keeps a failed removal from throwing
        // out of the destructor.
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    bench_folder(const bench_folder&) = delete;
    bench_folder& operator=(const bench_folder&) = delete;

private:
    // 10,000 objects spread over meshes, markers, interactables, door logic and tracks.
    static std::string large_tile_text()
    {
        c_scene_tile_definition definition;
        definition.is_island = true;
        // Five objects a pass, so 2,000 passes give the 10,000 that BM_LoadLargeTile expects; the
        // two numbers must change together.
        for (std::uint32_t i = 0; i < 2000; ++i)
        {
            const vx_string id(("object_" + std::to_string(i)).c_str());
            auto& mesh = *definition.meshes.emplace_back(vx_make_owned<c_scene_object_static_mesh>());
            mesh.id = id;
            mesh.file_name = "data/meshes/rock.mesh";
            // Element 12 is the x translation: object 1999 lies at 499.75.
            mesh.transform[12] = i * 0.25;
            auto& marker = *definition.tile_markers.emplace_back(vx_make_owned<c_scene_object_tile_marker>());
            marker.id = id;
            marker.marker_type = 9;
            marker.loot_type = 1;
            auto& interactable =
                *definition.interactables.emplace_back(vx_make_owned<c_scene_object_interactable>());
            interactable.id = id;
            interactable.size = {1.0f, 1.0f, 1.0f};
            interactable.label = "Open";
            auto& door =
                *definition.door_logic_nodes.emplace_back(vx_make_owned<c_scene_object_logic_two_pos>());
            door.target_a = id;
            door.target_b = id;
            door.anim_duration = 60;
            auto& track = *definition.train_tracks.emplace_back(vx_make_owned<c_scene_object_train_track>());
            track.id = id;
            // The track links to its own id, so the link names a track that the file holds.
            track.links.emplace_back().id = id;
        }
        vx_xml_document document(true);
        serialise_child_definition(document, document.root(), definition);
        return document.print();
    }

    std::filesystem::path m_previous;
    std::string m_root;
};

// The folder comes first because the tile path is relative and needs the working directory it
// sets. One definition is reused for every pass, so the count after the loop also shows whether a
// later load replaced the objects: if loads added up, two passes over the large tile would leave
// 20,000.
void load_tile(benchmark::State& state, const char* path, std::uint32_t expected_objects)
{
    const bench_folder folder;
    vx_fair_mutex file_lock;
    const vx_string tile_path(path);
    c_scene_tile_definition definition;
    for (auto _ : state)
    {
        definition.load_from_file(file_lock, vx_string(), tile_path, tile_load_settings{});
        benchmark::DoNotOptimize(definition.meshes.size());
    }
    if (definition.object_count() != expected_objects)
    {
        state.SkipWithError(
            ("the tile did not read whole: " + std::to_string(definition.object_count())).c_str());
    }
    state.counters["objects"] = definition.object_count();
}

void BM_LoadProjectIsland(benchmark::State& state)
{
    // 24 is the object count of island12 and has to follow that file when objects are added or
    // removed.
    load_tile(state, "data/tiles/island12.xml", 24);
}
BENCHMARK(BM_LoadProjectIsland)->Unit(benchmark::kMicrosecond);

void BM_LoadLargeTile(benchmark::State& state)
{
    load_tile(state, "data/tiles/large.xml", 10000);
}
BENCHMARK(BM_LoadLargeTile)->Unit(benchmark::kMillisecond);

} // namespace
