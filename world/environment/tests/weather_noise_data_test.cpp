// Our own noise images: the generator makes the committed files again byte for byte, and the
// weather they give over a month of game time looks like weather.

#include "engine/core/data_file.h"
#include "world/environment/c_scene_weather.h"
#include "world/environment/c_world_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

std::vector<char> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built from the source folder given by the build, so the tests find the committed images whatever
// folder they are run from.
const std::filesystem::path rom_noise = std::filesystem::path(MV_SOURCE_DIR) / "rom/graphics/noise";

// A failed assertion leaves only this helper, so the caller checks the image width afterwards and
// stops there if nothing was loaded.
void load_rom_images(c_scene_weather& weather)
{
    vx_fair_mutex lock;
    std::string error;
    const std::string first = (rom_noise / "weather_1.txtr").string();
    const std::string second = (rom_noise / "weather_2.txtr").string();
    ASSERT_TRUE(weather_noise_images_load(lock, data_location_path, vx_string(first.c_str()),
                                          vx_string(second.c_str()), weather.image_1, weather.image_2, error))
        << error;
}

} // namespace

TEST(WeatherNoiseData, TheGeneratorMakesTheCommittedImagesAgain)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mv_noise_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string command = std::string(MV_NOISE_GENERATOR) + " " + folder.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"weather_1.txtr", "weather_2.txtr"})
    {
        const std::vector<char> made = file_bytes(folder / name);
        // A file that cannot be opened reads as no bytes, and two of those would compare equal.
        // This check rules that out.
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == file_bytes(rom_noise / name)) << name;
    }
    std::filesystem::remove_all(folder);
}

// 400 positions within 100 km, one sample per game hour for 30 game days.
TEST(WeatherNoiseData, AMonthOfWeatherOverOurImagesLooksLikeWeather)
{
    c_scene_weather weather;
    load_rom_images(weather);
    ASSERT_EQ(weather.image_1.width, 256u);

    c_world_clock clock;
    // A fixed seed here and for the positions makes each run see the same weather, so the shares
    // below cannot vary by chance.
    clock.world_seed = 12345;
    std::uint32_t samples = 0;
    std::uint32_t raining = 0;
    std::uint32_t foggy = 0;
    float weakest = 1.0f;
    float strongest = 0.0f;
    std::uint32_t position_seed = 7;
    std::vector<std::pair<float, float>> positions;
    for (int i = 0; i < 400; ++i)
    {
        const auto next = [&]
        {
            // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The
            // first call turns 7 into 4029102, whose upper bits give 61, and 61 / 32767 of 200 km
            // less 100 km is about -99,628 m.
            position_seed = position_seed * 214013u + 2531011u;
            return static_cast<float>((position_seed >> 16) & 0x7fff) / 32767.0f * 200000.0f - 100000.0f;
        };
        // x is drawn in a statement of its own because the order in which call arguments are
        // evaluated is not fixed; two draws in one call could swap x and z.
        const float x = next();
        positions.emplace_back(x, next());
    }
    for (int hour = 0; hour < 30 * 24; ++hour)
    {
        clock.total_ticks = hour * clock.ticks_per_hour;
        // The tick of the day starts again every 24 hours while total_ticks runs on: at hour 25
        // they stand at 1 and 25 hours.
        clock.tick = (hour % 24) * clock.ticks_per_hour;
        weather.tick({&clock});
        for (const auto& [x, z] : positions)
        {
            weather_sample s;
            weather.sample(s, {x, 0.0, z}, false);
            ++samples;
            raining += s.rain > 0.0f ? 1 : 0;
            foggy += s.fog >= 0.5f ? 1 : 0;
            weakest = std::min(weakest, s.wind_strength);
            strongest = std::max(strongest, s.wind_strength);
        }
    }
    const double rain_share = static_cast<double>(raining) / samples;
    const double fog_share = static_cast<double>(foggy) / samples;
    // 720 hours at 400 positions make 288,000 samples, so between 43,200 and 129,600 of them must
    // have rain.
    EXPECT_GE(rain_share, 0.15);
    EXPECT_LE(rain_share, 0.45);
    EXPECT_LT(fog_share, 0.15);
    // The wind limits concern the extremes: one calm and one strong sample in the whole month are
    // enough.
    EXPECT_LE(weakest, 0.1f);
    EXPECT_GE(strongest, 0.8f);
}
