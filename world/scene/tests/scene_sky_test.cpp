/*
 * Drives c_scene_sky step by step with hand-made weather, clouds, vehicles and peers and compares
 * the results with known numbers. The colour tests build the key table from sunrise and sunset and
 * then read colours interpolated from it, changed by rain, fog and depth. The lightning tests
 * share a fixture that calls update_lightning over and over; only a call that finds the countdown
 * at 0 decides on a strike and draws the next wait. The random state starts at 0 in each test,
 * which is why exact sequences can be expected.
 */
#include "net/messages/server_to_client_events.h"
#include "settings/c_game_settings.h"
#include "world/environment/c_clouds.h"
#include "world/environment/c_scene_weather.h"
#include "world/scene/c_scene_sky.h"
#include "world/scene/c_vehicle_local_container.h"
#include "world/scene/tests/fake_scene_session.h"
#include "world/scene/tests/vehicle_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Uniform noise images with warmth 1 and no natural rain, fog or wind: 30 degrees at z = 0.
void make_warm(c_scene_weather& weather)
{
    // Two images of 2 by 2 pixels with 4 bytes each need 16 bytes apiece. Only the first image
    // gets 255, in the first and fourth byte of each pixel; the rest stays 0.
    vx_texture_image images[2];
    for (vx_texture_image& image : images)
    {
        image.format = texture_format_rgba8;
        image.width = image.height = 2;
        vx_byte_block& frame = image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(16u));
        for (std::uint32_t i = 0; i < 16; ++i)
            frame->data()[i] = (i % 4 == 0 || i % 4 == 3) && &image == &images[0] ? 255 : 0;
    }
    ASSERT_EQ(weather_noise_images_accept(images[0], images[1], weather.image_1, weather.image_2), "");
}

// Rain through the weather override, the settings restored afterwards.
class weather_rain_override
{
public:
    // The copy is taken in the initialiser, before the body changes the shared settings, so the
    // destructor puts back the state from before the test.
    weather_rain_override() : saved(game_settings_get()) { game_settings_get().override_weather = true; }
    ~weather_rain_override() { game_settings_get() = saved; }
    weather_rain_override(const weather_rain_override&) = delete;
    weather_rain_override& operator=(const weather_rain_override&) = delete;

private:
    c_game_settings saved;
};

TEST(SceneSky, ColourKeysFollowSunriseAndSunset)
{
    // Nine keys follow from two times: 0, sunrise, sunrise + 0.0625, sunrise + 0.125, noon at 0.5,
    // sunset - 0.125, sunset - 0.0625, sunset and 1. With a sunset of 0.791 the evening keys are
    // 0.666, 0.7285 and 0.791. Noon stays at 0.5 even when the others are moved.
    struct key_case
    {
        float sunrise;
        float sunset;
        std::vector<float> keys;
    };
    const key_case cases[] = {
        {0.25f, 0.791f, {0.0f, 0.25f, 0.3125f, 0.375f, 0.5f, 0.666f, 0.7285f, 0.791f, 1.0f}},
        // Too close together: the sunset moves out to a quarter day after the sunrise.
        {0.375f, 0.5f, {0.0f, 0.375f, 0.4375f, 0.5f, 0.5f, 0.5f, 0.5625f, 0.625f, 1.0f}},
        // Swapped settings give the same table.
        {0.791f, 0.25f, {0.0f, 0.25f, 0.3125f, 0.375f, 0.5f, 0.666f, 0.7285f, 0.791f, 1.0f}},
        // Past the end of the day: both move back inside it.
        {0.95f, 0.98f, {0.0f, 0.75f, 0.8125f, 0.875f, 0.5f, 0.875f, 0.9375f, 1.0f, 1.0f}},
    };
    c_scene_sky sky;
    for (const key_case& c : cases)
    {
        // The sky is reused, so each rebuild has to replace the former table rather than add to
        // it.
        sky.rebuild_colour_keys(c.sunrise, c.sunset);
        ASSERT_EQ(sky.colour_keys().size(), c.keys.size());
        for (std::uint32_t i = 0; i < c.keys.size(); ++i)
            EXPECT_NEAR(sky.colour_keys().at(i).t, c.keys[i], 1e-6f) << c.sunrise << " key " << i + 1;
    }
    // Colours are kept in linear light: the night sky's first colour is 0.02^2.2 red.
    EXPECT_NEAR(sky.colour_keys().at(0).colours[0].x, std::pow(0.02f, 2.2f), 1e-9f);
}

TEST(SceneSky, ColoursInterpolateBetweenKeysAndDesaturateInRain)
{
    c_scene_sky sky;
    sky.rebuild_colour_keys(0.25f, 0.791f);
    c_scene_weather weather;
    make_warm(weather);
    const weather_rain_override rain_override;
    const c_game_settings settings = c_game_settings::construct_defaults();

    // Noon of a clear day: key 5, unchanged (saturation 1, brightness 1).
    sky.update_colours(0.5f, {}, weather, settings, 0.0f);
    // Index 4 is key 5, as the messages and comments count keys from 1.
    const vx_vec3 day_sky = sky.colour_keys().at(4).colours[0];
    EXPECT_NEAR(sky.colours()[0].x, day_sky.x, 1e-6f);
    EXPECT_NEAR(sky.colours()[0].z, day_sky.z, 1e-6f);
    EXPECT_FLOAT_EQ(sky.sun_height_factor, 1.0f);

    // Halfway between dawn (0.3125) and day (0.375).
    sky.update_colours(0.34375f, {}, weather, settings, 0.0f);
    // 0.34375 is the middle of 0.3125 and 0.375, hence the factor 0.5 between indexes 2 and 3.
    const vx_vec3 mid = sky.colour_keys().at(2).colours[1].lerp(sky.colour_keys().at(3).colours[1], 0.5f);
    EXPECT_NEAR(sky.colours()[1].y, mid.y, 1e-5f);

    // Full rain: grey (saturation 0) and darker (brightness 0.2).
    weather.rain_current = 1.0f;
    sky.update_colours(0.5f, {}, weather, settings, 0.0f);
    // With saturation 0 the three channels become their plain average, which brightness 0.2 then
    // scales; red and blue must therefore come out equal.
    const float grey = (day_sky.x + day_sky.y + day_sky.z) / 3.0f * 0.2f;
    EXPECT_NEAR(sky.colours()[0].x, grey, 1e-6f);
    EXPECT_NEAR(sky.colours()[0].z, grey, 1e-6f);
    // A view distance sets a floor on the fog.
    sky.update_colours(0.5f, {}, weather, settings, 1000.0f);
    EXPECT_FLOAT_EQ(sky.fog_density, 0.0048f);
}

TEST(SceneSky, SnowFractionFromTemperatureAndHoliday)
{
    struct snow_case
    {
        float temperature;
        bool holiday;
        float snow;
    };
    // Below 0 the snow fraction grows by 0.2 per degree up to 1: -3 gives 0.6, while -12 would
    // give 2.4 and is held at 1. The holiday makes it 1 even at 25 degrees.
    const snow_case cases[] = {{-3.0f, false, 0.6f},
                               {4.0f, false, 0.0f},
                               {-12.0f, false, 1.0f},
                               {25.0f, true, 1.0f},
                               {0.0f, false, 0.0f}};
    for (const snow_case& c : cases)
    {
        weather_sample field;
        field.rain = 0.5f;
        sky_environment_sample sample;
        weather_sample_environment(sample, field, c.temperature, c.holiday);
        EXPECT_FLOAT_EQ(sample.snow_fraction, c.snow) << c.temperature << " holiday " << c.holiday;
        // What does not fall as snow stays liquid: at -3 degrees that is 0.4 of the rain 0.5, or
        // 0.2.
        EXPECT_FLOAT_EQ(sample.liquid_rain, (1.0f - c.snow) * 0.5f);
    }
}

TEST(SceneSky, UnderwaterBlendGrowsWithDepth)
{
    struct depth_case
    {
        float depth;
        float blend;
    };
    // Nothing blends down to a depth of 10; from there it is (depth - 10) to the power 1.3,
    // divided by 500 and held at 1. Depth 20 gives about 19.95 / 500 = 0.04, and 515 is already
    // past the limit.
    const depth_case cases[] = {{0.0f, 0.0f},
                                {10.0f, 0.0f},
                                {20.0f, std::pow(10.0f, 1.3f) / 500.0f},
                                {515.0f, 1.0f},
                                {5000.0f, 1.0f}};
    for (const depth_case& c : cases)
    {
        // A new sky for each depth, so that before is a colour without any underwater share.
        c_scene_sky sky;
        sky.update_colours(0.5f, {}, c_scene_weather{}, c_game_settings::construct_defaults(), 0.0f);
        const vx_vec3 before = sky.colours()[2];
        const float green = sky.set_underwater(true, c.depth);
        EXPECT_NEAR(sky.underwater_blend, c.blend, 1e-6f) << c.depth;
        EXPECT_NEAR(green, before.y + (sky.water_colour.y - before.y) * c.blend, 1e-6f) << c.depth;
    }
}

// A world for the lightning step: heavy rain, three far clouds after a near one, one high and
// one low vehicle, peers 0 and 3.
class SkyLightningTest : public testing::Test
{
protected:
    SkyLightningTest()
    {
        // Above the 0.8 that lightning needs, so the step runs without further setup.
        field.rain = 0.85f;
        for (const vx_vec3d& position :
             {vx_vec3d{100, 400, 0}, vx_vec3d{1000, 500, 0}, vx_vec3d{0, 500, 1000}, vx_vec3d{-1000, 500, 0}})
        {
            cloud_record cloud;
            cloud.position = position;
            cloud.transform.set_translation(position);
            clouds.clouds.push_back(cloud);
        }
        add_vehicle({-900, 200, 0});
        add_vehicle({0, 50, 0});
        session.add(0, "host");
        session.add(3, "guest");
    }

    void add_vehicle(const vx_vec3d& position)
    {
        add_ready_vehicle(vehicles, vehicles.entries.size() + 1, position);
    }

    sky_update_context context()
    {
        // Starts out with authority and no fading flash; a test changes its own copy to close one
        // of the gates.
        return {weather, clouds, vehicles, settings, &session, true, false, 0.0f};
    }

    // Runs the lightning step until it has decided `count` times.
    void decide(int count)
    {
        for (int decisions = 0; decisions < count;)
        {
            // Has to be read before the call, because a deciding step sets a new countdown at
            // once. The other calls only count down, thousands of them for a wait like 7018.
            const bool deciding = sky.lightning_countdown == 0;
            sky.update_lightning({}, sample(), context());
            if (deciding)
            {
                ++decisions;
                countdowns.push_back(sky.lightning_countdown);
            }
        }
    }

    sky_environment_sample sample()
    {
        sky_environment_sample s;
        weather_sample_environment(s, field, air_temperature, false);
        return s;
    }

    c_scene_sky sky;
    c_scene_weather weather;
    // What the lightning step is handed of the weather.
    weather_sample field;
    float air_temperature = 15.0f;
    c_clouds clouds;
    c_vehicle_local_container vehicles{false};
    c_game_settings settings = c_game_settings::construct_defaults();
    fake_session session;
    std::vector<std::int32_t> countdowns;
};

TEST_F(SkyLightningTest, FirstDecisionsFromStateZeroAreFixed)
{
    decide(8);
    // These values follow from the order of the random draws, so one draw more or less in the step
    // changes the ones after it.
    EXPECT_EQ(countdowns, (std::vector<std::int32_t>{7018, 2297, 7024, 5048, 6667, 4141, 6944, 5627}));

    // Strike points by candidate (the near cloud is never one); the seventh decision went for
    // the high vehicle: an EMP at it, then the strike from the cloud nearest to it.
    const vx_vec3d a{1000, 500, 0};
    const vx_vec3d b{0, 500, 1000};
    const vx_vec3d c{-1000, 500, 0};
    // The seventh entry is c, the cloud nearest to the high vehicle at x = -900.
    const std::vector<vx_vec3d> strikes{c, b, b, a, c, a, c, b};
    for (const fake_peer& peer : session.peers)
    {
        // Eight strikes (117) and one EMP (113): inserting at index 6 puts the EMP between the
        // sixth and the seventh strike, and both peers must receive that order.
        std::vector<std::uint32_t> expected(7, 117);
        expected.insert(expected.begin() + 6, 113);
        expected.push_back(117);
        ASSERT_EQ(peer.types(), expected) << "peer " << peer.id;
        std::uint32_t strike = 0;
        for (const vx_owned_ptr<c_server_to_client_event>& event : peer.events)
        {
            if (event->type_id == 117)
            {
                const auto& lightning = static_cast<const c_server_to_client_event_strike_lightning&>(*event);
                EXPECT_EQ(lightning.position, strikes[strike]) << "strike " << strike;
                ++strike;
            }
            else
            {
                const auto& emp = static_cast<const c_server_to_client_event_spawn_emp&>(*event);
                EXPECT_EQ(emp.position, (vx_vec3d{-900, 200, 0}));
                EXPECT_EQ(emp.value_a, 800u);
                EXPECT_EQ(emp.value_b, 100.0f);
                EXPECT_EQ(emp.value_c, 300.0f);
            }
        }
    }
}

TEST_F(SkyLightningTest, NoFarCloudMakesNoStrikeButANewCountdown)
{
    clouds.clouds.destroy();
    decide(1);
    EXPECT_EQ(countdowns, std::vector<std::int32_t>{1818});
    // Only the countdown value was drawn.
    EXPECT_EQ(sky.random_state, 2531011u);
    EXPECT_TRUE(session.peers[0].events.empty());
}

TEST_F(SkyLightningTest, NothingHappensOutsideAStrongStorm)
{
    struct gate_case
    {
        const char* name;
        float rain;
        float temperature;
        bool authority;
        bool lightning_on;
        bool fading;
    };
    // Each row closes one gate and leaves the others open. Rain of exactly 0.8 is still too
    // little, and at -5 degrees all of it falls as snow.
    const gate_case cases[] = {{"light_rain", 0.8f, 15.0f, true, true, false},
                               {"snow", 0.9f, -5.0f, true, true, false},
                               {"client", 0.9f, 15.0f, false, true, false},
                               {"switched_off", 0.9f, 15.0f, true, false, false},
                               {"flash_still_fading", 0.9f, 15.0f, true, true, true}};
    for (const gate_case& c : cases)
    {
        field.rain = c.rain;
        air_temperature = c.temperature;
        settings.difficulty.lightning = c.lightning_on;
        sky_update_context gated = context();
        gated.authority = c.authority;
        gated.flash_fading = c.fading;
        // With 5 left an open gate would count down, so an unchanged 5 shows that the step ends
        // before even that.
        sky.lightning_countdown = 5;
        sky.update_lightning({}, sample(), gated);
        EXPECT_EQ(sky.lightning_countdown, 5) << c.name;
        EXPECT_EQ(sky.random_state, 0u) << c.name;
    }
}

TEST_F(SkyLightningTest, CountdownRangeShrinksWithRain)
{
    // Without clouds a decision draws only the countdown, and no strikes pile up at the peers over
    // the thousands of calls.
    clouds.clouds.destroy();
    struct range_case
    {
        float rain;
        std::int32_t low;
        std::int32_t high;
    };
    // Just above 0.8 the wait is 3600 to 14400 ticks (the division by a hair over 1 can round
    // the lowest down by one); at 1.0 a fifth of that.
    const range_case cases[] = {{std::nextafter(0.8f, 1.0f), 3599, 14400}, {1.0f, 720, 2880}};
    for (const range_case& c : cases)
    {
        field.rain = c.rain;
        std::int32_t lowest = c.high;
        std::int32_t highest = c.low;
        for (int i = 0; i < 3000; ++i)
        {
            // Forces a decision on every call instead of waiting the countdown out.
            sky.lightning_countdown = 0;
            sky.update_lightning({}, sample(), context());
            lowest = std::min(lowest, sky.lightning_countdown);
            highest = std::max(highest, sky.lightning_countdown);
        }
        EXPECT_GE(lowest, c.low) << c.rain;
        EXPECT_LE(highest, c.high) << c.rain;
        // The draws spread over most of the range.
        EXPECT_LT(lowest, c.low + (c.high - c.low) / 20) << c.rain;
        // At rain 1.0 a twentieth of the range is 108 ticks: the lowest draw must be under 828 and
        // the highest above 2772.
        EXPECT_GT(highest, c.high - (c.high - c.low) / 20) << c.rain;
    }
}

TEST(SceneSky, SunAndMoonStandOppositeAndTheStepCounterStopsAtItsLimit)
{
    c_scene_sky sky;
    // 7 + 7 would be 14; the counter has to stay at the limit of 10.
    sky.step_limit = 10;
    sky.update_sun_and_moon(0.5f, 7);
    sky.update_sun_and_moon(0.5f, 7);
    EXPECT_EQ(sky.step_counter, 10);

    // The dot product over the squared distance is the cosine of the angle between the two: 0.07
    // short of a half turn gives about -0.9976, below the allowed -0.99.
    const vx_vec3d sun = sky.sun_transform.translation();
    const vx_vec3d moon = sky.moon_transform.translation();
    EXPECT_NEAR(sun.length(), 18000.0, 0.05);
    EXPECT_NEAR(moon.length(), 18000.0, 0.05);
    // Rx(0.07) against Rx(pi): almost opposite.
    EXPECT_LT(sun.dot(moon) / (18000.0 * 18000.0), -0.99);
}

} // namespace
