// The collector's effect sections on a small scene: the fire and flare lights, tracers, meteors,
// smoke puffs, weather counts, the spark box and what a frozen or world-less view leaves out.

#include "effects_audio/effects/c_particle_effect_fire.h"
#include "effects_audio/effects/c_particle_effect_flare.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_effects.h"
#include "render/collector/render_collect_scene.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Index 0 is the lowest byte, which holds red; green, blue and alpha follow. byte_of(0xFF0000FF,
// 0) gives 255 and index 1 gives 0. The index has to stay within 0 to 3, as a shift by 32 or more
// is undefined for this type.
std::uint32_t byte_of(std::uint32_t colour, int index)
{
    return (colour >> (8 * index)) & 0xFFu;
}

// The part stores the address of the caller's geometry, not a copy, so the mesh must not go on
// using it once the geometry is gone. The tests end that link with forget_geometry.
vx_shared_ptr<c_resource_mesh> one_part_mesh(c_resource_object_geometry& geometry, std::uint16_t layer)
{
    auto* mesh = new c_resource_mesh(vx_string("part"));
    mesh->parts.set_count(1);
    mesh->parts.at(0).geometry.object = &geometry;
    mesh->parts.at(0).layer = layer;
    vx_shared_ptr<c_resource_mesh> handle;
    handle.reset_new(mesh);
    return handle;
}

// The geometry pointer is cleared before the handle lets go, so a mesh destroyed by the reset no
// longer refers to a geometry that the fixture holds by value. An empty handle is accepted, which
// TearDown relies on: most tests never set mesh_smoke_particle.
void forget_geometry(vx_shared_ptr<c_resource_mesh>& mesh)
{
    if (mesh)
        mesh->parts.at(0).geometry.object = nullptr;
    mesh.reset();
}

// A scene never built, the camera at (0, 10, 0), a tracer and a meteor mesh in the asset set.
class CollectEffects : public ::testing::Test
{
protected:
    // The camera position is written twice, as a plain vector and inside the camera's transform,
    // and the two have to agree. Distances in the tests are chosen against this point.
    void SetUp() override
    {
        inputs.camera_position = {0.0, 10.0, 0.0};
        inputs.camera.transform.set_translation(inputs.camera_position);
        assets.mesh_fx_tracer = one_part_mesh(geometry, 2);
        assets.mesh_meteor_additive = one_part_mesh(geometry, 2);
        inputs.assets = &assets;
    }

    // The scene is shared by all tests of this fixture, so whatever one test adds would show up in
    // the next one's counts. A test that fills a scene list not emptied here has to empty it
    // itself, as the smoke object test does.
    void TearDown() override
    {
        forget_geometry(assets.mesh_fx_tracer);
        forget_geometry(assets.mesh_meteor_additive);
        forget_geometry(assets.mesh_smoke_particle);
        c_scene& s = *scene;
        s.projectiles.projectiles.destroy();
        s.layers.meteors.destroy();
        // The list holds plain pointers to effects the tests made with new, so each is deleted
        // before the list is destroyed.
        for (c_particle_effect_fire* fire : s.particles.fire_effects)
            delete fire;
        s.particles.fire_effects.destroy();
        s.particles.timed_lights.destroy();
        s.particles.batches.destroy();
        s.particle_quads.spark_quads = 0;
        s.particle_quads.fire_quads = 0;
        s.blast_wave_list.waves.destroy();
        s.flare_smoke.clear();
        // These handles may point at this fixture's geometry, which dies with the fixture while
        // the scene lives on.
        for (c_resource_handle& handle : s.precipitation.geometries)
            handle.object = nullptr;
        for (auto& set : s.precipitation.sets)
            set.set_count(0);
        s.precipitation.shown = {0, 0, 0};
        s.precipitation.splashes.clear();
        s.volcanoes.clear();
    }

    // Runs one collector section alone on a fresh queue. The view flags are set before the context
    // is built, and the frame values are worked out before the section runs. The scene is not
    // reset between calls, so a second collect in the same test sees what the first wrote back,
    // such as previous positions.
    std::unique_ptr<c_render_queue> collect(std::uint32_t flags, void (*section)(render_collect_context&))
    {
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = flags;
        render_collect_context ctx(inputs, *scene, *queue);
        render_collect_frame_values(ctx);
        section(ctx);
        return queue;
    }

    // One scene serves the whole suite and is destroyed only at program exit, long after each
    // test's geometry and assets, which is why TearDown has to cut every pointer into them.
    static inline std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    // Declared before the assets, so it is destroyed after them: members go in reverse order.
    c_resource_object_geometry geometry;
    c_game_render_assets assets;
    render_collect_inputs inputs;
};

TEST(EffectLights, AFireLightsTenMetresPerUnitOfFreshIntensity)
{
    struct row
    {
        float intensity;
        float freshness;
        bool lit;
        float radius;
    };
    // Intensity counts only up to 1, so 3 lights the same 10 m as 1, while freshness scales the
    // reach: 0.5 gives 5 m. Zero, NaN and infinite inputs must be refused and not turned into a
    // light.
    const row rows[] = {
        {1.0f, 1.0f, true, 10.0f},
        {3.0f, 1.0f, true, 10.0f},
        {1.0f, 0.5f, true, 5.0f},
        {0.0f, 1.0f, false, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, false, 0.0f},
        {1.0f, std::numeric_limits<float>::infinity(), false, 0.0f},
    };
    for (const row& r : rows)
    {
        c_particle_effect_fire fire;
        fire.intensity = r.intensity;
        fire.freshness = r.freshness;
        fire.position = {1.0, 2.0, 3.0};
        effect_light light;
        ASSERT_EQ(fire_effect_light(fire, 1.0f, light), r.lit) << r.intensity << " " << r.freshness;
        if (!r.lit)
            continue;
        EXPECT_FLOAT_EQ(light.radius, r.radius);
        // The colour is the same in every lit row, including the one with freshness 0.5: ageing
        // shortens the radius and does not dim the colour.
        EXPECT_EQ(light.colour, (vx_vec3{20.0f, 4.0f, 0.0f}));
        EXPECT_EQ(light.position, fire.position);
        EXPECT_FALSE(light.flare);
    }
    // A burning body's fire lights from its own point, brighter with night vision.
    c_particle_effect_fire body;
    body.intensity = 1.0f;
    body.freshness = 1.0f;
    body.light_flag = true;
    body.light_position = {7.0, 8.0, 9.0};
    effect_light light;
    // The second argument is a gain on the colour: with 10, the red of 20 becomes 200 and the
    // green of 4 becomes 40. With light_flag set, the light sits at light_position instead of the
    // effect's own position.
    ASSERT_TRUE(fire_effect_light(body, 10.0f, light));
    EXPECT_EQ(light.position, body.light_position);
    EXPECT_EQ(light.colour, (vx_vec3{200.0f, 40.0f, 0.0f}));
}

TEST(EffectLights, FlaresLightWhileBurningAndSmokeOrInfraredShowNoFlare)
{
    struct row
    {
        std::uint32_t state;
        bool smoke;
        bool infrared;
        bool night_vision;
        bool lit;
        float radius;
        bool flare;
    };
    // The full radius is light_radius times intensity, 12 * 0.5 = 6. Smoke mode only drops the
    // flare and keeps the light. Infrared without night vision cuts the radius to a tenth, 0.6,
    // and drops the flare too; with night vision it matches an ordinary flare. Both burning and
    // igniting light up, created and burnt out do not.
    const row rows[] = {
        {flare_state_burning, false, false, false, true, 6.0f, true},
        {flare_state_igniting, false, false, false, true, 6.0f, true},
        {flare_state_burning, true, false, false, true, 6.0f, false},
        {flare_state_burning, false, true, false, true, 0.6f, false},
        {flare_state_burning, false, true, true, true, 6.0f, true},
        {flare_state_burnt_out, false, false, false, false, 0.0f, false},
        {flare_state_created, false, false, false, false, 0.0f, false},
    };
    for (const row& r : rows)
    {
        c_particle_effect_flare effect;
        effect.smoothed_light_colour = {1.0f, 0.5f, 0.25f};
        effect.light_radius = 12.0f;
        effect.intensity = 0.5f;
        effect.smoke_mode = r.smoke;
        flare_record record;
        record.state = r.state;
        record.infrared = r.infrared;
        record.position = {1.0, 0.0, 0.0};
        record.previous_position = {0.0, 0.0, 0.0};
        record.holder.effect = &effect;
        effect_light light;
        const bool lit = flare_effect_light(record, 1.0f, r.night_vision, light);
        // The effect is a local object that the record merely points to. The link is cut before
        // the assertion, which can return early, so the record is never destroyed while still
        // pointing at it.
        record.holder.effect = nullptr;
        ASSERT_EQ(lit, r.lit) << r.state;
        if (!lit)
            continue;
        EXPECT_FLOAT_EQ(light.radius, r.radius);
        EXPECT_EQ(light.flare, r.flare);
        EXPECT_EQ(light.position_prev, record.previous_position);
        // The infrared cut applies to the colour as well as the radius: red is 1.0 * 0.5 = 0.5
        // normally and 0.05 for an infrared flare seen without night vision.
        const float dim = r.infrared && !r.night_vision ? 0.1f : 1.0f;
        EXPECT_FLOAT_EQ(light.colour.x, 0.5f * dim);
    }
    // A record whose holder feeds no effect gives no light.
    flare_record empty;
    // The state is one that would light, so the missing effect is the only reason left for the
    // refusal.
    empty.state = flare_state_burning;
    effect_light light;
    EXPECT_FALSE(flare_effect_light(empty, 1.0f, false, light));
}

TEST_F(CollectEffects, TracersGrowWithDistanceAndUnknownKindsAreSkipped)
{
    EXPECT_FLOAT_EQ(tracer_distance_scale(0.0), 1.0f);
    // The scale starts at 1 and grows with a logarithm: at 1000 m it is 1 + ln 3, about 2.1.
    EXPECT_FLOAT_EQ(tracer_distance_scale(1000.0), 1.0f + std::log(3.0f));
    float width = 0.0f;
    // Kinds index a table, so both ends are checked: -1 lies before it and projectile_kind_count
    // is the first value past it. The width fetched for kind 6 is used further down to check the
    // drawn mesh.
    EXPECT_FALSE(tracer_width(-1, width));
    EXPECT_FALSE(tracer_width(projectile_kind_count, width));
    ASSERT_TRUE(tracer_width(6, width));

    for (const std::int32_t kind : {6, 99, -4})
    {
        c_projectile_list::projectile& p = scene->projectiles.projectiles.emplace_back();
        p.kind = kind;
        // Level with the camera and 1000 m away along x, so the distance scale is exactly the one
        // checked above.
        p.position = {1000.0, 10.0, 0.0};
        p.velocity = {0.0, 0.0, 600.0};
        p.age = 3;
    }
    const auto queue = collect(view_flag_world, &collect_projectiles);
    ASSERT_EQ(queue->additive_meshes.size(), 1u) << "only the kind inside the table";
    const c_render_queue::mesh_entry& tracer = queue->additive_meshes.at(0);
    // Both axes grow by the same factor, so a 10 m tracer is drawn about 21 m long here and keeps
    // its proportions.
    const float e = 1.0f + std::log(3.0f);
    // Length 10 m (600 / 60) along z, the width across.
    EXPECT_NEAR(vx_vec3(tracer.transform.column3(2)).length(), e * 10.0f, 1e-3f);
    EXPECT_NEAR(vx_vec3(tracer.transform.column3(0)).length(), e * width, 1e-4f);
    // The colour is packed with red in the lowest byte: red 255, green 200, blue 0, alpha 255.
    EXPECT_EQ(tracer.override_color[0], 255u | (200u << 8) | (0u << 16) | 0xFF000000u);
    EXPECT_NE(tracer.transform.translation(), tracer.transform_prev.translation()) << "a flown tracer moves";
}

TEST_F(CollectEffects, MeteorsGlowOnlyLowButAlwaysLight)
{
    // The glow is already zero at exactly 10000 m, not just above it. A NaN height also gives
    // zero, so it cannot spread into the mesh's intensity.
    EXPECT_EQ(meteor_brightness(20000.0, 5), 0.0f);
    EXPECT_EQ(meteor_brightness(10000.0, 5), 0.0f);
    EXPECT_EQ(meteor_brightness(500.0, 5), meteor_brightness(0.0, 5)) << "full below 1000 m";
    EXPECT_GT(meteor_brightness(500.0, 5), 5.0f);
    EXPECT_EQ(meteor_brightness(std::numeric_limits<double>::quiet_NaN(), 5), 0.0f);
    // The flicker repeats with the wrapped tick counter, whatever its sign.
    EXPECT_EQ(meteor_brightness(0.0, 3), meteor_brightness(0.0, 3 + 64));
    // The smallest 32-bit value has no positive counterpart, so negating it would overflow; the
    // flicker must still come out finite for it.
    EXPECT_TRUE(std::isfinite(meteor_brightness(0.0, std::numeric_limits<std::int32_t>::min())));

    meteor_record high;
    high.position = {0.0, 20000.0, 0.0};
    high.velocity = {0.0, -60.0, 0.0};
    high.scale = 2.0f;
    scene->layers.meteors.push_back(high);
    const auto queue = collect(view_flag_world, &collect_meteors);
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    EXPECT_EQ(queue->omni_lights.at(0).radius, 200.0f);
    EXPECT_EQ(queue->omni_lights.at(0).color, (vx_vec3{20.0f, 16.0f, 8.0f}));
    // A meteor too high to glow still gets its mesh entry, with intensity 0, and its light does
    // not depend on the glow at all.
    ASSERT_EQ(queue->additive_meshes.size(), 1u);
    EXPECT_EQ(queue->additive_meshes.at(0).intensity, 0.0f) << "no glow above 10 km";
}

TEST(SmokePuffs, YoungPuffsArePinkishWhiteThenBlendToTheirEndColour)
{
    const std::uint32_t start = 0xFF0000FFu;
    const std::uint32_t end = 0xFFFF0000u;
    struct row
    {
        float age;
        float lifetime;
        std::uint32_t red;
        std::uint32_t green;
        std::uint32_t blue;
    };
    // Green and blue of 180 occur in neither end colour, so the young tint is a fixed one. At age
    // 5 of 10 the blend is half-way: 255 * 0.5 = 127.5, rounded to 128. Ages past the lifetime
    // stay at the end colour, and a lifetime of 0 gives the end colour too instead of dividing by
    // zero.
    const row rows[] = {
        {0.0f, 10.0f, 255, 180, 180}, {0.9f, 10.0f, 255, 180, 180}, {5.0f, 10.0f, 128, 0, 128},
        {10.0f, 10.0f, 0, 0, 255},    {50.0f, 10.0f, 0, 0, 255},    {1.0f, 0.0f, 0, 0, 255},
    };
    for (const row& r : rows)
    {
        const render_rgba8 c = smoke_puff_colour(r.age, r.lifetime, start, end);
        EXPECT_EQ(byte_of(c, 0), r.red) << r.age;
        EXPECT_EQ(byte_of(c, 1), r.green) << r.age;
        EXPECT_EQ(byte_of(c, 2), r.blue) << r.age;
    }
}

TEST_F(CollectEffects, FireLightsAndTheSparkBoxComeWithTheParticleSystems)
{
    // The effect is handed to the scene's list and freed by TearDown, so the test must not delete
    // it.
    auto* fire = new c_particle_effect_fire();
    scene->particles.fire_effects.push_back(fire);
    fire->intensity = 1.0f;
    fire->freshness = 1.0f;
    // A frozen view keeps the last build's counts: one spark quad with no batch behind it.
    scene->particle_quads.spark_quads = 1;
    const auto queue = collect(view_flag_world | view_flag_frozen, &collect_particle_systems);
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    EXPECT_EQ(queue->omni_lights.at(0).radius, 10.0f) << "a fire at intensity 1 lights 10 m";
    ASSERT_EQ(queue->additive_meshes.size(), 1u);
    const vx_aabbd& box = queue->additive_meshes.at(0).bounds;
    EXPECT_LE(box.min.x, box.max.x) << "never an inverted box";
    EXPECT_EQ(box.max.y - box.min.y, 2.0) << "+-1 m around the view without a spark batch";
    EXPECT_EQ(scene->particle_quads.spark_quads, 1u) << "a frozen view builds no vertices";

    vx_shared_ptr<particle_batch> batch;
    batch.reset_new(new particle_batch);
    // The batch needs at least one spark besides its bounds to count towards the box.
    batch->sparks.emplace_back();
    batch->bounds_min = {5.0, 5.0, 5.0};
    batch->bounds_max = {9.0, 7.0, 6.0};
    scene->particles.batches.push_back(batch);
    const auto with_batch = collect(view_flag_world | view_flag_frozen, &collect_particle_systems);
    ASSERT_EQ(with_batch->additive_meshes.size(), 1u);
    const vx_aabbd& sparks = with_batch->additive_meshes.at(0).bounds;
    // The batch spans 9 - 5 = 4 along x and 7 - 5 = 2 along y. The fallback box is also 2 high, so
    // it is the x extent that shows the batch's bounds were used.
    EXPECT_EQ(sparks.max.x - sparks.min.x, 4.0);
    EXPECT_EQ(sparks.max.y - sparks.min.y, 2.0);
}

TEST_F(CollectEffects, TimedLightsFadeWithTheirTicksAndHiddenOnesNeedNightVision)
{
    for (const bool hidden : {false, true})
    {
        vx_shared_ptr<timed_light> light;
        light.reset_new(new timed_light);
        light->position = {1.0, 2.0, 3.0};
        light->colour = {2.0f, 2.0f, 2.0f};
        light->range = 8.0f;
        // A quarter of the ticks remain, 15 of 60, so the range of 8 shrinks to 2.
        light->ticks_left = 15;
        light->ticks_total = 60;
        light->hidden = hidden;
        scene->particles.timed_lights.push_back(light);
    }
    // Left at its defaults, this light has no total to divide the remaining ticks by, so it has to
    // be skipped before the fade is computed.
    vx_shared_ptr<timed_light> unset;
    unset.reset_new(new timed_light);
    scene->particles.timed_lights.push_back(unset);
    const auto queue = collect(view_flag_world, &collect_water_and_lights);
    ASSERT_EQ(queue->omni_lights.size(), 1u) << "hidden and zero-length lights are left out";
    EXPECT_FLOAT_EQ(queue->omni_lights.at(0).radius, 2.0f);
    // Collecting also writes the scene: the light's current position is stored as the previous one
    // for the next frame.
    EXPECT_EQ(scene->particles.timed_lights.at(0)->previous_position, (vx_vec3d{1.0, 2.0, 3.0}));
    const auto night = collect(view_flag_world | view_flag_night_vision, &collect_water_and_lights);
    // The hidden light now joins the visible one. Collecting does not use up ticks, so the fade is
    // still a quarter and the radius is 2 times the gain of 10.
    ASSERT_EQ(night->omni_lights.size(), 2u);
    EXPECT_FLOAT_EQ(night->omni_lights.at(0).radius, 20.0f) << "the gain of night vision";
}

TEST_F(CollectEffects, WithoutTheWorldNoEffectRowIsCollected)
{
    meteor_record meteor;
    meteor.scale = 1.0f;
    scene->layers.meteors.push_back(meteor);
    auto* fire = new c_particle_effect_fire();
    scene->particles.fire_effects.push_back(fire);
    fire->intensity = 1.0f;
    fire->freshness = 1.0f;
    // This goes through the full scene collector, not the collect helper, and sets no view flags,
    // so the world flag is missing. The meteor and the fire would each add a light of their own if
    // it were there.
    auto queue = std::make_unique<c_render_queue>();
    render_collect_scene(*scene, inputs, *queue);
    EXPECT_EQ(queue->omni_lights.size(), 1u) << "the view light only";
    EXPECT_EQ(queue->additive_meshes.size(), 0u);
}

TEST_F(CollectEffects, ExplosionsRiseTheirHeatAndShockwavesShowMoreByDay)
{
    blast_wave& wave = scene->blast_wave_list.waves.emplace_back();
    wave.position = {100.0, 0.0, 0.0};
    wave.magnitude = 2.0f;
    // 135 ticks have passed since the blast, which gives a heat radius of 135 * 2 * 0.1 = 27.
    wave.ticks_left = blast_wave_ticks - 135;
    wave.radius = 50.0f;
    wave.intensity = 0.7f;
    // The first wave is filled in completely before this one is added, since growing the list may
    // move its elements and leave the earlier reference dangling. This wave keeps its default
    // radius, so it yields a heat source but no shockwave.
    blast_wave& fresh = scene->blast_wave_list.waves.emplace_back();
    fresh.position = {0.0, 0.0, 100.0};
    auto* volcano = new volcano_record;
    volcano->position = {0.0, 300.0, 0.0};
    volcano->radius = 40.0f;
    scene->volcanoes.records.emplace_back(volcano);

    const auto queue = collect(view_flag_world, &collect_explosions);
    ASSERT_EQ(queue->heat_sources.size(), 2u);
    EXPECT_FLOAT_EQ(queue->heat_sources.at(0).radius, 135.0f * 2.0f * 0.1f);
    EXPECT_FLOAT_EQ(queue->heat_sources.at(0).position.y, 17.5f) << "half-way up its 35 m rise";
    EXPECT_FLOAT_EQ(queue->heat_sources.at(1).position.y, 35.0f);
    ASSERT_EQ(queue->shockwaves.size(), 1u) << "no shockwave before the front has a size";
    // The cosine is 1 at time 0 and -1 at time 0.5. The second value therefore runs from about a
    // third of the radius, 16.7 of 50, up to the full 50 at mid-cycle.
    const float day = std::cos(2.0f * 3.14159265f * scene->clock.time_of_day());
    EXPECT_FLOAT_EQ(queue->shockwaves.at(0).value, 0.7f);
    EXPECT_NEAR(queue->shockwaves.at(0).value_2, (1.0f - (day + 1.0f) * 0.3333f) * 50.0f, 1e-3f);
    ASSERT_EQ(queue->omni_lights.size(), 1u) << "the volcano glows, erupting or not";
    // The volcano's light reaches twice its radius, 2 * 40.
    EXPECT_EQ(queue->omni_lights.at(0).radius, 80.0f);
    EXPECT_EQ(queue->omni_lights.at(0).flag, 0u);
}

TEST_F(CollectEffects, WeatherDrawsWhatItShowsAndNeverMoreThanItHolds)
{
    c_precipitation& p = scene->precipitation;
    for (c_resource_handle& handle : p.geometries)
        handle.object = &geometry;
    p.sets[0].set_count(10);
    p.sets[1].set_count(4);
    // Each set draws the smaller of its shown count and its size: 6 of 10 gives 6 * 24 = 144
    // indices, and 50 asked of 4 gives 4 * 6 = 24. The first set takes 24 indices a particle and
    // the second 6. Without the limit the draw would read past the particles that exist.
    p.shown = {6, 50, 0};
    splash_group& group = p.splashes.emplace_back();
    group.live = 1000;
    const auto queue = collect(view_flag_world, &collect_weather);
    ASSERT_EQ(queue->weather_particles.size(), 2u) << "the empty third set adds nothing";
    EXPECT_EQ(queue->weather_particles.at(0).index_count, 6u * 24u);
    EXPECT_EQ(queue->weather_particles.at(1).index_count, 4u * 6u) << "held to the set's size";
    ASSERT_EQ(queue->rain_splashes.size(), 1u);
    EXPECT_EQ(queue->rain_splashes.at(0).index_count, 16u * 6u) << "a group's count held to its droplets";

    // Without the weather's geometries nothing is drawn.
    p.geometries[0].object = nullptr;
    const auto none = collect(view_flag_world, &collect_weather);
    EXPECT_EQ(none->weather_particles.size() + none->rain_splashes.size(), 0u);
}

TEST_F(CollectEffects, FlarePlumesDrawTheirPuffsWithShadowsAndLightTheirSource)
{
    assets.mesh_smoke_particle = one_part_mesh(geometry, 0);
    auto& plume = scene->flare_smoke.emplace_back(std::make_unique<c_flare_smoke>());
    // One puff is young enough for the fixed tint and the other is half-way through its life; both
    // must be drawn and both must cast a shadow.
    for (const float age : {0.05f, 0.5f})
    {
        puff_record& puff = plume->puffs.emplace_back();
        puff.age = age;
        puff.lifetime = 1.0f;
        puff.colour_1 = 0xFFFFFFFFu;
        puff.colour_2 = 0xFF000000u;
    }
    plume->light.position = {3.0, 4.0, 5.0};
    plume->light.colour = {1.0f, 0.5f, 0.0f};
    plume->light.radius = 12.0f;
    plume->light.flare_flag = 0;
    const auto queue = collect(view_flag_world | view_flag_night_vision, &collect_smoke_sources);
    ASSERT_EQ(queue->smoke_meshes.size(), 2u);
    // The puff's own first colour is white, yet green and blue come out as 180: the young tint
    // replaces it.
    EXPECT_EQ(queue->smoke_meshes.at(0).color, 255u | (180u << 8) | (180u << 16) | 0xFF000000u);
    EXPECT_EQ(queue->shadow_casters.size(), 2u);
    EXPECT_NEAR(vx_vec3(queue->shadow_casters.at(0).transform.column3(0)).length(), 4.0f, 1e-5f);
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    // Night vision multiplies the plume's light colour by 10, so 1 and 0.5 become 10 and 5.
    EXPECT_EQ(queue->omni_lights.at(0).color, (vx_vec3{10.0f, 5.0f, 0.0f}));
    EXPECT_EQ(queue->omni_lights.at(0).flag, 0u) << "the plume's flare flag byte";
    EXPECT_EQ(plume->light.previous_position, plume->light.position);
}

} // namespace

namespace
{

// Smoke objects draw the scene's smoke model of their index with the previous transform first;
// an index past the models, or one whose model is missing, draws nothing; a frozen view keeps the
// previous transforms where they were.
TEST_F(CollectEffects, SmokeObjectsDrawTheirModelAndSkipIndicesPastTheModels)
{
    scene->smoke_models.push_back(one_part_mesh(geometry, 0));
    scene->smoke_models.push_back(vx_shared_ptr<c_resource_mesh>());
    // Index 0 has a model, 1 has an empty handle, 2 equals the model count and is the first one
    // outside, and the last is far outside. Just one of the four objects may be drawn.
    const std::uint32_t models[] = {0, 1, 2, 1000000};
    for (const std::uint32_t model : models)
    {
        smoke_object& smoke = scene->smoke_objects.emplace_back();
        smoke.model = model;
        smoke.transform.set_translation({1.0, 2.0, 3.0});
        smoke.transform_previous.set_translation({0.0, 2.0, 3.0});
    }
    for (const bool frozen : {true, false})
    {
        SCOPED_TRACE(frozen);
        const auto queue =
            collect(view_flag_world | (frozen ? view_flag_frozen : 0u), &collect_smoke_objects);
        ASSERT_EQ(queue->smoke_meshes.size(), 1u);
        // Both relative to the same origin: the current one a metre further along x.
        EXPECT_FLOAT_EQ(queue->smoke_meshes.at(0).transform.column3(3).x -
                            queue->smoke_meshes.at(0).transform_prev.column3(3).x,
                        1.0f);
        // An unfrozen view copies the current transform over the previous one, but only after the
        // old one has gone into the queue; otherwise the 1 m step checked above would be 0.
        EXPECT_EQ(scene->smoke_objects.at(0).transform_previous.translation().x, frozen ? 0.0 : 1.0);
        // Puts the 1 m step back, so each pass starts from the same state whatever the one before
        // it wrote.
        scene->smoke_objects.at(0).transform_previous.set_translation({0.0, 2.0, 3.0});
    }
    // The shared scene outlives this test's geometry.
    for (vx_shared_ptr<c_resource_mesh>& model : scene->smoke_models)
        forget_geometry(model);
    // TearDown does not touch these two lists, so they are emptied here.
    scene->smoke_models.clear();
    scene->smoke_objects.destroy();
}

} // namespace
