// The weather: images checked before use, the noise formulas, the clock's factors, the
// overrides, shelter zones, temperatures and the save.

#include "engine/serialise/vx_archive.h"
#include "settings/c_game_settings.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_world_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using texel_rgb = std::array<std::uint8_t, 3>;
using pixel_function = std::function<texel_rgb(std::uint32_t i, std::uint32_t j)>;

// One width serves both sides, so the test images are square. Defaults let a case name only what
// differs: {4} is a full 4 by 4 rgba8 image with one frame.
struct image_shape
{
    std::uint16_t width = 4;
    std::int32_t format = texture_format_rgba8;
    // Bytes of the second frame; 0: no second frame.
    std::uint32_t second_frame_bytes = 0;
};

// An image written with the texture file writer and read back by the reader.
vx_texture_image make_image(const image_shape& shape, const pixel_function& pixel)
{
    vx_texture_image image;
    image.format = shape.format;
    image.width = shape.width;
    image.height = shape.width;
    const std::uint32_t bytes = shape.width * shape.width * texture_format_pixel_size(shape.format);
    vx_byte_block& frame = image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(bytes));
    // Only rgba8 frames are painted. For another format the pixel function is not called and the
    // frame stays as allocated, which is enough for a pair that must be refused.
    if (shape.format == texture_format_rgba8)
    {
        for (std::uint32_t j = 0; j < shape.width; ++j)
        {
            for (std::uint32_t i = 0; i < shape.width; ++i)
            {
                const texel_rgb rgb = pixel(i, j);
                // Rows lie one after another with 4 bytes a texel: on a 4-wide image texel (2, 1)
                // starts at byte (1 * 4 + 2) * 4 = 24.
                std::uint8_t* p = frame->data() + (j * shape.width + i) * 4;
                p[0] = rgb[0];
                p[1] = rgb[1];
                p[2] = rgb[2];
                p[3] = 255;
            }
        }
    }
    if (shape.second_frame_bytes != 0)
        image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(shape.second_frame_bytes));
    std::vector<std::uint8_t> file;
    // Writer and reader both report success with a false result. Going through the file form gives
    // the tests an image as the reader builds it, not one assembled in memory.
    EXPECT_FALSE(texture_file_write(image, file));
    vx_texture_image read;
    EXPECT_FALSE(texture_file_parse(read, {file.data(), file.size()}));
    return read;
}

pixel_function uniform(texel_rgb rgb)
{
    // The colour is captured by value, because the returned function is called after the parameter
    // is gone.
    return [rgb](std::uint32_t, std::uint32_t) { return rgb; };
}

// The settings the weather reads, restored after each test.
class WeatherFixture : public ::testing::Test
{
protected:
    // The settings are one shared object that the tests write to through the returned reference.
    // Without the copy put back in TearDown, an override set in one test would change the next.
    void SetUp() override { saved = game_settings_get(); }
    void TearDown() override { game_settings_get() = saved; }

    // An empty string means the pair was accepted and the weather's own images are filled. The
    // ASSERT leaves only this helper, so after a refusal the calling test still runs on.
    void use_images(const pixel_function& first, const pixel_function& second, std::uint16_t width = 4)
    {
        vx_texture_image a = make_image({width}, first);
        vx_texture_image b = make_image({width}, second);
        ASSERT_EQ(weather_noise_images_accept(a, b, weather.image_1, weather.image_2), "");
    }
    // Samples at height 0. Tornadoes are left out unless asked for, so noise checks see the noise
    // alone.
    weather_sample at(double x, double z, bool tornadoes = false)
    {
        weather_sample s;
        weather.sample(s, {x, 0.0, z}, tornadoes);
        return s;
    }

    c_game_settings saved;
    c_scene_weather weather;
};

float unit(std::uint8_t byte)
{
    return static_cast<float>(byte) / 255.0f;
}

float saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

TEST_F(WeatherFixture, RefusedImagePairsLeaveTheWeatherCalmAndColdest)
{
    struct refused
    {
        const char* name;
        image_shape first;
        image_shape second;
    };
    // Each case breaks one condition. The short frame has 4 * 4 * 4 - 1 = 63 bytes, one less than
    // a 4 by 4 rgba8 frame needs.
    const refused cases[] = {
        {"unequal widths", {4}, {8}},
        {"a short second frame", {4}, {4, texture_format_rgba8, 4 * 4 * 4 - 1}},
        {"a float format", {4}, {4, texture_format_rgba32f}},
        {"width 1", {1}, {1}},
    };
    for (const refused& c : cases)
    {
        // Bright texels make the zeros below meaningful: 200 / 255 squared is about 0.615, which
        // as green would drive both rain and wind strength to 1 if a refused pair were used.
        vx_texture_image a = make_image(c.first, uniform({200, 200, 200}));
        vx_texture_image b = make_image(c.second, uniform({200, 200, 200}));
        EXPECT_NE(weather_noise_images_accept(a, b, weather.image_1, weather.image_2), "") << c.name;
        const weather_sample s = at(100.0, -200.0);
        EXPECT_EQ(s.warmth, 0.0f) << c.name;
        EXPECT_EQ(s.rain, 0.0f) << c.name;
        EXPECT_EQ(s.wind_strength, 0.0f) << c.name;
        // -15 is the air temperature that belongs to warmth 0, the lower end of the scale.
        EXPECT_FLOAT_EQ(weather.get_temperature({}, false), -15.0f) << c.name;
    }
    // A missing file is a line, not a crash.
    vx_fair_mutex lock;
    std::string error;
    EXPECT_FALSE(weather_noise_images_load(lock, 2, vx_string("/nonexistent/weather_1.txtr"),
                                           vx_string("/nonexistent/weather_2.txtr"), weather.image_1,
                                           weather.image_2, error));
    EXPECT_NE(error.find("weather_1.txtr"), std::string::npos);
}

TEST_F(WeatherFixture, NoiseFormulasOnUniformImages)
{
    struct colours
    {
        texel_rgb first;
        texel_rgb second;
    };
    // Black and white reach the clamps, the mixed colours the ranges between. In the third case
    // rain is (0.346 - 0.15) * 5 = 0.98, just under the clamp, and warmth is 0.154 + 0.35 = 0.504.
    const colours cases[] = {{{0, 0, 0}, {0, 0, 0}},
                             {{255, 255, 255}, {255, 255, 255}},
                             {{100, 150, 60}, {64, 90, 0}},
                             {{30, 110, 200}, {250, 20, 0}}};
    for (const colours& c : cases)
    {
        use_images(uniform(c.first), uniform(c.second));
        const weather_sample s = at(0.0, 0.0);
        const float r = unit(c.first[0]);
        const float g = unit(c.first[1]);
        const float b = unit(c.first[2]);
        // At z = 0, v = 0.5: warmth = R² - 8 + 8.35 with the clock's factors at 0.
        EXPECT_NEAR(s.warmth, saturate(r * r + 0.35f), 1e-5f);
        EXPECT_NEAR(s.rain, saturate((g * g - 0.15f) * 5.0f), 1e-5f);
        EXPECT_NEAR(s.fog, saturate(b * b * 3.0f), 1e-5f);
        EXPECT_NEAR(s.wind_direction, unit(c.second[0]) * 2.0f * std::numbers::pi_v<float>, 1e-5f);
        // Green squared times 4 reaches full strength at about half brightness: byte 127 gives
        // 0.992, byte 128 is already clamped to 1.
        const float strength = saturate(unit(c.second[1]) * unit(c.second[1]) * 4.0f);
        EXPECT_NEAR(s.wind_strength, strength, 1e-5f);
        // The wind blows along (-sin d, cos d) at 0.01 to 40 m/s.
        const float speed = std::sqrt(s.wind_x * s.wind_x + s.wind_z * s.wind_z);
        EXPECT_NEAR(speed, (strength * 0.3999f + 0.0001f) * 100.0f, 1e-3f);
        EXPECT_EQ(s.wind_y, 0.0f);
    }
}

// Fog reads blue² × 3 of one texel at (32 km i, 32 km j) on a 4-wide image with the phase 0.
TEST_F(WeatherFixture, TexelsWrapAtTheEdgesAndThePatternRepeatsEvery128Km)
{
    // Each of the 16 texels gets its own blue, since a full column of rows adds at most 27, less
    // than the column step of 40. The largest value, 167, fits a byte.
    const auto blue = [](std::uint32_t i, std::uint32_t j)
    { return static_cast<std::uint8_t>(20 + 40 * i + 9 * j); };
    use_images([&](std::uint32_t i, std::uint32_t j) { return texel_rgb{0, 0, blue(i, j)}; }, uniform({}));
    const auto fog_of = [](float b) { return saturate(b * b * 3.0f); };
    // Lands exactly on texel (2, 1), whose blue is 20 + 80 + 9 = 109, so the fog is about 0.548.
    EXPECT_NEAR(at(32000.0 * 2, 32000.0 * 1).fog, fog_of(unit(blue(2, 1))), 1e-6f);
    // Half-way between column 3 and column 0 of the next repetition.
    const float between = (unit(blue(3, 1)) + unit(blue(0, 1))) / 2.0f;
    // Blue is blended before it is squared: bytes 149 and 29 average to 89, which gives a fog of
    // about 0.365. Blending two finished fog values would give another result.
    EXPECT_NEAR(at(32000.0 * 3 + 16000.0, 32000.0).fog, fog_of(between), 1e-5f);
    // Negative positions wrap too.
    EXPECT_NEAR(at(-32000.0, -32000.0 * 2).fog, fog_of(unit(blue(3, 2))), 1e-6f);
    for (const double x : {-70000.0, 5000.0, 90000.0})
    {
        const float fog = at(x, 21000.0).fog;
        EXPECT_NEAR(at(x + 128000.0, 21000.0).fog, fog, 1e-5f) << x;
        EXPECT_NEAR(at(x, 21000.0 + 128000.0).fog, fog, 1e-5f) << x;
    }
    // Warmth keeps falling towards positive z.
    use_images(uniform({}), uniform({}));
    EXPECT_GT(at(0.0, -8000.0).warmth, at(0.0, 0.0).warmth);
    // These two points are one whole repetition apart and the images are uniform, so only the part
    // of warmth that depends on z can tell them apart.
    EXPECT_GT(at(0.0, 0.0).warmth, at(0.0, 128000.0).warmth);
    // A position that is not finite or beyond any index samples as calm.
    EXPECT_EQ(at(std::numeric_limits<double>::quiet_NaN(), 0.0).warmth, 0.0f);
    // 1e30 is finite, so a test for NaN and infinity alone would let it through to a texel index
    // it cannot fit.
    EXPECT_EQ(at(1e30, 0.0).warmth, 0.0f);
}

TEST_F(WeatherFixture, TheClockSetsPhaseSeasonAndDay)
{
    c_world_clock clock;
    // The seed's product and the sum wrap in 32 bits: 0xFFFFFFFF × 4746 + 4746 is 0.
    clock.world_seed = 0xFFFFFFFFu;
    clock.total_ticks = 4746;
    // Tick 0 is the start of the day, where the daily factor is 0; half of day_length below brings
    // it to its peak of 1.
    clock.tick = 0;
    weather.tick({&clock});
    EXPECT_EQ(weather.phase, 0.0f);
    EXPECT_NEAR(weather.daily_factor, 0.0f, 1e-6f);
    clock.total_ticks = 4747;
    clock.tick = clock.day_length / 2;
    weather.tick({&clock});
    // One tick past the wrap leaves a remainder of 1, so the phase is a single step of its cycle.
    EXPECT_FLOAT_EQ(weather.phase, 1.0f / 311040000.0f);
    EXPECT_NEAR(weather.daily_factor, 1.0f, 1e-6f);
    // The seasonal factor: 0.5 + 0.5 sin((f + month) × 0.5711987 - π/2).
    clock.month = 5;
    weather.tick({&clock});
    // The clock still stands at half a day, hence 5 + 0.5. 5.5 × 0.5711987 is about π, so the sine
    // is taken at π/2 and the factor is at its peak of 1.
    EXPECT_NEAR(weather.seasonal_factor,
                0.5f + 0.5f * std::sin(5.5f * 0.5711987f - std::numbers::pi_v<float> / 2), 1e-5f);
}

TEST_F(WeatherFixture, OverridesEaseWithoutOvershootAndReplaceTheTornadoMaxima)
{
    use_images(uniform({0, 0, 0}), uniform({0, 0, 0}));
    game_settings_get().override_weather = true;
    ASSERT_TRUE(weather.set_override(nullptr, 5.0f, -1.0f, 0.5f));
    // Targets are clamped to 0..1 on entry: 5 becomes 1 and -1 becomes 0.
    EXPECT_EQ(weather.fog_target, 1.0f);
    EXPECT_EQ(weather.rain_target, 0.0f);
    EXPECT_EQ(weather.wind_target, 0.5f);
    ASSERT_TRUE(weather.set_override(nullptr, 1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(weather.set_override(nullptr, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    // A refused call changes nothing: the rain target from the call before the NaN still stands.
    EXPECT_EQ(weather.rain_target, 1.0f);
    for (int tick = 0; tick < 100; ++tick)
        weather.tick({});
    // The value fits closing a hundredth of the remaining gap each tick: 1 - 0.99^100 = 0.634.
    EXPECT_NEAR(weather.rain_current, 0.634f, 0.002f);
    for (int tick = 0; tick < 3000; ++tick)
    {
        weather.tick({});
        ASSERT_LE(weather.rain_current, 1.0f);
    }

    // A tornado raises nothing above the overrides, but its wind still blows.
    ASSERT_TRUE(weather.set_override(nullptr, 0.0f, 0.0f, 0.0f));
    // Long enough for the old rain and fog to ease away, so the near-zero checks below are not
    // disturbed by what remains of them.
    for (int tick = 0; tick < 3000; ++tick)
        weather.tick({});
    ASSERT_TRUE(weather.spawn_tornado({0.0, 0.0, 0.0}));
    // Sets full strength directly; growing there would take about 2000 ticks.
    weather.tornadoes.at(0).active_factor = 1.0f;
    const weather_sample with = at(200.0, 0.0, true);
    const weather_sample without = at(200.0, 0.0, false);
    EXPECT_NEAR(with.rain, 0.0f, 1e-3f);
    EXPECT_NEAR(with.wind_strength, 0.0f, 1e-3f);
    // wind_strength is the weather level that the override holds down, while wind_x and wind_z are
    // the velocity that the tornado adds to. East of the column the swirl runs along z, so that
    // component shows it.
    EXPECT_GT(std::abs(with.wind_z - without.wind_z), 1.0f);

    // Without the override the tornado's maxima stand.
    game_settings_get().override_weather = false;
    // Black images give no rain of their own, so the 0.9 comes from the tornado.
    EXPECT_NEAR(at(300.0, 0.0, true).rain, 0.9f, 1e-4f);

    // The direction is wrapped; override_wind makes the sample use it.
    EXPECT_TRUE(weather.set_override_wind_direction(nullptr, -std::numbers::pi_v<float> / 2));
    // -π/2 plus a full turn is 1.5π; the stored direction is kept in 0..2π.
    EXPECT_NEAR(weather.wind_direction, 1.5f * std::numbers::pi_v<float>, 1e-5f);
    EXPECT_FALSE(weather.set_override_wind_direction(nullptr, std::numeric_limits<float>::infinity()));
    game_settings_get().override_wind = true;
    // The black second image alone would give direction 0, so this value can only be the override.
    EXPECT_NEAR(at(50000.0, 0.0).wind_direction, 1.5f * std::numbers::pi_v<float>, 1e-5f);
}

TEST_F(WeatherFixture, ShelterZonesTakeTheLargestFactor)
{
    vx_mat4d moved;
    moved.m[12] = -100.0; // world to zone: zone space is the world moved by -100 in x
    // The inner box comes first, then the outer. The factor is 1 inside the inner box and falls
    // linearly to 0 at the outer one.
    weather.add_shelter_zone(1, {-1, -1, -1}, {1, 1, 1}, {-3, -3, -3}, {3, 3, 3}, moved);
    weather.add_shelter_zone(2, {-1, -1, -1}, {1, 1, 1}, {-5, -2, -2}, {5, 2, 2}, {});
    struct point_case
    {
        const char* name;
        vx_vec3d position;
        float factor;
    };
    // Worked for {102, 2.5, 0}: zone space is (2, 2.5, 0), x gives (3 - 2) / 2 = 0.5 and y gives
    // (3 - 2.5) / 2 = 0.25, so 0.25 wins. At x = 3 the second zone gives (5 - 3) / 4 = 0.5.
    const point_case cases[] = {
        {"inside the moved zone's inner box", {100.5, 0, 0}, 1.0f},
        {"on the outer boundary", {103.0, 0, 0}, 0.0f},
        {"half-way out on x", {102.0, 0, 0}, 0.5f},
        {"the smallest axis counts", {102.0, 2.5, 0}, 0.25f},
        {"the larger of two zones", {3.0, 0, 0}, 0.5f},
        {"nowhere", {50.0, 0, 0}, 0.0f},
    };
    for (const point_case& c : cases)
        EXPECT_NEAR(weather.zone_factor_at(c.position), c.factor, 1e-6f) << c.name;
    weather.remove_shelter_zones(1);
    EXPECT_EQ(weather.zone_factor_at({100.5, 0, 0}), 0.0f);
}

TEST_F(WeatherFixture, AirAndWaterTemperatures)
{
    use_images(uniform({128, 0, 0}), uniform({0, 0, 0}));
    const float sea_level = weather.get_temperature({10.0, 0.0, 10.0}, false);
    EXPECT_NEAR(weather.get_temperature({10.0, 1000.0, 10.0}, false), sea_level - 6.5f, 1e-4f);
    // Height below sea level counts as 0, so depth does not warm the air.
    EXPECT_EQ(weather.get_temperature({10.0, -300.0, 10.0}, false), sea_level);
    // No rain: warm 8, cold 1, and deeper water drifts by 3 × (0.5 - warmth) per km.
    const float warmth = at(10.0, 10.0).warmth;
    EXPECT_NEAR(weather.get_water_temperature({10.0, 0.0, 10.0}), 1.0f + 7.0f * warmth, 1e-4f);
    // Warmth here is about 0.6, above the midpoint, so the water cools with depth: from about 5.2
    // at the surface to about 4.6 at 2 km.
    EXPECT_NEAR(weather.get_water_temperature({10.0, -2000.0, 10.0}),
                1.0f + 7.0f * warmth + 6.0f * (0.5f - warmth), 1e-4f);
    // Freezing: 0 above zero, 1 at -5 and below (the far north is coldest).
    EXPECT_EQ(weather.freezing_factor({10.0, 0.0, 10.0}), 0.0f);
    // So far along z warmth is clamped to 0 and the air is at -15, well below the -5 where the
    // factor reaches 1.
    EXPECT_EQ(weather.freezing_factor({0.0, 0.0, 200000.0}), 1.0f);
}

namespace
{

std::string write_weather(c_scene_weather& weather, e_archive_mode mode)
{
    vx_archive archive(mode, true);
    archive.serialise_child(archive.root(), "weather",
                            [&](vx_xml_node* node) { weather.serialise(archive, node); });
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    // Built from a range, not from a C string, so zero bytes in the binary form do not cut the
    // result short.
    return {out.begin(), out.end()};
}

void read_weather(c_scene_weather& weather, e_archive_mode mode, const std::string& bytes)
{
    vx_archive archive(mode, false);
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    // The same serialise method reads and writes; the archive's second constructor argument sets
    // the direction. The child name must match the one used in write_weather.
    archive.serialise_child(archive.root(), "weather",
                            [&](vx_xml_node* node) { weather.serialise(archive, node); });
}

} // namespace

TEST_F(WeatherFixture, TheSaveKeepsOverridesAndTornadoes)
{
    ASSERT_TRUE(weather.set_override(nullptr, 0.0f, 1.0f, 0.5f));
    ASSERT_TRUE(weather.spawn_tornado({10.0, 0.0, -20.0}));
    ASSERT_TRUE(weather.spawn_tornado({-500.0, 2500.0, 40.0}));
    weather.tornadoes.at(1).active_factor = 0.25f;
    const std::string xml = write_weather(weather, e_archive_mode::xml);
    EXPECT_NE(xml.find("override_rain_factor=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("override_wind_factor=\"0.5\""), std::string::npos) << xml;
    // Fog's target and the wind direction are 0 here, and zero values are left out of the save.
    EXPECT_EQ(xml.find("override_fog_factor"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("override_wind_dir"), std::string::npos) << xml;

    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        c_scene_weather loaded;
        read_weather(loaded, mode, write_weather(weather, mode));
        EXPECT_EQ(loaded.rain_target, 1.0f);
        EXPECT_EQ(loaded.wind_target, 0.5f);
        // Only the target comes back at load; the current rain starts at 0 and has to ease up
        // again.
        EXPECT_EQ(loaded.rain_current, 0.0f);
        ASSERT_EQ(loaded.tornadoes.size(), 2u);
        // The ground at 2500 puts the top 500 m above it; the first tornado, at sea level, would
        // have its top at 750.
        EXPECT_EQ(loaded.tornadoes.at(1).top_pos.y, 3000.0);
        EXPECT_EQ(loaded.tornadoes.at(1).base_pos.x, -500.0);
        EXPECT_EQ(loaded.tornadoes.at(1).active_factor, 0.25f);
        EXPECT_EQ(loaded.tornadoes.at(1).lifespan, 180.0f);
        EXPECT_TRUE(loaded.tornadoes.at(1).is_active);
    }
}

TEST_F(WeatherFixture, HostileAndOldSavesLoadSafely)
{
    std::string many =
        "<weather override_fog_factor=\"nan\" override_rain_factor=\"7\" override_wind_dir=\"-1\">"
        "<overrides><o radius=\"4\"/></overrides><tornados>";
    many +=
        "<tornado active_factor=\"3\" lifespan=\"nan\"><top_pos y=\"800\"/><base_pos y=\"800\"/></tornado>";
    many += "<tornado/>";
    many += "<tornado><top_pos x=\"nan\"/></tornado>";
    for (int i = 0; i < 20; ++i)
        many += "<tornado is_active=\"true\"><top_pos y=\"750\"/></tornado>";
    many += "</tornados></weather>";
    read_weather(weather, e_archive_mode::xml, many);
    EXPECT_EQ(weather.fog_target, 0.0f);
    EXPECT_EQ(weather.rain_target, 1.0f);
    EXPECT_NEAR(weather.wind_direction, 2.0f * std::numbers::pi_v<float> - 1.0f, 1e-5f);
    ASSERT_EQ(weather.tornadoes.size(), c_scene_weather::max_tornadoes);
    // Of 23 entries the one with a NaN position is dropped, and of the 22 left 16 fit: 1 + 6 = 7.
    EXPECT_EQ(weather.tornadoes_dropped_at_load, 7u);
    const c_tornado& first = weather.tornadoes.at(0);
    EXPECT_EQ(first.active_factor, 1.0f);
    // A NaN lifespan reads as 0, so this tornado, already at full strength, begins to fade on its
    // first tick.
    EXPECT_EQ(first.lifespan, 0.0f);
    // Top and base were both saved at 800. The base is moved to 1 m below the top so that the
    // column keeps a height.
    EXPECT_EQ(first.base_pos.y, 799.0);
    // Positions absent read zero: the base goes 1 m below the top.
    EXPECT_EQ(weather.tornadoes.at(1).top_pos.y, 0.0);
    EXPECT_EQ(weather.tornadoes.at(1).base_pos.y, -1.0);

    // An old save's "overrides" list is ignored; the targets read 0.
    c_scene_weather old;
    read_weather(old, e_archive_mode::xml, "<weather><overrides><o radius=\"4\"/></overrides></weather>");
    EXPECT_EQ(old.rain_target, 0.0f);
    EXPECT_TRUE(old.tornadoes.empty());
}
