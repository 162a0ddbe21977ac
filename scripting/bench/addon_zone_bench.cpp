// Costs of the world's add-on zones: the spawn of location components, the save and relink of a
// full zone list, and every zone's current transform on moving parents (what the zone queries
// ask once per zone).

#include "engine/core/math/vx_mat.h"
#include "scripting/missions/addon_zone_spawn.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

const vx_serialise_context bench_context(nullptr, nullptr, serialise_flags_full);

vx_mat4d at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// A world with the full zone list: a quarter of the zones on one of 64 vehicles, a quarter
// linked to crates, the rest plain zones with three tags.
std::unique_ptr<c_scene> full_zone_world()
{
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    for (int i = 0; i < 64; ++i)
        (void)scene->vehicle_registry.add_record(at(100.0 * i, 0.0, 0.0));
    // The registry is filled before this loop because the zones take their parents from it. The
    // kind goes by i % 4: zone 5 gets a vehicle, zone 6 a crate, and zones 4 and 7 stay plain.
    for (std::uint32_t i = 0; i < addon_zone_list_limit; ++i)
    {
        auto zone = vx_make_owned<addon_zone_record>();
        addon_zone_record_init(*zone);
        zone->unique_id = i + 1;
        zone->set_tags("probe,harbour,type=cargo_terminal");
        zone->zone_box = vx_aabbd({-5.0, -2.5, -2.5}, {5.0, 2.5, 2.5});
        zone->transform = at(static_cast<double>(i), 0.0, 0.0);
        if (i % 4 == 1)
        {
            // Since i % 4 is 1 here, i % 64 lands on records 1, 5, 9 and so on up to 61: zone 65
            // shares record 1 with zone 1. The other vehicles carry no zone.
            vehicle_registry_record& parent = *scene->vehicle_registry.records.at(i % 64);
            // The link is stored twice, as an id and as a direct pointer. The pointer is not
            // owning, so the vehicle record must stay in the scene as long as the zone uses it.
            zone->vehicle_parent_id = parent.id;
            zone->parent_vehicle = &parent;
        }
        else if (i % 4 == 2)
        {
            zone->component_type = addon_zone_kind_object;
            // Each linked zone gets a crate of its own, placed at the zone's x and one unit up in
            // y.
            c_object_record& crate =
                scene->objects.create_object_record(at(i, 1.0, 0.0), dynamic_object_type_crate);
            zone->dynamic_object_id = crate.id;
            zone->live_object = &crate;
        }
        scene->addon_zones.push_back(std::move(zone));
    }
    return scene;
}

// One pass writes the list to an archive, copies the bytes out, empties the list and reads it back
// from those bytes. The refilled list is the next pass's input, so a zone lost in one pass would
// be missing from all later ones.
void bm_zone_list_save_and_relink(benchmark::State& state, e_archive_mode mode)
{
    std::unique_ptr<c_scene> scene = full_zone_world();
    // Kept outside the loop, so one buffer object serves all passes and its size can still be
    // reported at the end.
    vx_array<std::uint8_t> bytes;
    for (auto _ : state)
    {
        vx_archive writing(mode, true, e_binary_format::snapshot);
        scene->serialise_addon_zones(writing, writing.root());
        benchmark::DoNotOptimize(writing.copy_output(bytes));
        vx_archive reading(mode, false, e_binary_format::snapshot);
        benchmark::DoNotOptimize(reading.load_input(bytes));
        // Only the zones are dropped. The vehicles and crates stay in the scene, so the ids that
        // the read brings back still have records to be matched with.
        scene->addon_zones.destroy();
        scene->serialise_addon_zones(reading, reading.root());
    }
    // Taken after the loop, so it shows how many zones the last read restored; a number below
    // addon_zone_list_limit means the round trip lost some.
    state.counters["zones"] = static_cast<double>(scene->addon_zones.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_ZoneListSaveAndRelinkXml(benchmark::State& state)
{
    bm_zone_list_save_and_relink(state, e_archive_mode::xml);
}
BENCHMARK(BM_ZoneListSaveAndRelinkXml)->Unit(benchmark::kMillisecond);

void BM_ZoneListSaveAndRelinkBinary(benchmark::State& state)
{
    bm_zone_list_save_and_relink(state, e_archive_mode::binary);
}
BENCHMARK(BM_ZoneListSaveAndRelinkBinary)->Unit(benchmark::kMillisecond);

// Every zone's transform once, its parents moving each pass.
void BM_ZoneWorldTransforms(benchmark::State& state)
{
    std::unique_ptr<c_scene> scene = full_zone_world();
    double step = 0.0;
    for (auto _ : state)
    {
        // A new position in each pass keeps a transform worked out for the previous pass from
        // being right for this one. Moving the vehicles is part of the measured time.
        step += 0.5;
        for (vx_owned_ptr<vehicle_registry_record>& vehicle : scene->vehicle_registry.records)
            vehicle->transform.set_translation({step, 0.0, 0.0});
        double sum = 0.0;
        // Adding up one element of each matrix makes every result count, so the compiler cannot
        // drop the calls.
        for (vx_owned_ptr<addon_zone_record>& zone : scene->addon_zones)
            sum += zone->get_world_transform().m[12];
        benchmark::DoNotOptimize(sum);
    }
    // Counts zones rather than passes, so the reported rate is zones per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene->addon_zones.size()));
}
BENCHMARK(BM_ZoneWorldTransforms)->Unit(benchmark::kMicrosecond);

// One component spawned by kind into a world, record made and reported to nobody.
void bm_spawn(benchmark::State& state, e_mission_component_type kind)
{
    // The scene, the lock and the services are made once and shared by all iterations, so whatever
    // a spawn adds to the scene is still there for the next one.
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    vx_fair_mutex lock;
    const addon_zone_spawn_services services{scene->objects,
                                             scene->vehicle_registry,
                                             lock,
                                             &scene->tiles,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             "data/missions/bench",
                                             4,
                                             1};
    addon_component_record component;
    component.component_type = kind;
    component.id = 7;
    component.name = vx_string("probe,harbour");
    component.spawn_local_offset = {1.0f, 0.0f, 0.0f};
    component.spawn_bounds = vx_aabbd({-5.0, -2.5, -2.5}, {5.0, 2.5, 2.5});
    const vx_mat4d base = at(1000.0, 0.0, 2000.0);
    for (auto _ : state)
    {
        // A fresh record for each spawn, so none starts from the state the last one left. Its
        // set-up and destruction are part of the measured time.
        addon_zone_record zone;
        addon_zone_record_init(zone);
        benchmark::DoNotOptimize(
            addon_zone_record_spawn_component(zone, services, component, base, 4, 0, true));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SpawnZoneComponent(benchmark::State& state)
{
    bm_spawn(state, addon_component_zone);
}
BENCHMARK(BM_SpawnZoneComponent);

void BM_SpawnObjectComponent(benchmark::State& state)
{
    bm_spawn(state, addon_component_object);
}
// The loop does not remove spawned objects from the scene. The fixed count bounds how far the
// scene can grow, where the library would otherwise pick the number of iterations itself.
BENCHMARK(BM_SpawnObjectComponent)->Iterations(50000);

} // namespace
