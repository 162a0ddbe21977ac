/*
 * Checks how live particles become vertex arrays and quad counts: one build call turns the
 * manager's emitters, spark batches and effects into quads and queues the vertices on the deferred
 * resource manager. Nothing is drawn; the tests read the queued events back and compare corners,
 * colours and counts with values worked out by hand. The fixture first creates the geometries and
 * empties the queue, so what a test later finds there comes from its own builds. Particles are
 * placed directly in the containers and no tick runs, so their life stays as set. The remaining
 * tests cover full arrays, rejected input and a null resource manager.
 */
#include "effects_audio/effects/particle_draw_data.h"

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "effects_audio/effects/c_particle_effect_forest_fire.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/c_resource_manager_deferred_events.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vertex_event = c_resource_manager_deferred::event_update_object_geometry_vertex;

// Keeps each written text as its own entry, so a test can count the lines a log let through as
// well as compare their wording.
struct recording_log final : vx_log_output
{
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::vector<std::string> lines;
};

// A manager with its draw data's geometries made; tests add particles by hand.
class ParticleDrawData : public ::testing::Test
{
protected:
    // Geometry creation queues vertex events of its own. They are thrown away here, because
    // handed() would otherwise find them when a build queues nothing for that geometry.
    void SetUp() override
    {
        manager = std::make_unique<c_particle_manager>();
        data = std::make_unique<particle_draw_data>();
        particle_quads_create_geometry_4096(*data, &resources);
        resources.discard_all(gpu);
    }
    // The release comes before the discard, so anything it queues is dropped too while both
    // resource managers still exist.
    void TearDown() override
    {
        particle_draw_data_release(*data);
        resources.discard_all(gpu);
    }

    // An emitter of definition `index` with the definition's flags set.
    c_particle_emitter& emitter(std::uint32_t index, bool strip = false, bool fire = false)
    {
        // The flags belong to the definition, not to the emitter, so two emitters of the same
        // index share them and the later call wins. They are set before the emitter is created.
        manager->definitions[index].is_strip = strip;
        manager->definitions[index].is_fire = fire;
        // This handle is gone when the function returns. The reference handed out is therefore
        // good only while the manager keeps its own share, and must not be used after a test
        // replaces the manager.
        vx_shared_ptr<c_particle_emitter> handle;
        manager->create_emitter(handle, index);
        return *handle;
    }

    // The defaults make a particle that is drawn: life above 0 and a finite size factor. Callers
    // finish with the returned reference before the next add, since growing the container may move
    // its elements.
    static emitter_particle& add(c_particle_emitter& e, const vx_vec3d& position, float life = 1.0f)
    {
        emitter_particle& p = e.particles.emplace_back();
        p.position = position;
        p.life = life;
        p.size_factor = 1.0f;
        return p;
    }

    // The two vectors span the billboard plane. The first is the A of the corner comments (up, +y)
    // and the second is B (right, +x), so expected corners differ from the centre in x and y only.
    void build() { manager->build_draw_data(&resources, {0, 1, 0}, {1, 0, 0}, *data); }

    // The vertices last handed over for a geometry, as T.
    template <typename T>
    std::vector<T> handed(const c_resource_handle& handle) const
    {
        // Each matching event overwrites the result, so after several builds the latest one
        // counts. The result stays empty if nothing was queued for the geometry.
        std::vector<T> out;
        resources.for_each_queued(
            [&](const c_resource_manager_deferred::event& queued)
            {
                const auto* e = dynamic_cast<const vertex_event*>(&queued);
                if (e == nullptr || e->object() != handle.object)
                    return;
                // The size is the same however few quads were built. Only the first 4 x quad count
                // vertices carry meaning, so a test has to check the count as well.
                EXPECT_EQ(e->vertex_count, particle_draw_data::vertex_limit) << "the whole staging array";
                EXPECT_EQ(e->vertex_size, sizeof(T));
                out.resize(e->vertex_count);
                // Copying the bytes out avoids any demand on the alignment of the event's byte
                // storage, which a cast to T would make.
                std::memcpy(out.data(), e->vertex_bytes.data(), out.size() * sizeof(T));
            });
        return out;
    }

    // Members are destroyed in reverse order: the draw data and the manager go first, then the
    // queue, then the resource manager its events are discarded against.
    vx_resource_manager gpu;
    c_resource_manager_deferred resources;
    std::unique_ptr<c_particle_manager> manager;
    std::unique_ptr<particle_draw_data> data;
};

TEST_F(ParticleDrawData, CreationMakesSixGeometriesWithQuadIndicesAndCornerCoordinates)
{
    particle_draw_data fresh;
    c_resource_manager_deferred queue;
    particle_quads_create_geometry_4096(fresh, &queue);
    for (const c_resource_handle* h :
         {&fresh.particle_geometry, &fresh.spark_geometry, &fresh.fire_geometry, &fresh.forest_fire_geometry,
          &fresh.flare_geometry, &fresh.spare_geometry})
        EXPECT_FALSE(h->empty());
    // Per geometry: its creation, then its vertices and indices.
    EXPECT_EQ(queue.queued_count(), 18u);
    std::vector<const vertex_event*> vertices;
    queue.for_each_queued(
        [&](const c_resource_manager_deferred::event& e)
        {
            if (const auto* v = dynamic_cast<const vertex_event*>(&e))
                vertices.push_back(v);
            if (const auto* i =
                    dynamic_cast<const c_resource_manager_deferred::event_update_object_geometry_index*>(&e))
            {
                // 4096 quads x 6 indices = 24576.
                EXPECT_EQ(i->index_count, 24576u);
                std::uint16_t last[6];
                // Reads the indices of the last quad, 4095, at byte 2 x 24570 = 49140. Its
                // vertices start at 4 x 4095 = 16380, so the expected entries are 16381 and 16382,
                // which still fit in 16 bits. A wrong stride or a short loop would show up here
                // rather than in the first quad.
                std::memcpy(last, i->index_bytes.data() + 2 * (24576 - 6), sizeof last);
                EXPECT_EQ(last[0], 4 * 4095 + 1);
                EXPECT_EQ(last[4], 4 * 4095 + 2);
            }
        });
    // An ASSERT, because the lines below index this vector up to 5.
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(vertices[0]->object(), fresh.particle_geometry.object) << "particle first";
    EXPECT_EQ(vertices[1]->vertex_size, 28u) << "then sparks";
    EXPECT_EQ(vertices[2]->vertex_size, 36u) << "fire made with 36-byte room";
    EXPECT_EQ(vertices[5]->vertex_size, 28u);
    particle_vertex v;
    // Vertex 4097 is 4 x 1024 + 1, so this is corner 1 of quad 1024. It shows that the corner
    // coordinates repeat far into the array. They are written at creation, before any build.
    std::memcpy(&v, vertices[0]->vertex_bytes.data() + 36 * 4097, sizeof v);
    EXPECT_EQ(v.uv, (vx_vec2{0, 1}));
    // Made once: a second call adds nothing.
    particle_quads_create_geometry_4096(fresh, &queue);
    EXPECT_EQ(queue.queued_count(), 18u);
    particle_draw_data_release(fresh);
    queue.discard_all(gpu);
}

TEST_F(ParticleDrawData, BillboardColourSizeFadeAndCorners)
{
    c_particle_emitter& e = emitter(3);
    manager->definitions[3].scale_start = 2.0f;
    manager->definitions[3].scale_end = 1.0f;
    // Life 0.5 lies halfway between the start and end values, so each blended result below is a
    // plain average.
    emitter_particle& p = add(e, {1, 2, 3}, 0.5f);
    p.size_factor = 2.0f;
    p.start_colour = {200, 100, 50, 255};
    p.end_colour = {100, 200, 50, 0};
    p.random_a = 0.25f;
    p.random_b = 0.75f;
    // A dead particle beside the live one, which is why one quad is expected from two particles.
    add(e, {0, 0, 0}, 0.0f);
    build();
    EXPECT_EQ(data->particle_quads, 1u);
    EXPECT_EQ(data->fire_quads, 0u);
    const auto v = handed<particle_vertex>(data->particle_geometry);
    ASSERT_EQ(v.size(), 16384u);
    // Size (1 + 1 x 0.5) x 2 = 3; corners -B/2, +A/2, +B/2, -A/2.
    EXPECT_EQ(v[0].position, (vx_vec3{-0.5f, 2.0f, 3.0f}));
    // The centre is (1, 2, 3) and half the size is 1.5. Corner 1 goes up to y = 2 + 1.5 = 3.5, and
    // corner 2 goes right to x = 1 + 1.5 = 2.5.
    EXPECT_EQ(v[1].position, (vx_vec3{1.0f, 3.5f, 3.0f}));
    EXPECT_EQ(v[2].position, (vx_vec3{2.5f, 2.0f, 3.0f}));
    EXPECT_EQ(v[3].position, (vx_vec3{1.0f, 0.5f, 3.0f}));
    EXPECT_EQ(v[2].uv, (vx_vec2{1, 1}));
    // Red is in the lowest byte and alpha in the highest. Red is (200 + 100) / 2 = 150 and green
    // (100 + 200) / 2 = 150. Alpha is 255 x 0.5 = 127.5, cut to 127 and not rounded up.
    EXPECT_EQ(v[0].colour, 150u | (150u << 8) | (50u << 16) | (127u << 24));
    EXPECT_EQ(v[0].fade, 0.5f);
    EXPECT_EQ(v[3].value_b, 0.75f);
    // Not dissolving: fade -1.
    manager->definitions[3].is_dissolve = false;
    // The same particle is built again. Building does not age it, so the definition's flag is the
    // only thing that has changed.
    build();
    EXPECT_EQ(handed<particle_vertex>(data->particle_geometry)[0].fade, -1.0f);
}

TEST_F(ParticleDrawData, BadParticlesAddNoQuad)
{
    c_particle_emitter& e = emitter(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    add(e, {0, 0, 0}, 0.0f);
    add(e, {0, 0, 0}, -1.0f);
    // NaN compares false with everything, so a test of the form "life <= 0" would let it through.
    // The build has to accept only what is provably above 0.
    add(e, {0, 0, 0}, nan);
    add(e, {std::numeric_limits<double>::infinity(), 0, 0});
    add(e, {0, nan, 0});
    // Position and life are fine here, so this one can be rejected only for its size.
    add(e, {0, 0, 0}).size_factor = std::numeric_limits<float>::infinity();
    // A life above 1 reads as 1: the start colour, no byte overflow.
    emitter_particle& over = add(e, {5, 5, 5}, 1e30f);
    over.start_colour = {255, 255, 255, 255};
    over.end_colour = {0, 0, 0, 0};
    build();
    // Six particles are refused and the seventh is kept. Its vertices start at index 0, so refused
    // particles leave no gap in the array.
    EXPECT_EQ(data->particle_quads, 1u);
    EXPECT_EQ(handed<particle_vertex>(data->particle_geometry)[0].colour, 0xFFFFFFFFu);
}

TEST_F(ParticleDrawData, StripsJoinSegmentsAndEndAtAStripEnd)
{
    // The counts fit 4 quads for each segment and 4 more where two segments join. Three points
    // give 2 x 4 + 4 = 12. With a strip end at the second of four points, two separate segments
    // remain and give 2 x 4 = 8. The vertical case runs along the up axis, where that axis alone
    // gives the ribbon no width, yet it must produce the full 12.
    const struct
    {
        const char* name;
        std::vector<vx_vec3d> points;
        // Runs parallel to points and needs one entry for each, as both are read with the same
        // index.
        std::vector<std::uint8_t> ends;
        std::uint32_t quads;
    } cases[] = {
        {"three points in a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}, 12},
        {"points closer than 1 cm", {{0, 0, 0}, {0.005, 0, 0}}, {0, 0}, 0},
        {"a strip end breaks the ribbon", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 0, 0}, 8},
        {"vertical", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {0, 0, 0}, 12},
        {"one point", {{0, 0, 0}}, {0}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that strips from earlier cases do not add to the count.
        manager = std::make_unique<c_particle_manager>();
        c_particle_emitter& e = emitter(5, true);
        for (std::size_t i = 0; i < c.points.size(); ++i)
            add(e, c.points[i]).strip_end = c.ends[i];
        build();
        EXPECT_EQ(data->particle_quads, c.quads);
    }
    // The first segment's ribbons: across the up axis, then its reverse.
    manager = std::make_unique<c_particle_manager>();
    // With equal scales the width does not depend on life. The scale reaches to each side of the
    // line: 0.5 gives edges at y = -0.5 and y = 0.5, unlike a billboard, whose size is its full
    // extent.
    manager->definitions[5].scale_start = 0.5f;
    manager->definitions[5].scale_end = 0.5f;
    c_particle_emitter& e = emitter(5, true);
    add(e, {0, 0, 0});
    add(e, {2, 0, 0});
    build();
    const auto v = handed<particle_vertex>(data->particle_geometry);
    EXPECT_EQ(v[0].position, (vx_vec3{0, -0.5f, 0}));
    EXPECT_EQ(v[1].position, (vx_vec3{0, 0.5f, 0}));
    EXPECT_EQ(v[2].position, (vx_vec3{2, 0.5f, 0}));
    // Vertex 4 opens the second quad. It starts at the far end of the segment, so this ribbon runs
    // the other way.
    EXPECT_EQ(v[4].position, (vx_vec3{2, -0.5f, 0}));
    EXPECT_EQ(v[1].uv, (vx_vec2{0.5f, 1.0f}));
}

TEST_F(ParticleDrawData, CapsHoldForParticlesStripsAndSparks)
{
    // 10,000 billboards over three emitters, a fire emitter, and a long strip: nothing is read or
    // written past a staging array (the address checks of the test build watch every block).
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        // The first emitter takes 3334 of the 4096 quads and the second gets the last 762. The
        // third finds the array full.
        c_particle_emitter& e = emitter(k);
        for (std::uint32_t i = 0; i < 3334; ++i)
            add(e, {double(i), double(k), 0});
    }
    c_particle_emitter& fire = emitter(3, false, true);
    for (std::uint32_t i = 0; i < 100; ++i)
        add(fire, {0, 0, double(i)});
    c_particle_emitter& strip = emitter(4, true);
    for (std::uint32_t i = 0; i < 3000; ++i)
        add(strip, {double(i), 0, 0});
    // A spark takes 4 quads, so 1024 quads hold 256 sparks. The first batch uses 150 of them and
    // the second fits 106 of its 150, which counts as one cap.
    for (std::uint32_t b = 0; b < 2; ++b)
    {
        vx_shared_ptr<particle_batch>* batch = manager->add_particle_batch();
        for (std::uint32_t i = 0; i < 150; ++i)
            particle_batch_add(*batch, {0, 0, 0}, {0, 0, 1}, 1.0f, 1.0f, 2.0f);
    }
    build();
    EXPECT_EQ(data->particle_quads, 4096u);
    EXPECT_EQ(data->fire_quads, 0u) << "once one array is full no billboard goes anywhere";
    EXPECT_EQ(data->spark_quads, 1024u) << "the first 256 sparks";
    // Left out: two billboard emitters, the fire emitter, the strip, the second spark batch.
    EXPECT_EQ(data->capped, 5u);
    recording_log sink;
    rate_limited_log log(sink);
    particle_draw_data_report_caps(*data, &log);
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], "Particle quads: full geometries left particles undrawn 5 times in a frame\n");

    // A strip stops while fewer than 16 quads are left.
    manager = std::make_unique<c_particle_manager>();
    c_particle_emitter& some = emitter(0);
    // 4070 billboards leave 26 quads. The strip can begin, but its 99 segments cannot fit, so it
    // is cut and counted once.
    for (std::uint32_t i = 0; i < 4070; ++i)
        add(some, {double(i), 0, 0});
    c_particle_emitter& line = emitter(4, true);
    for (std::uint32_t i = 0; i < 100; ++i)
        add(line, {double(i), 0, 0});
    build();
    EXPECT_LE(data->particle_quads, 4096u);
    // Allows 4080 to 4096 quads, so the strip must have used most of the room that was left and
    // not been dropped whole.
    EXPECT_GT(data->particle_quads + 16, 4095u);
    EXPECT_EQ(data->capped, 1u);
}

TEST_F(ParticleDrawData, SparkAndFlareColours)
{
    vx_shared_ptr<particle_batch>* batch = manager->add_particle_batch();
    // Only the last argument differs between the three sparks: 2.0 is held to full brightness,
    // 0.25 dims the head, and 0.0 adds no quads. Two sparks x 4 quads = 8.
    particle_batch_add(*batch, {0, 0, 0}, {0, 0, 1}, 0.0f, 2.0f, 2.0f);
    particle_batch_add(*batch, {0, 0, 0}, {0, 0, 1}, 0.0f, 2.0f, 0.25f);
    particle_batch_add(*batch, {0, 0, 0}, {0, 0, 1}, 0.0f, 2.0f, 0.0f);
    build();
    EXPECT_EQ(data->spark_quads, 8u);
    const auto sparks = handed<particle_spark_vertex>(data->spark_geometry);
    // Full alpha and no colour. The tail end of a spark is black, so the colour runs out along its
    // length.
    const std::uint32_t tail = 0xFF000000u;
    EXPECT_EQ(sparks[0].colour, tail);
    EXPECT_EQ(sparks[1].colour, 255u | (192u << 8) | (32u << 16) | tail);
    // A spark fills 16 vertices, so this is corner 1 of the second one. The full head colour x
    // 0.25 is 63.75, 48 and 8, with the fraction cut off.
    EXPECT_EQ(sparks[16 + 1].colour, 63u | (48u << 8) | (8u << 16) | tail);
    EXPECT_EQ(sparks[1].position.z, 2.0f) << "the head at position + length x direction";
    // The back faces run the same corners in reverse.
    EXPECT_EQ(sparks[8].position, sparks[3].position);

    // The test does not delete the effect; the manager's list takes it over.
    auto* flare = new c_particle_effect_flare();
    manager->flare_effects.push_back(flare);
    effect_flare_particle& p = flare->particles.emplace_back();
    p.life = 10;
    p.colour = {0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN()};
    p.size = 2.0f;
    p.alpha = 0.5f;
    p.scale = 0.25f;
    // A flare particle with life 0 is skipped, so the bright one below lands in the second quad,
    // at vertices 4 to 7.
    flare->particles.emplace_back().life = 0;
    effect_flare_particle& bright = flare->particles.emplace_back();
    bright.life = 1;
    bright.colour = {7.0f, -3.0f, 1.0f};
    build();
    EXPECT_EQ(data->flare_quads, 2u);
    const auto flares = handed<particle_vertex>(data->flare_geometry);
    // Green 1.0 gives 255, while red 0.5 gives 55 and not 127, so channels are not scaled in a
    // straight line. The NaN channel becomes 0.
    EXPECT_EQ(flares[0].colour, 55u | (255u << 8) | (0u << 16) | (255u << 24));
    EXPECT_EQ(flares[0].fade, 0.75f);
    EXPECT_EQ(flares[2].position, (vx_vec3{0.5f, 0.0f, 0.0f})) << "size x alpha = 1";
    EXPECT_EQ(flares[4].colour, 255u | (0u << 8) | (255u << 16) | (255u << 24)) << "channels held to 0..1";
}

TEST_F(ParticleDrawData, FireEffectsShareTheFireArrayAndForestFiresHaveTheirOwn)
{
    auto* fire = new c_particle_effect_fire();
    manager->fire_effects.push_back(fire);
    fire->intensity = 1.0f;
    // Life is measured against 80, so 80 gives o = 1 and 10 gives o = 1/8. The middle particle is
    // dead, which puts the third one in the second quad.
    for (const std::int32_t life : {80, 0, 10})
    {
        effect_fire_particle& p = fire->particles.emplace_back();
        p.life = life;
        p.size = 1.0f;
        p.brightness = 0.5f;
    }
    auto* forest = new c_particle_effect_forest_fire();
    manager->forest_fire_effects.push_back(forest);
    forest->intensity = 1.0f;
    forest->value = 2.0f;
    forest->particles.emplace_back().life = 40;
    build();
    EXPECT_EQ(data->fire_quads, 2u);
    EXPECT_EQ(data->forest_fire_quads, 1u);
    const auto flames = handed<particle_fire_vertex>(data->fire_geometry);
    // A fresh particle (o = 1) has not grown yet; o = 1/8 is grown: 1 x 0.125 x 0.15 x 20 = 0.375.
    EXPECT_EQ(flames[0].position, (vx_vec3{0, 0, 0}));
    // Vertex 6 is corner 2 of the second quad, half the size to the right: 0.1875.
    EXPECT_NEAR(flames[6].position.x, 0.375f * 0.5f, 1e-6);
    EXPECT_EQ(flames[4].values[0], 0.5f);
    const auto forest_flames = handed<particle_fire_vertex>(data->forest_fire_geometry);
    // o = 0.5, grown: 2 x 0.5 x 0.3 x 20 = 6.
    EXPECT_NEAR(forest_flames[1].position.y, 3.0f, 1e-5);

    // Emitter fire particles come first and fill the array: the effects get nothing.
    c_particle_emitter& e = emitter(7, false, true);
    // The two flames from above are still alive. Had they been added past the limit, the count
    // would be 4098.
    for (std::uint32_t i = 0; i < 4096; ++i)
        add(e, {0, 0, 0});
    build();
    EXPECT_EQ(data->fire_quads, 4096u);
}

TEST_F(ParticleDrawData, WithoutAManagerOnlyTheCountsAreMade)
{
    c_particle_emitter& e = emitter(1);
    add(e, {0, 0, 0});
    // Taken after SetUp emptied the queue and compared twice: after a build with a null resource
    // manager, and after one that has no particles.
    const std::uint32_t before = resources.queued_count();
    manager->build_draw_data(nullptr, {0, 1, 0}, {1, 0, 0}, *data);
    EXPECT_EQ(data->particle_quads, 1u);
    EXPECT_EQ(resources.queued_count(), before);
    // No particles: every count 0 and nothing handed over.
    e.particles.destroy();
    build();
    EXPECT_EQ(data->particle_quads + data->fire_quads + data->flare_quads + data->forest_fire_quads +
                  data->spark_quads,
              0u);
    EXPECT_EQ(resources.queued_count(), before);
    // The cap counter describes the latest build only, and a count of 0 must log nothing.
    EXPECT_EQ(data->capped, 0u);
    recording_log sink;
    rate_limited_log log(sink);
    particle_draw_data_report_caps(*data, &log);
    EXPECT_TRUE(sink.lines.empty());
}

} // namespace
