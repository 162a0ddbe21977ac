// The weather reaches the sea: the world tick's weather step gives the ocean its wind targets,
// taken from the weather's override values only while the "override_weather" switch is on, and
// the ocean's own tick brings its wind to them (a calm override calms the sea on every process).
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct weather_sea_case
{
    const char* name;
    bool override_on;
    // The override's wind value.
    float wind;
    // The ocean's wind speed after ten seconds.
    float speed;
};

// The game settings as they were, put back however the test ends.
class weather_sea_settings_guard
{
public:
    weather_sea_settings_guard() : saved(game_settings_get()) {}
    ~weather_sea_settings_guard() { game_settings_get() = saved; }
    weather_sea_settings_guard(const weather_sea_settings_guard&) = delete;
    weather_sea_settings_guard& operator=(const weather_sea_settings_guard&) = delete;

private:
    c_game_settings saved;
};

TEST(SceneWeatherSea, TheOceansWindFollowsTheWeatherOverrideOnlyWhileItIsOn)
{
    // The weather eases 1 % a tick toward the override; the ocean's wind moves 0.1 m/s a tick
    // from its start (5 m/s). Without noise images the natural weather has no wind at all.
    const weather_sea_case cases[] = {
        {"calm override", true, 0.0f, 0.01f},
        {"windy override, capped at 4.2 m/s", true, 1.0f, 4.2f},
        {"the override's wind while the switch is off", false, 1.0f, 0.01f},
    };
    const weather_sea_settings_guard guard;
    for (const weather_sea_case& test : cases)
    {
        game_settings_get().override_weather = test.override_on;
        c_scene scene{c_scene::without_workers};
        ASSERT_TRUE(scene.weather.set_override(nullptr, 0.0f, 0.0f, test.wind)) << test.name;
        c_scene_tick_arguments arguments;
        for (std::uint32_t tick = 1; tick <= 600; ++tick)
        {
            arguments.network_tick = tick;
            c_scene_tick_state state{arguments, {}, 1, true, true};
            scene.run_tick_step(14, state);
            scene.ocean.tick(tick);
        }
        const float target = std::hypot(scene.ocean.target_wind_x, scene.ocean.target_wind_z);
        const float wind = std::hypot(scene.ocean.wind_x, scene.ocean.wind_z);
        EXPECT_NEAR(target, test.speed, 0.005f) << test.name;
        EXPECT_NEAR(wind, test.speed, 0.02f) << test.name;
    }
}

} // namespace
