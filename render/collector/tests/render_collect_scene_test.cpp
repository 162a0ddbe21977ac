// The scene collector's set-up on a small scene: the frame parameters, the view flags, the packed
// water colours, the sun and moon phases, the walk order and the sky and lightning rows.

#include "game/states/c_game_render_assets.h"
#include "render/collector/render_collect_scene.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// Picks one byte of a packed colour: index 0 is red in the lowest byte, 3 is alpha in the highest.
// For 0xFF20FF20, index 1 gives 0xFF.
std::uint32_t channel(std::uint32_t colour, int index)
{
    return (colour >> (8 * index)) & 0xFFu;
}

// Sums the sizes of the queue's lists, so a test can show that nothing was added beyond the lists
// it names.
std::uint32_t entries(const c_render_queue& queue)
{
    const auto sizes = queue.list_sizes();
    return std::accumulate(sizes.begin(), sizes.end(), 0u);
}

// A scene that was never built, with stand-in GPU objects where the sky rows look for them (the
// queue keeps pointers only) and the sky's colours of midday.
class CollectScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c_scene& s = *scene;
        // The handles set on the scene only borrow members of the fixture, which is destroyed
        // after each test while the scene lives on, so TearDown has to detach them.
        s.sky.billboard.object = &geometry;
        s.sky.stars.object = &geometry;
        for (c_resource_handle& texture : s.sky.sun_textures)
            texture.object = &texture_object;
        for (c_resource_handle& texture : s.sky.moon_textures)
            texture.object = &texture_object;
        for (c_resource_handle& bolt : s.lightning.bolt_meshes)
            bolt.object = &geometry;
        for (c_resource_handle& level : s.ocean.render_geometries)
            level.object = &geometry;
        (void)s.sky_weather.update_colours(0.5f, {0.0, 0.0, 0.0}, s.weather, game_settings_get(), 8000.0f);
        // The sphere and the charge are heap objects handed to their asset slots by reset_new,
        // unlike the borrowed members above; TearDown empties both slots.
        auto* sphere = new c_resource_mesh(vx_string("sphere"));
        sphere->parts.set_count(1);
        sphere->parts.at(0).geometry.object = new c_resource_object_geometry;
        assets.mesh_sky_sphere.reset_new(sphere);
        auto* charge = new c_resource_mesh(vx_string("charge"));
        charge->parts.set_count(1);
        charge->parts.at(0).geometry.object = new c_resource_object_geometry;
        // Kind 2 is additive, and additive_meshes is where the placement test looks for the
        // preview.
        charge->parts.at(0).layer = 2;
        assets.meshes_item_stowed[31].reset_new(charge);
        inputs.assets = &assets;
        inputs.camera_position = {100.0, 20.0, -300.0};
        inputs.camera.transform.set_translation(inputs.camera_position);
    }

    // A handle left set would point into a destroyed fixture when the next test runs or the scene
    // itself is destroyed. A handle added to SetUp needs its counterpart here.
    void TearDown() override
    {
        c_scene& s = *scene;
        s.sky.billboard.clear();
        s.sky.stars.clear();
        for (c_resource_handle& texture : s.sky.sun_textures)
            texture.clear();
        for (c_resource_handle& texture : s.sky.moon_textures)
            texture.clear();
        for (c_resource_handle& bolt : s.lightning.bolt_meshes)
            bolt.clear();
        for (c_resource_handle& level : s.ocean.render_geometries)
            level.clear();
        assets.mesh_sky_sphere.reset();
        assets.meshes_item_stowed[31].reset();
    }

    // A fresh queue with the flags, collected.
    std::unique_ptr<c_render_queue> collect(std::uint32_t flags)
    {
        auto queue = std::make_unique<c_render_queue>();
        // The flags go in before the call, because the collector decides from them what to
        // collect.
        queue->view_flags = flags;
        render_collect_scene(*scene, inputs, *queue);
        return queue;
    }

    // One scene serves all tests of the fixture, so what a test changes in it, such as the clock,
    // the fog or the lightning, carries over unless it is put back. The inputs and assets are new
    // for each test and need no such care.
    static inline std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_object_geometry geometry;
    c_resource_object_texture texture_object;
    c_game_render_assets assets;
    render_collect_inputs inputs;
};

TEST_F(CollectScene, WithoutTheWorldOnlyTheViewLightAndTheSkySphereAreCollected)
{
    const auto queue = collect(0);
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    const c_render_queue::omni_light_entry& light = queue->omni_lights.at(0);
    EXPECT_EQ(light.radius, 20.0f);
    EXPECT_EQ(light.color, (vx_vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(light.flag, 0u);
    // Queue positions are relative to its origin, so the world position goes through
    // relative_point before it is compared.
    EXPECT_EQ(light.position, queue->relative_point(inputs.camera_position));
    EXPECT_EQ(light.position_prev, light.position);
    EXPECT_EQ(queue->sky_meshes.size(), 1u);
    EXPECT_EQ(entries(*queue), 2u) << "no sun, stars, lightning or ocean without the world";

    // The character editor's light sits beside its focus object.
    inputs.focus_position = vx_vec3d{10.0, 1.0, 5.0};
    const auto editor = collect(view_flag_character_view | view_flag_own_character);
    ASSERT_EQ(editor->omni_lights.size(), 1u);
    // The light is offset from the focus by (-0.6, -0.3, -1.5): 10 - 0.6 = 9.4, 1 - 0.3 = 0.7 and
    // 5 - 1.5 = 3.5.
    EXPECT_EQ(editor->omni_lights.at(0).position, editor->relative_point({9.4, 0.7, 3.5}));
}

TEST_F(CollectScene, TheWorldAddsTheSkyRowsAndTheOcean)
{
    const auto queue = collect(view_flag_world);
    EXPECT_EQ(queue->additive_textured_meshes.size(), 4u) << "two sun and two moon discs";
    EXPECT_EQ(queue->stars.size(), 1u);
    EXPECT_EQ(queue->sky_meshes.size(), 1u);
    EXPECT_GT(queue->water_surfaces.size(), 0u);
    EXPECT_EQ(queue->omni_lights.size(), 0u) << "no view light with the world";
    // The sky sphere follows the camera.
    EXPECT_EQ(scene->sky.sphere_transform.translation(), inputs.camera_position);
    EXPECT_EQ(queue->far_distance, 8000.0f);
    EXPECT_EQ(queue->draw_options.sheltered, 0u);
}

TEST_F(CollectScene, NightVisionScalesTheLightColoursTenfold)
{
    const auto plain = collect(view_flag_world);
    const auto vision = collect(view_flag_world | view_flag_night_vision);
    // Black light would pass the tenfold check with 0 = 0, so the plain frame must first be shown
    // to have some.
    ASSERT_GT(plain->light_color.y, 0.0f) << "the midday sky has light";
    const auto tenfold = [](const vx_vec3& a, const vx_vec3& b)
    {
        EXPECT_FLOAT_EQ(b.x, a.x * 10.0f);
        EXPECT_FLOAT_EQ(b.y, a.y * 10.0f);
        EXPECT_FLOAT_EQ(b.z, a.z * 10.0f);
    };
    tenfold(plain->light_color, vision->light_color);
    tenfold(plain->light_color_2, vision->light_color_2);
    tenfold(plain->fog_color, vision->fog_color);
    tenfold(plain->sun_color, vision->sun_color);
    EXPECT_FLOAT_EQ(vision->fog_factor, 10.0f);
    EXPECT_EQ(plain->fade_amount, 0.0f);
}

TEST_F(CollectScene, TheWaterColoursAreGammaValuesAndThePackedOnesAreNeverBlackOutsideTheWorld)
{
    const auto queue = collect(0);
    // The expected values are byte colours made linear: (118, 188, 184) for the first and (0, 69,
    // 153) for the deep one, each channel divided by 255 and raised to 2.2.
    EXPECT_FLOAT_EQ(queue->water_color.x, std::pow(118.0f / 255.0f, 2.2f));
    EXPECT_FLOAT_EQ(queue->water_color.y, std::pow(188.0f / 255.0f, 2.2f));
    EXPECT_FLOAT_EQ(queue->water_color.z, std::pow(184.0f / 255.0f, 2.2f));
    EXPECT_EQ(queue->water_color_deep.x, 0.0f);
    EXPECT_FLOAT_EQ(queue->water_color_deep.y, std::pow(69.0f / 255.0f, 2.2f));
    EXPECT_FLOAT_EQ(queue->water_color_deep.z, std::pow(153.0f / 255.0f, 2.2f));
    EXPECT_EQ(channel(queue->water_color_rgba, 1),
              static_cast<std::uint32_t>(static_cast<double>(queue->water_color.y) * 255.0));
    // Packing cuts off the fraction and does not round. Deep blue is 0.6 to the power 2.2, about
    // 0.325; times 255 that is 82.9, which packs as 82.
    EXPECT_EQ(channel(queue->water_color_rgba_2, 2),
              static_cast<std::uint32_t>(static_cast<double>(queue->water_color_deep.z) * 255.0));
    // The mask drops alpha, which is 255 and would hide a black colour from this check.
    EXPECT_NE(queue->water_color_rgba & 0x00FFFFFFu, 0u);
    EXPECT_EQ(channel(queue->water_color_rgba, 3), 255u);
}

// With the world, a channel is exposure x sky / 5 x 255, cut to a whole number and held to 0..255:
// 1 x 0.5 / 5 x 255 = 25.5 gives 25, and 10 x 1 / 5 x 255 = 510 gives 255. Without it, the water
// colour is multiplied by 255: 0.25 gives 63. Negative values and those that are not a number pack
// as 0, and alpha is 255 throughout.
TEST(CollectSceneValues, PackedWaterColoursStayInsideTheirBytes)
{
    struct row
    {
        const char* name;
        std::uint32_t flags;
        float exposure;
        vx_vec3 sky;
        vx_vec3 water;
        std::uint32_t r, g, b;
    };
    const row rows[] = {
        {"world: e x sky / 5 x 255", view_flag_world, 1.0f, {1.0f, 0.5f, 0.0f}, {}, 51, 25, 0},
        {"world, night vision past 255", view_flag_world, 10.0f, {1.0f, 0.5f, 0.2f}, {}, 255, 255, 102},
        {"world, bright sky past 255", view_flag_world, 1.0f, {40.0f, 6.0f, 0.0f}, {}, 255, 255, 0},
        {"world, not a number", view_flag_world, nan_f, {1.0f, 1.0f, 1.0f}, {}, 0, 0, 0},
        {"world, negative", view_flag_world, 1.0f, {-3.0f, 0.0f, -inf_f}, {}, 0, 0, 0},
        {"no world: the water colour", 0, 1.0f, {}, {0.5f, 1.0f, 0.25f}, 127, 255, 63},
        {"no world: above 1 held", 0, 10.0f, {}, {2.0f, nan_f, 0.0f}, 255, 0, 0},
    };
    for (const row& r : rows)
    {
        const render_rgba8 packed = render_pack_water_colour({r.flags}, r.exposure, r.sky, r.water);
        EXPECT_EQ(channel(packed, 0), r.r) << r.name;
        EXPECT_EQ(channel(packed, 1), r.g) << r.name;
        EXPECT_EQ(channel(packed, 2), r.b) << r.name;
        EXPECT_EQ(channel(packed, 3), 255u) << r.name;
    }
}

// The fog colour's length is brought into 0.5..1, then divided by the scale and multiplied by the
// exposure. Length 0.3 becomes 0.5; length 2 becomes 1, and at scale 4 ends as 0.25. Black has no
// direction to stretch and stays 0. A scale of 0, or one that is not a number, acts like 1.
TEST(CollectSceneValues, SunAndMoonColourIsHeldBetweenHalfAndOne)
{
    struct row
    {
        vx_vec3 fog;
        float scale;
        float length;
    };
    const row rows[] = {
        {{0.3f, 0.0f, 0.0f}, 1.0f, 0.5f},  {{0.0f, 2.0f, 0.0f}, 1.0f, 1.0f},
        {{0.0f, 0.0f, 0.0f}, 1.0f, 0.0f},  {{0.0f, 0.6f, 0.8f}, 1.0f, 1.0f},
        {{0.3f, 0.0f, 0.0f}, 0.0f, 0.5f},  {{0.0f, 2.0f, 0.0f}, 4.0f, 0.25f},
        {{0.3f, 0.0f, 0.0f}, nan_f, 0.5f},
    };
    for (const row& r : rows)
    {
        const vx_vec3 c = render_sun_moon_colour(r.fog, 1.0f, r.scale);
        EXPECT_NEAR(c.length(), r.length, 1e-6f) << r.fog.x << " " << r.fog.y << " scale " << r.scale;
    }
    // The exposure scales it.
    EXPECT_NEAR(render_sun_moon_colour({0.3f, 0.0f, 0.0f}, 10.0f, 1.0f).x, 5.0f, 1e-5f);
}

// Fog from 0.00024 to 0.015 maps to a phase p of 0 to 4. Its whole part, held to 3, is the index,
// and its fraction f gives the weights 1 - f and f, each to the power 1 / 2.2. An eighth of the
// range gives p = 0.5: index 0 and both weights about 0.73. Fog outside the range is held to its
// ends, and fog that is not a number acts like the low end.
TEST(CollectSceneValues, FogDensityChoosesTheSunAndMoonPhase)
{
    struct row
    {
        float fog;
        std::int32_t index;
        float weight_a;
        float weight_b;
        float stars; // max(0, 1 - p)
    };
    const row rows[] = {
        {0.00024f, 0, 1.0f, 0.0f, 1.0f},
        {0.0f, 0, 1.0f, 0.0f, 1.0f},
        {0.015f, 3, 0.0f, 1.0f, 0.0f},
        {0.5f, 3, 0.0f, 1.0f, 0.0f},
        {0.00024f + 0.01476f / 8.0f, 0, std::pow(0.5f, 0.45454544f), std::pow(0.5f, 0.45454544f), 0.5f},
        {nan_f, 0, 1.0f, 0.0f, 1.0f},
        {inf_f, 3, 0.0f, 1.0f, 0.0f},
        {-inf_f, 0, 1.0f, 0.0f, 1.0f},
    };
    for (const row& r : rows)
    {
        const sun_moon_phase phase = render_sun_moon_phase(r.fog);
        EXPECT_EQ(phase.index, r.index) << r.fog;
        EXPECT_NEAR(phase.weight_a, r.weight_a, 1e-5f) << r.fog;
        EXPECT_NEAR(phase.weight_b, r.weight_b, 1e-5f) << r.fog;
        // The stars fade out over the first whole phase, which is a quarter of the fog range.
        EXPECT_NEAR(std::max(0.0f, 1.0f - phase.phase), r.stars, 1e-4f) << r.fog;
    }
}

TEST_F(CollectScene, StarsShineFullyAtMidnightInClearAirAndVanishInFog)
{
    // Tick 0 is midnight. SetUp has already run the sky's own update, so the fog set here is what
    // the collector reads.
    scene->clock.tick = 0;
    scene->sky_weather.fog_density = 0.00024f;
    const auto clear = collect(view_flag_world);
    ASSERT_EQ(clear->stars.size(), 1u);
    EXPECT_NEAR(clear->stars.at(0).value, 1.0f, 1e-5f);
    scene->sky_weather.fog_density = 0.015f;
    const auto fog = collect(view_flag_world);
    // Thick fog leaves the row in the queue and only brings its value to 0, so the count stays 1.
    ASSERT_EQ(fog->stars.size(), 1u);
    EXPECT_NEAR(fog->stars.at(0).value, 0.0f, 1e-5f);
    // The scene is shared, so later tests must not meet midnight or thick fog.
    scene->clock.tick = 107250;
    scene->sky_weather.fog_density = 0.0f;
}

TEST(CollectSceneValues, TheWalkOrderKeepsItsRowsAndConditions)
{
    const std::span<const render_walk_step> steps = render_walk_order();
    // A step added to the walk changes this count and, if it is marked always, the list of names
    // below, which is compared in walk order.
    ASSERT_EQ(steps.size(), 21u);
    EXPECT_EQ(std::string(steps.front().name), "characters");
    // Comparing the function's address ties the name to the code that runs, not just to a label.
    EXPECT_EQ(steps.front().run, &collect_characters_step);
    EXPECT_EQ(std::string(steps.back().name), "sort transparent");
    std::vector<std::string> always;
    for (const render_walk_step& step : steps)
    {
        if (step.always)
            always.emplace_back(step.name);
    }
    const std::vector<std::string> expected{"characters",   "explosive-placement preview",
                                            "clip planes",  "sky sphere",
                                            "fish schools", "sort transparent"};
    EXPECT_EQ(always, expected);
    // A name that is not found gives steps.size(), past every real row, so a step missing from the
    // left of a comparison fails it.
    const auto position = [&](const char* name)
    {
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            if (std::string(steps[i].name) == name)
                return i;
        }
        return steps.size();
    };
    EXPECT_LT(position("sun, moon and stars"), position("clip planes"));
    EXPECT_LT(position("clip planes"), position("lightning"));
    EXPECT_LT(position("lightning"), position("sky sphere"));
    EXPECT_LT(position("sky sphere"), position("ocean patches"));
}

TEST_F(CollectScene, ClipPlanesCutBelowTheCameraAndAheadUnderWater)
{
    struct row
    {
        double camera_y;
        bool under_water;
        double height;
    };
    // Under water the horizontal plane lies 120 m below the camera: -30 - 120 = -150. Above water
    // the camera's height is not counted: at 20 the plane is at -120, not -100.
    for (const row& r : {row{20.0, false, -120.0}, row{-30.0, true, -150.0}, row{-500.0, true, -620.0}})
    {
        inputs.camera_position.y = r.camera_y;
        inputs.camera_under_water = r.under_water;
        c_render_queue queue;
        queue.view_flags = view_flag_world;
        // The context is made by hand and only the frame values and this one step are run, since
        // the planes are read from ctx.frame and not from the queue.
        render_collect_context ctx(inputs, *scene, queue);
        render_collect_frame_values(ctx);
        collect_clip_planes(ctx);
        ASSERT_EQ(ctx.frame.clip_plane_count, r.under_water ? 2u : 1u);
        EXPECT_EQ(ctx.frame.clip_planes[0].normal, (vx_vec3{0.0f, 1.0f, 0.0f}));
        EXPECT_DOUBLE_EQ(ctx.frame.clip_planes[0].distance, r.height);
        if (r.under_water)
        {
            // Forward is +z with the identity basis: the plane lies 120 m ahead.
            EXPECT_EQ(ctx.frame.clip_planes[1].normal, (vx_vec3{0.0f, 0.0f, 1.0f}));
            // The distance is measured along the normal from the world origin: camera z -300 + 120
            // = -180.
            EXPECT_DOUBLE_EQ(ctx.frame.clip_planes[1].distance, inputs.camera_position.z + 120.0);
        }
    }
}

TEST_F(CollectScene, LightningLightsTheSkyAndDimsTheExposure)
{
    c_lightning_effect& lightning = scene->lightning;
    lightning.strike({500.0, 800.0, 200.0});
    // Both callbacks return constants, so the strike plays out the same in each run.
    lightning.tick([] { return 0.5f; }, [] { return 1u; });
    const auto queue = collect(view_flag_world);
    ASSERT_EQ(queue->omni_lights.size(), 1u);
    const c_render_queue::omni_light_entry& light = queue->omni_lights.at(0);
    // Flag 1 sets the lightning's light apart from the view light, which carries 0.
    EXPECT_EQ(light.flag, 1u);
    EXPECT_EQ(light.position, queue->relative_point({500.0, 800.0, 200.0}));
    EXPECT_EQ(light.color, lightning.light.color);
    EXPECT_EQ(light.radius, lightning.light.radius);
    EXPECT_EQ(queue->additive_meshes.size(), 1u) << "the bolt while it flashes";
    EXPECT_FLOAT_EQ(queue->fade_amount, lightning.flash_factor);

    // Without the world neither the flash nor its dimming.
    const auto plain = collect(0);
    // The strike is still going here, so the zeros come from the missing world flag and not from a
    // flash that has ended.
    EXPECT_EQ(plain->fade_amount, 0.0f);
    EXPECT_EQ(plain->additive_meshes.size(), 0u);
    // Ends the strike by hand, as the shared scene would otherwise carry its bolt and light into
    // the counts of later tests.
    lightning.active = false;
    lightning.flash_counter = lightning.flash_length;
}

TEST_F(CollectScene, ThePlacementPreviewShowsWhetherTheChargeFits)
{
    render_placement_preview placement;
    placement.transform.set_translation({101.0, 20.0, -298.0});
    placement.transform_prev = placement.transform;
    // Only the address is stored, so a change to placement.valid in the loop reaches the next
    // collect without being set again.
    inputs.placement = &placement;
    struct row
    {
        bool valid;
        bool editor;
        std::uint32_t count;
        std::uint32_t colour;
    };
    // With red in the lowest byte, 0xFF20FF20 is green for a charge that fits and 0xFF2020FF red
    // for one that does not. An editor scene shows no preview even when the placement is valid.
    for (const row& r :
         {row{true, false, 1, 0xFF20FF20u}, row{false, false, 1, 0xFF2020FFu}, row{true, true, 0, 0}})
    {
        placement.valid = r.valid;
        inputs.editor_scene = r.editor;
        const auto queue = collect(0);
        ASSERT_EQ(queue->additive_meshes.size(), r.count) << r.valid << r.editor;
        if (r.count == 0)
            continue;
        const c_render_queue::mesh_entry& entry = queue->additive_meshes.at(0);
        EXPECT_EQ(entry.override_color[0], r.colour);
        EXPECT_EQ(entry.light_factor, 0.25f);
        // The box is half a metre wide; the tolerance takes up the rounding from placing it near x
        // 101.
        EXPECT_NEAR(entry.bounds.max.x - entry.bounds.min.x, 0.5, 1e-9);
    }
}

TEST_F(CollectScene, FrameParametersComeFromTheSceneAndTheInputs)
{
    inputs.sheltered = true;
    // The ocean option and the foam suppression get different numbers, 3 and 2, so that a mix-up
    // between them would show.
    inputs.ocean_option = 3;
    inputs.foam_suppression = 2;
    inputs.editor_scene = true;
    inputs.world_lighting = true;
    inputs.camera_under_water = true;
    inputs.far_distance = nan_f;
    scene->clock.total_ticks = 1234;
    const auto queue = collect(view_flag_world);
    const render_draw_options& options = queue->draw_options;
    EXPECT_EQ(options.ocean_option, 3u);
    EXPECT_EQ(options.camera_under_water, 1u);
    EXPECT_EQ(options.sheltered, 1u);
    EXPECT_EQ(options.editor_scene, 1u);
    EXPECT_EQ(options.world_lighting, 1u);
    EXPECT_EQ(options.foam_suppression, 2u);
    EXPECT_EQ(queue->far_distance, 8000.0f) << "a far distance that is not a number reads 8000";
    EXPECT_EQ(queue->frame_clock, 1234u);
    EXPECT_EQ(queue->origin, (vx_vec3d{0.0, 0.0, 0.0}));
    EXPECT_EQ(queue->camera.transform.translation(), inputs.camera_position);
    EXPECT_EQ(queue->scene_values.ash_color, (vx_vec3{0.02f, 0.02f, 0.02f}));
    // The camera is at height 20, yet the wave origin stays at height 0.
    EXPECT_EQ(queue->scene_values.wave_origin.y, 0.0f);
    EXPECT_EQ(queue->scene_values.fog_density, scene->sky_weather.fog_density);
    EXPECT_EQ(queue->scene_values.light_scattering, 0.15f);
    // Sheltered raises every ocean patch by 0.05.
    ASSERT_GT(queue->water_surfaces.size(), 0u);
    // Puts the shared scene's clock back for the tests that follow.
    scene->clock.total_ticks = 0;
}

} // namespace
