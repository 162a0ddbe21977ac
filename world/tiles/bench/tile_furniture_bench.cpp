// Island furniture on the world-tick thread: a tile of 200 interactables, 50 zones (half of them
// heaters), 100 ladders, 500 tracks and 1,000 rocks placed into a physics scene and released
// (goal: a placement well inside a tick), and the per-tick update of those objects (goal: below
// 0.1 % of the 16.7 ms tick). The "tick_percent" counter gives each time as a share of the tick.

#include "engine/physics/vx_physics_scene.h"
#include "engine/serialise/vx_xml_document.h"
#include "vehicle/geometry/ladder_segment.h"
#include "world/tiles/c_scene_tile_definition.h"
#include "world/tiles/tests/tile_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{

constexpr double furniture_tick_ms = 1000.0 / 60.0;

// The attribute names are column and row of the matrix, column 3 being the translation:
// furniture_at(5, 100) gives x 5, y 1 and z 100.
std::string furniture_at(int x, int z)
{
    return "<transform 30=\"" + std::to_string(x) + "\" 31=\"1\" 32=\"" + std::to_string(z) + "\"/>";
}

// The furniture tile's definition text.
const std::string& furniture_text()
{
    // Built by the first call and kept for the process, so later calls only return a reference.
    static const std::string text = []
    {
        std::string t = "<definition><interactables>";
        // Target ids repeat every 50, so four interactables share each zone: desk_7, desk_57,
        // desk_107 and desk_157 name zone_7.
        for (int i = 0; i < 200; ++i)
            t += "<interactable id=\"desk_" + std::to_string(i) + "\" interact_type=\"" +
                 std::to_string(i % 4) + "\" target_object_id=\"zone_" + std::to_string(i % 50) + "\">" +
                 furniture_at(i, 0) + "<size x=\"1\" y=\"1\" z=\"1\"/></interactable>";
        t += "</interactables><mission_zones>";
        // Even zones get type 4 and odd ones type 0, 25 of each; all of them name desk_3 as their
        // purchase interactable.
        for (int i = 0; i < 50; ++i)
            t += "<zone id=\"zone_" + std::to_string(i) + "\" zone_type=\"" + (i % 2 == 0 ? "4" : "0") +
                 "\" purchase_interactable_id=\"desk_3\">" + furniture_at(i * 10, 50) +
                 "<size x=\"8\" y=\"4\" z=\"8\"/><outer_scale x=\"2\" y=\"2\" z=\"2\"/></zone>";
        t += "</mission_zones><ladders>";
        for (int i = 0; i < 100; ++i)
            t += "<ladder height=\"" + std::to_string(2 + i % 20) + "\">" + furniture_at(i * 5, 100) +
                 "</ladder>";
        t += "</ladders><train_tracks>";
        // The tracks form a closed ring. Adding 499 steps back by one without a negative
        // remainder: track_0 links to track_1 and, by (0 + 499) % 500, to track_499.
        for (int i = 0; i < 500; ++i)
            t += "<track id=\"track_" + std::to_string(i) + "\">" + furniture_at(i, 200) +
                 "<links><link id=\"track_" + std::to_string((i + 1) % 500) + "\"/><link id=\"track_" +
                 std::to_string((i + 499) % 500) + "\"/></links></track>";
        t += "</train_tracks><mineral_rocks>";
        // Ten rows of 100: rock 250 has ore type 4 and lies at x 50, z 302.
        for (int i = 0; i < 1000; ++i)
            t += "<rock ore_type=\"" + std::to_string(i % 6) + "\">" + furniture_at(i % 100, 300 + i / 100) +
                 "</rock>";
        t += "</mineral_rocks></definition>";
        return t;
    }();
    return text;
}

// The document is opened for reading (false); writing one takes true. Text that does not parse
// leaves the definition as it was passed in.
void read_furniture(c_scene_tile_definition& definition)
{
    vx_xml_document document(false);
    if (!document.parse_text(furniture_text()))
        return;
    serialise_child_definition(document, document.root(), definition);
}

// Takes the mean time of one pass: 0.5 ms gives 3 percent.
void furniture_tick_share(benchmark::State& state, double per_call_ms)
{
    state.counters["tick_percent"] = benchmark::Counter(100.0 * per_call_ms / furniture_tick_ms);
}

// Each pass needs a definition that has not been placed yet, so one is read while the library's
// clock is paused. The share counts only the span from start to the end of execute_events; the
// library's own time also takes in the definition's destruction at the end of the pass.
void BM_PlaceAndReleaseFurnitureTile(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    vx_ring_array<ladder_segment*> ladders;
    tile_test::quiet_world world;
    double total_ms = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        c_scene_tile_definition definition;
        read_furniture(definition);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        definition.place_objects(3, 4, physics, ladders);
        definition.register_heaters(world);
        definition.release_objects(physics, ladders);
        // Inside the timed span, so the events that placing and releasing leave with the scene
        // count as part of the cost.
        physics.execute_events();
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    furniture_tick_share(state, total_ms / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlaceAndReleaseFurnitureTile)->Unit(benchmark::kMillisecond)->Iterations(10);

// The tile is placed once and the same objects are updated in every pass, so placement stays out
// of the figure. The release after the loop has to run while physics and ladders still exist.
void BM_FurnitureTileUpdate(benchmark::State& state)
{
    vx_physics_scene physics;
    physics.init_world();
    vx_ring_array<ladder_segment*> ladders;
    tile_test::quiet_world world;
    c_scene_tile_definition definition;
    read_furniture(definition);
    definition.place_objects(3, 4, physics, ladders);
    definition.register_heaters(world);
    physics.execute_events();
    double total_ms = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        definition.update_objects(physics, 0.0f);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    furniture_tick_share(state, total_ms / static_cast<double>(state.iterations()));
    definition.release_objects(physics, ladders);
    physics.execute_events();
}
BENCHMARK(BM_FurnitureTileUpdate)->Unit(benchmark::kMicrosecond);

// A tile's tracks (each linked to the next and to a missing id, one id in four shared) resolved
// by the hashed form and by the rule's plain pairwise form.
void BM_ResolveTrackLinks(benchmark::State& state)
{
    // The first argument picks the form (0 hashed, 1 plain), the second the number of tracks.
    const bool plain = state.range(0) != 0;
    const auto count = static_cast<std::uint32_t>(state.range(1));
    double total_ms = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Rebuilt in every pass so that resolving starts from null link pointers.
        train_track_list tracks;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            auto track = vx_make_owned<c_scene_object_train_track>();
            // Index 8 is named track_2, an id that index 2 has as well. Some ids vanish this way:
            // with 500 tracks index 400 becomes track_100, so the link from index 399 to track_400
            // finds nothing.
            track->id = vx_string(("track_" + std::to_string(i % 4 == 0 ? i / 4 : i)).c_str());
            track->links.push_back(
                {nullptr, vx_string(("track_" + std::to_string((i + 1) % count)).c_str())});
            // No track has this id, so each track also costs one search that fails.
            track->links.push_back({nullptr, vx_string("missing")});
            tracks.push_back(std::move(track));
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (plain)
            c_scene_object_train_track::resolve_links_plain(tracks);
        else
            c_scene_object_train_track::resolve_links(tracks);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    furniture_tick_share(state, total_ms / static_cast<double>(state.iterations()));
}
// Both forms run at 500 and at 2,000 tracks, which shows how each one's time grows when the count
// is four times as large.
BENCHMARK(BM_ResolveTrackLinks)
    ->Args({0, 500})
    ->Args({1, 500})
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Unit(benchmark::kMicrosecond);

} // namespace
