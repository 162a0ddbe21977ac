// The ocean's pipeline: the start's field, the grid swap, the spectrum following its targets, the
// thread's end, a saved event that survives a restart, and queries from four threads between the
// ticks while the wave thread computes.

#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/serialise/vx_archive.h"
#include "world/environment/c_scene_ocean.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::unique_ptr<c_scene_ocean> running_ocean(std::uint32_t seed = 12345)
{
    auto ocean = std::make_unique<c_scene_ocean>();
    ocean->start(seed);
    return ocean;
}

TEST(SceneOceanPipeline, TheStartsTickTakesTheFirstFieldAndTicksAlternateTheGrids)
{
    const auto ocean = running_ocean();
    ASSERT_EQ(ocean->thread_running, 1);
    EXPECT_EQ(ocean->current_grid, ocean->grid_1.get());
    // The start's field is the one the thread-less computation pins.
    c_scene_ocean reference;
    reference.start_without_thread(12345);
    EXPECT_EQ(ocean->start_checksum(), reference.start_checksum());
    std::uint32_t wavy = 0;
    for (double x = -100.0; x < 100.0; x += 9.0)
        wavy += ocean_get_surface(*ocean, {x, 0.0, 3.0}).wave_height != 0.0f ? 1u : 0u;
    EXPECT_GT(wavy, 15u);
    ocean->tick(1);
    EXPECT_EQ(ocean->current_grid, ocean->grid_0.get());
    ocean->tick(2);
    EXPECT_EQ(ocean->current_grid, ocean->grid_1.get());
    EXPECT_EQ(ocean->ocean_time, 2u);
}

TEST(SceneOceanPipeline, TheSpectrumFollowsMovingTargetsOnly)
{
    const auto ocean = running_ocean();
    for (std::uint32_t t = 1; t <= 5; ++t)
        ocean->tick(t);
    EXPECT_EQ(ocean->spectrum_rebuilds, 0u) << "unchanged targets";

    struct target_case
    {
        const char* what;
        float change;
        std::uint32_t rebuilds;
    };
    for (const target_case& c : {target_case{"1 m/s", 1.0f, 10}, target_case{"0.01 m/s", 0.01f, 0},
                                 target_case{"back by 0.5 m/s", -0.5f, 5}})
    {
        const std::uint32_t before = ocean->spectrum_rebuilds;
        const float start_wind = ocean->wind_x;
        ocean->target_wind_x = start_wind + c.change;
        for (std::uint32_t t = 0; t < 20; ++t)
            ocean->tick(ocean->ocean_time + 1);
        EXPECT_EQ(ocean->spectrum_rebuilds - before, c.rebuilds) << c.what;
        if (c.rebuilds > 0)
        {
            EXPECT_NEAR(ocean->wind_x, ocean->target_wind_x, 1e-5f) << c.what;
        }
        else
        {
            EXPECT_EQ(ocean->wind_x, start_wind) << c.what;
        }
    }
    // The amplitude moves by at most 0.01 a tick.
    const std::uint32_t before = ocean->spectrum_rebuilds;
    ocean->target_amplitude = ocean->amplitude + 0.025f;
    for (std::uint32_t t = 0; t < 5; ++t)
        ocean->tick(ocean->ocean_time + 1);
    EXPECT_EQ(ocean->spectrum_rebuilds - before, 3u);
}

TEST(SceneOceanPipeline, DestroyJoinsTheThreadWhereverItIs)
{
    {
        // A request pending right after the start.
        const auto ocean = running_ocean();
        ocean->destroy();
        EXPECT_EQ(ocean->thread_running, 0);
        EXPECT_EQ(ocean->wave_thread, nullptr);
        EXPECT_EQ(ocean->current_grid, nullptr);
    }
    {
        // The thread waiting for a request.
        const auto ocean = running_ocean();
        ocean->tick(1);
        ocean->wave_thread->wait_until_idle();
        ocean->destroy();
        EXPECT_EQ(ocean->thread_running, 0);
        // Started again after a destroy, and destroyed by its destructor.
        ocean->start(7);
        EXPECT_EQ(ocean->thread_running, 1);
        ocean->tick(1);
    }
    {
        c_scene_ocean never_started;
        never_started.destroy();
        never_started.tick(1);
        EXPECT_EQ(never_started.ocean_time, 1u);
    }
}

vx_array<std::uint8_t> saved(c_scene_ocean& ocean)
{
    vx_archive writer(e_archive_mode::xml, true);
    writer.serialise_child(writer.root(), "ocean", [&](vx_xml_node* node) { ocean.serialise(writer, node); });
    vx_array<std::uint8_t> output;
    EXPECT_TRUE(writer.copy_output(output));
    return output;
}

void load(c_scene_ocean& ocean, const vx_array<std::uint8_t>& bytes, vx_log_output* log = nullptr)
{
    vx_archive reader(e_archive_mode::xml, false);
    ASSERT_TRUE(reader.load_input(bytes));
    reader.serialise_child(reader.root(), "ocean",
                           [&](vx_xml_node* node) { ocean.serialise(reader, node, log); });
}

struct line_log final : vx_log_output
{
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

TEST(SceneOceanPipeline, ASavedWaveKeepsItsAgeAcrossARestart)
{
    // The first run has been up for days; the restarted one counts from near 0.
    constexpr std::uint32_t uptime = 4000000000u;
    c_scene_ocean first;
    first.ocean_time = uptime;
    start_event(first.event, {0.0f, 0.0f}, e_ocean_event_type::rogue_wave, 1.0f, 0.0f, uptime);
    for (std::uint32_t i = 1; i <= 900; ++i)
        first.tick(uptime + i);
    const vx_array<std::uint8_t> bytes = saved(first);

    const auto restarted = std::make_unique<c_scene_ocean>();
    load(*restarted, bytes);
    EXPECT_TRUE(restarted->restore_pending());
    restarted->start(12345);
    EXPECT_TRUE(restarted->restore_pending()) << "the start's own tick is not the first after the load";
    constexpr std::uint32_t network_tick = 3;
    for (std::uint32_t i = 0; i < 600; ++i)
    {
        restarted->tick(network_tick + i);
        first.tick(uptime + 901 + i);
    }
    EXPECT_EQ(restarted->ocean_time - restarted->event.base_time, 1500u);
    EXPECT_EQ(first.ocean_time - first.event.base_time, 1500u);
    EXPECT_NEAR(restarted->event.magnitude, 0.833f, 0.01f);
    // The start's own tick ran the event once more: one step of 1/1800 ahead.
    EXPECT_NEAR(restarted->event.magnitude, first.event.magnitude, 1.0f / 1800.0f + 1e-5f);
    // The front (20 m/s for 25 s) stands where the unsaved run's does.
    const vx_vec3d front{0.0, 0.0, 500.0};
    const ocean_surface_view unsaved{nullptr,          nullptr,      0.0f,
                                     first.ocean_time, &first.event, &first.profile_table};
    const ocean_surface_view reloaded{
        nullptr, nullptr, 0.0f, restarted->ocean_time, &restarted->event, &restarted->profile_table};
    EXPECT_NEAR(ocean_surface_at(reloaded, front).wave_height, ocean_surface_at(unsaved, front).wave_height,
                0.06f);
    EXPECT_GT(ocean_surface_at(reloaded, front).wave_height, 70.0f);
}

TEST(SceneOceanPipeline, ABadSavedEventResetsToACalmSeaWithALine)
{
    c_scene_ocean source;
    start_event(source.event, {0.0f, 0.0f}, e_ocean_event_type::rogue_wave, 1.0f, 0.5f, 0);
    source.event.state = 7;
    const vx_array<std::uint8_t> bytes = saved(source);
    c_scene_ocean target;
    line_log log;
    load(target, bytes, &log);
    EXPECT_EQ(target.event, ocean_event{});
    EXPECT_FALSE(target.restore_pending());
    EXPECT_NE(log.lines.find("state outside 0..2"), std::string::npos) << log.lines;
}

// Body tasks query between ticks from the vehicle workers while the wave thread computes the next
// field: four threads, 600 ticks.
TEST(OceanWaveThread, QueriesFromFourThreadsBetweenTicks)
{
    const auto ocean = running_ocean();
    start_event(ocean->event, {30.0f, -40.0f}, e_ocean_event_type::rogue_wave, 1.0f, 0.5f, 0);
    constexpr std::uint32_t workers = 4;
    constexpr std::uint32_t ticks = 600;
    std::barrier<> sync(workers + 1);
    std::atomic<std::uint32_t> finite{0};
    std::vector<std::thread> threads;
    for (std::uint32_t w = 0; w < workers; ++w)
    {
        threads.emplace_back(
            [&, w]
            {
                for (std::uint32_t t = 0; t < ticks; ++t)
                {
                    sync.arrive_and_wait();
                    std::uint32_t ok = 0;
                    for (std::uint32_t i = 0; i < 16; ++i)
                    {
                        const vx_vec3d p{static_cast<double>(w * 50 + i) * 3.7, -1.0, static_cast<double>(t)};
                        const ocean_surface_sample s = ocean->get_surface(p);
                        ok += std::isfinite(s.wave_height) ? 1u : 0u;
                    }
                    finite += ok;
                    sync.arrive_and_wait();
                }
            });
    }
    for (std::uint32_t t = 1; t <= ticks; ++t)
    {
        ocean->target_wind_x = static_cast<float>(t % 50) * 0.05f;
        ocean->tick(t);
        sync.arrive_and_wait();
        sync.arrive_and_wait();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(finite.load(), workers * ticks * 16);
    ocean->destroy();
}

} // namespace

namespace
{

// The current grid's corners and a few surface samples, compared bit for bit.
void expect_same_field(const c_scene_ocean& watched, const c_scene_ocean& deferred, const char* when)
{
    std::uint32_t differing = 0;
    for (double x = -300.0; x < 300.0; x += 37.0)
    {
        for (double z = -300.0; z < 300.0; z += 41.0)
        {
            const ocean_surface_sample a = ocean_get_surface(watched, {x, 0.0, z});
            const ocean_surface_sample b = ocean_get_surface(deferred, {x, 0.0, z});
            differing +=
                a.point != b.point || a.water_velocity != b.water_velocity || a.wave_height != b.wave_height;
        }
    }
    EXPECT_EQ(differing, 0u) << when;
    ASSERT_EQ(watched.current_grid->vertices.size(), deferred.current_grid->vertices.size()) << when;
    for (std::size_t i = 0; i < watched.current_grid->vertices.size(); ++i)
    {
        const ocean_triangle_vertex& a = watched.current_grid->vertices[i];
        const ocean_triangle_vertex& b = deferred.current_grid->vertices[i];
        ASSERT_TRUE(a.position == b.position && a.velocity == b.velocity) << when << ", corner " << i;
    }
}

} // namespace

// A sea nobody reads stops computing fields; the one a query asks for after the idle stretch is
// the one the pipeline made, through a wind change, a time jump (a load) and the period's wrap.
TEST(SceneOceanDeferral, AFieldAskedForAfterAnIdleStretchIsTheWatchedOne)
{
    const auto watched = running_ocean();
    const auto deferred = std::make_unique<c_scene_ocean>();
    deferred->set_deferral(true);
    deferred->start(12345);
    struct stretch
    {
        const char* what;
        std::uint32_t first_time;
        std::uint32_t ticks;
        float wind_x;
    };
    const stretch stretches[] = {
        {"idle", 1, 300, 0.0f},
        {"wind moving while idle", 301, 200, 0.35f},
        {"after a jump in time", 90000, 150, 0.35f},
        {"across the period's wrap", 119930, 150, 0.35f},
    };
    for (const stretch& s : stretches)
    {
        watched->target_wind_x = s.wind_x;
        deferred->target_wind_x = s.wind_x;
        const std::uint32_t computed_before = deferred->fields_computed();
        for (std::uint32_t i = 0; i < s.ticks; ++i)
        {
            watched->tick(s.first_time + i);
            deferred->tick(s.first_time + i);
        }
        EXPECT_TRUE(deferred->field_deferred()) << s.what;
        // A second of ticks after the last read, then only the wind's spectrum rebuilds compute.
        EXPECT_LT(deferred->fields_computed() - computed_before, 60u + 10u) << s.what;
        expect_same_field(*watched, *deferred, s.what);
        EXPECT_FALSE(deferred->field_deferred()) << s.what;
        // Read every tick from here on, the fields follow the pipeline's again.
        for (std::uint32_t i = s.ticks; i < s.ticks + 3; ++i)
        {
            watched->tick(s.first_time + i);
            deferred->tick(s.first_time + i);
            expect_same_field(*watched, *deferred, s.what);
        }
    }
    // Without deferral every tick asks for its field.
    EXPECT_EQ(watched->fields_computed(), 1u + 1u + 300u + 3u + 200u + 3u + 2u * (150u + 3u));
    EXPECT_EQ(watched->spectrum_rebuilds, deferred->spectrum_rebuilds);
}

// While nobody reads the sea, a wind and an amplitude that move every tick rebuild no spectrum and
// compute no field; the field a query then asks for, and the one before it that its velocities
// come from, are each built with the spectrum of their own tick.
TEST(SceneOceanDeferral, ASpectrumNobodyReadsIsBuiltForTheFieldAskedFor)
{
    struct stretch
    {
        const char* what;
        std::uint32_t moving_ticks;
        std::uint32_t still_ticks;
    };
    const stretch stretches[] = {
        {"wind turning up to the read", 40, 0},
        {"wind turned, then still", 40, 5},
        {"one change on the tick before the read", 1, 0},
        {"one change two ticks before the read", 1, 1},
    };
    for (const stretch& s : stretches)
    {
        const auto watched = running_ocean();
        const auto deferred = std::make_unique<c_scene_ocean>();
        deferred->set_deferral(true);
        deferred->start(12345);
        std::uint32_t t = 1;
        const auto tick_both = [&]
        {
            watched->tick(t);
            deferred->tick(t);
            ++t;
        };
        for (std::uint32_t i = 0; i < 100; ++i)
            tick_both();
        const std::uint32_t computed_before = deferred->fields_computed();
        for (std::uint32_t i = 0; i < s.moving_ticks; ++i)
        {
            // A wind that turns by more than its step each tick, so that every tick moves it.
            const float angle = static_cast<float>(t) * 0.7f;
            for (c_scene_ocean* ocean : {watched.get(), deferred.get()})
            {
                ocean->target_wind_x = 9.0f * std::cos(angle);
                ocean->target_wind_z = 9.0f * std::sin(angle);
                ocean->target_amplitude = (t % 2 == 0) ? 0.5f : 0.0f;
            }
            tick_both();
        }
        for (std::uint32_t i = 0; i < s.still_ticks; ++i)
            tick_both();
        EXPECT_EQ(deferred->fields_computed(), computed_before) << s.what;
        EXPECT_EQ(watched->spectrum_rebuilds, deferred->spectrum_rebuilds) << s.what;
        EXPECT_GE(watched->spectrum_rebuilds, s.moving_ticks) << s.what;
        EXPECT_TRUE(deferred->field_deferred()) << s.what;
        expect_same_field(*watched, *deferred, s.what);
        // Read every tick from here on, with the wind still turning.
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            for (c_scene_ocean* ocean : {watched.get(), deferred.get()})
                ocean->target_wind_x = static_cast<float>(i) * 4.0f;
            tick_both();
            expect_same_field(*watched, *deferred, s.what);
        }
    }
}

// The first queries after an idle stretch come from several vehicle workers at once: one of them
// computes the field, all read the same surface.
TEST(SceneOceanDeferral, ConcurrentFirstQueriesComputeTheFieldOnce)
{
    const auto watched = running_ocean();
    const auto deferred = std::make_unique<c_scene_ocean>();
    deferred->set_deferral(true);
    deferred->start(12345);
    for (std::uint32_t t = 1; t <= 100; ++t)
    {
        watched->tick(t);
        deferred->tick(t);
    }
    ASSERT_TRUE(deferred->field_deferred());
    const std::uint32_t computed_before = deferred->fields_computed();
    constexpr std::uint32_t workers = 4;
    std::barrier start(workers);
    std::array<double, workers> heights{};
    std::vector<std::thread> threads;
    for (std::uint32_t w = 0; w < workers; ++w)
    {
        threads.emplace_back(
            [&, w]
            {
                start.arrive_and_wait();
                heights[w] = deferred->surface_height_at({10.0 * w, 0.0, 5.0});
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The field before it again, then the field itself.
    EXPECT_EQ(deferred->fields_computed() - computed_before, 2u);
    for (std::uint32_t w = 0; w < workers; ++w)
        EXPECT_EQ(heights[w], watched->surface_height_at({10.0 * w, 0.0, 5.0})) << w;
}

namespace
{

// A field of 65 x 65 positions: rest places with a height that names the vertex, or a slope.
std::vector<ocean_triangle_vertex> field_of(bool slope)
{
    std::vector<ocean_triangle_vertex> field(ocean_vertex_count);
    for (std::uint32_t row = 0; row < ocean_vertex_side; ++row)
    {
        for (std::uint32_t column = 0; column < ocean_vertex_side; ++column)
        {
            const double x = (static_cast<double>(column) - 32.0) * ocean_vertex_spacing;
            const double z = (static_cast<double>(row) - 32.0) * ocean_vertex_spacing;
            const double y = slope ? 0.5 * x : static_cast<double>(row * ocean_vertex_side + column) * 1e-4;
            field[row * ocean_vertex_side + column].position = {x, y, z};
        }
    }
    return field;
}

} // namespace

TEST(SceneOceanRenderVertices, ALevelTakesEveryNthWaveVertexWithItsUvAndNormal)
{
    const std::vector<ocean_triangle_vertex> field = field_of(false);
    std::vector<ocean_render_vertex> out;
    struct row
    {
        std::uint32_t level;
        std::uint32_t n;
    };
    for (const row r : {row{0, 64}, row{1, 32}, row{5, 2}})
    {
        c_scene_ocean::render_level_vertices(field, r.level, out);
        ASSERT_EQ(out.size(), (r.n + 1) * (r.n + 1)) << r.level;
        const std::uint32_t step = 1u << r.level;
        for (std::uint32_t row = 0; row <= r.n; ++row)
        {
            for (std::uint32_t column = 0; column <= r.n; ++column)
            {
                const ocean_render_vertex& v = out[row * (r.n + 1) + column];
                const vx_vec3d& source = field[row * step * ocean_vertex_side + column * step].position;
                ASSERT_EQ(v.position.x, static_cast<float>(source.x))
                    << r.level << " " << row << " " << column;
                ASSERT_EQ(v.position.y, static_cast<float>(source.y))
                    << r.level << " " << row << " " << column;
                ASSERT_EQ(v.position.z, static_cast<float>(source.z));
                ASSERT_EQ(v.uv.x, static_cast<float>(column) / static_cast<float>(r.n));
                ASSERT_EQ(v.uv.y, static_cast<float>(row) / static_cast<float>(r.n));
            }
        }
        // The corners reach the cell's edges, 104 m either way of its centre.
        EXPECT_EQ(out.front().position.x, -104.0f);
        EXPECT_EQ(out.back().position.z, 104.0f);
    }
    // A slope y = x / 2 tilts every normal the same way, against the rise.
    c_scene_ocean::render_level_vertices(field_of(true), 1, out);
    const float length = std::sqrt(1.25f);
    for (const ocean_render_vertex& v : out)
    {
        ASSERT_NEAR(v.normal.x, -0.5f / length, 1e-5f);
        ASSERT_NEAR(v.normal.y, 1.0f / length, 1e-5f);
        ASSERT_NEAR(v.normal.z, 0.0f, 1e-5f);
    }
    // A field cut short, or a level past the last, gives nothing.
    c_scene_ocean::render_level_vertices(std::span(field).first(100), 0, out);
    EXPECT_TRUE(out.empty());
    c_scene_ocean::render_level_vertices(field, c_scene_ocean::render_level_count, out);
    EXPECT_TRUE(out.empty());
}

TEST(SceneOceanRenderVertices, EveryLevelIsQueuedAsAVertexUpdateOfItsGeometry)
{
    using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;
    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    c_scene_ocean ocean;
    ocean.set_up(resources);
    ocean.start_without_thread(777);
    ocean.build_render_indices(resources);
    resources.discard_all(gpu);
    ocean.build_render_vertices(resources);
    std::array<std::uint32_t, c_scene_ocean::render_level_count> counts{};
    std::uint32_t other_sizes = 0;
    resources.for_each_queued(
        [&](const c_resource_manager_deferred::event& queued)
        {
            const auto* e = dynamic_cast<const vertex_event*>(&queued);
            if (e == nullptr || e->vertex_size != 32u)
            {
                ++other_sizes;
                return;
            }
            for (std::uint32_t level = 0; level < c_scene_ocean::render_level_count; ++level)
            {
                if (e->object() == ocean.render_geometries[level].object)
                    counts[level] = e->vertex_count;
            }
        });
    // The first build after the start sends each level's index list with it.
    EXPECT_EQ(other_sizes, c_scene_ocean::render_level_count);
    for (std::uint32_t level = 0; level < c_scene_ocean::render_level_count; ++level)
    {
        const std::uint32_t n = 64u >> level;
        EXPECT_EQ(counts[level], (n + 1) * (n + 1)) << level;
    }
    // A paused tick keeps the ocean time: nothing more is queued until the next ocean tick.
    resources.discard_all(gpu);
    ocean.build_render_vertices(resources);
    std::uint32_t queued = 0;
    resources.for_each_queued([&](const c_resource_manager_deferred::event&) { ++queued; });
    EXPECT_EQ(queued, 0u);
    for (c_resource_handle& geometry : ocean.render_geometries)
        resources.queue_destroy_object(geometry);
    resources.discard_all(gpu);
}
