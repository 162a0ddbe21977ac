// The object functions under load: a registry of 20,000 records and one add-on whose onTick reads
// the table, position and slot-1 item of 1,000 of them and spawns and moves 64 characters, the whole
// script phase measured (its share of a 16.7 ms tick), and the reads alone with the heap
// allocations of each call beyond the Lua result tables.

#include "bench_allocation_counter.h"
#include "scripting/operations/c_script_operators.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int object_bench_records = 20000;
constexpr int object_bench_reads = 1000;

constexpr const char* object_bench_script = R"(
g_tick = 0
function read_all()
    for i = 1, #g_ids do
        local id = g_ids[i]
        server.getObjectData(id)
        server.getObjectPos(id)
        server.getCharacterItem(id, 1)
    end
end
function onTick()
    read_all()
    g_tick = g_tick + 1
    local x = (g_tick % 500) * 40
    for i = 1, 64 do
        local id, ok = server.spawnCharacter(matrix.translation(x, 0, i * 2))
        if ok then
            server.setObjectPos(id, matrix.translation(x, 1, i * 2))
            server.despawnObject(id, true)
        end
    end
end
)";

// 20,000 records (characters, creatures, crates and equipment in turn) spread over the map, one add-on
// knowing 1,000 of their ids, and caps wide enough that no spawn is refused for them.
class object_bench_world
{
public:
    // Reads only: onTick is the 3,000 reads alone.
    explicit object_bench_world(bool reads_only = false)
    {
        scene->addons = &addons;
        ops.world = scene.get();
        ops.spawn_caps.per_addon = {1u << 30, 1u << 30, 1u << 30, 1u << 30, 64};
        ops.spawn_caps.total = ops.spawn_caps.per_addon;
        ops.spawn_caps.records_per_addon = 1u << 30;
        std::string ids = "g_ids = {";
        for (int i = 0; i < object_bench_records; ++i)
        {
            vx_mat4d at;
            at.set_translation({static_cast<double>(i % 200) * 60.0 - 6000.0, 0.0,
                                static_cast<double>(i / 200) * 60.0 - 6000.0});
            c_object_record* record = nullptr;
            switch (i % 4)
            {
            case 0:
                record = &scene->objects.create_character_record(at, {}, 1);
                break;
            case 1:
                record = scene->objects.create_creature_record(at, 28, 1.0f);
                break;
            case 2:
                record = &scene->objects.create_object_record(at, static_cast<e_dynamic_object_type>(2));
                break;
            default:
                record = &scene->objects.create_object_record(at, dynamic_object_type_equipment);
                break;
            }
            if (record != nullptr && i % (object_bench_records / object_bench_reads) == 0)
                ids += std::to_string(record->id) + ",";
        }
        ids += "}";
        playlist_script& script = *addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
        script.host.host.path = vx_string("data/missions/bench");
        ready = script.host.create_state(addons.scripts.pool()) &&
                script.host.run_script(vx_string(object_bench_script)) &&
                script.host.run_script(vx_string(ids.c_str())) &&
                (!reads_only || script.host.run_script(vx_string("function onTick() read_all() end")));
        script.host.host.operations = &ops.operations();
        script.host.host.script_index = 0;
    }
    ~object_bench_world() { addons.scripts.release(); }

    scene_addon_holder addons;
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_script_operators ops;
    bool ready = false;
};

// The script phase of one tick: the spawn counts start again, then onTick with its 3,000 reads, 64
// spawns, 64 moves and 64 despawns.
void BM_ObjectApiScriptPhase(benchmark::State& state)
{
    object_bench_world world;
    if (!world.ready)
    {
        state.SkipWithError("script did not start");
        return;
    }
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &world.ops.operations(), nullptr, nullptr};
    std::vector<c_object_record*> removed;
    for (auto _ : state)
    {
        world.ops.begin_script_tick();
        world.addons.scripts.run_script_phase(context, 1);
        // The streaming pass deletes what the script despawned: the registry stays at its size.
        state.PauseTiming();
        removed.clear();
        for (c_object_record* record : world.scene->objects.records_by_id())
        {
            if (record->is_removed)
                removed.push_back(record);
        }
        for (c_object_record* record : removed)
            world.scene->objects.destroy_record(*record, world.scene->physics);
        state.ResumeTiming();
    }
    // Inverted rate: 100 x (seconds per phase) / 16.7 ms.
    state.counters["share_of_tick_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["records"] = static_cast<double>(world.scene->objects.records_by_id().size());
}
BENCHMARK(BM_ObjectApiScriptPhase)->Unit(benchmark::kMillisecond);

// The 3,000 reads alone (getObjectData, getObjectPos, getCharacterItem of 1,000 ids) as the script
// phase of a tick, with the C++ heap allocations per call (Lua's own tables come from the script's
// pool).
void BM_ObjectApiReads(benchmark::State& state)
{
    object_bench_world world(true);
    if (!world.ready)
    {
        state.SkipWithError("script did not start");
        return;
    }
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &world.ops.operations(), nullptr, nullptr};
    std::uint64_t allocations = 0;
    std::uint64_t calls = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench_allocation_count();
        world.addons.scripts.run_script_phase(context, 1);
        allocations += bench_allocation_count() - before;
        calls += 3 * object_bench_reads;
    }
    state.counters["allocations_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(calls > 0 ? calls : 1);
    state.counters["share_of_tick_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjectApiReads)->Unit(benchmark::kMillisecond);

} // namespace

namespace
{

// One add-on asking for 10,000 characters a tick (the matrix made once): 64 are spawned, the rest
// refused by its share of the tick.
void BM_ObjectApiSpawnFlood(benchmark::State& state)
{
    object_bench_world world;
    if (!world.ready || !world.addons.scripts.scripts.at(0)->host.run_script(vx_string(
                            "local at = matrix.translation(-200, 1, 40) "
                            "function onTick() for i = 1, 10000 do server.spawnCharacter(at) end end")))
    {
        state.SkipWithError("script did not start");
        return;
    }
    world.ops.spawn_caps = addon_spawn_caps{};
    vx_fair_mutex lock;
    const addon_script_context context{lock, nullptr, &world.ops.operations(), nullptr, nullptr};
    for (auto _ : state)
    {
        world.ops.begin_script_tick();
        world.addons.scripts.run_script_phase(context, 1);
    }
    state.counters["share_of_tick_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 16.7e-3 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjectApiSpawnFlood)->Unit(benchmark::kMillisecond);

} // namespace
