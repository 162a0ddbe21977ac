// Ten minutes of forced rain on the real server at the real pace: weather override and lightning
// on, an admin's request 40 with rain 1, fog 0 and wind 0.5, an admin and a plain player in the
// world under it. Every process steps the clouds, precipitation, flare smoke, tree lists and birds
// each tick; over 36,000 of the server's ticks (ten minutes of game time) the console shows no
// error line, and a save at the end keeps the forced rain and wind. "+test_no_season": in the
// winter holiday the rain would fall as snow.

#include "server/requests/tests/sky_end_to_end_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <string>

namespace
{

using namespace std::chrono_literals;

constexpr std::uint32_t rain_soak_ticks = 10 * 60 * 60;
// A loaded machine stretches the wall's time; the soak waits for the server's ticks.
constexpr std::chrono::minutes rain_soak_wall_limit{25};

// The console's lines that speak of an error, in any case.
std::string rain_soak_error_lines(const std::string& console)
{
    std::string found;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);)
    {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("error") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

class ServerRainSoak : public server_test::sky_end_to_end_server
{
protected:
    ServerRainSoak() : sky_end_to_end_server(20000ms) { m_extra_arguments.emplace_back("+test_no_season"); }

    // Game time: the release build when one is named.
    [[nodiscard]] const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    void SetUp() override
    {
        open_sky_folder("mv_server_rain_soak_");
        set_config_switch("override_weather", true);
        set_config_switch("lightning", true);
    }
};

TEST_F(ServerRainSoak, TenMinutesOfForcedRainShowNoErrorLine)
{
    c_server_test_client admin(m_admin_key);
    c_server_test_client plain;
    start();
    m_admin = &admin;
    m_plain = &plain;
    join(admin, "Keeper");
    join(plain, "Diver");
    ASSERT_TRUE(pump_all([&] { return admin.own_character() != 0 && plain.own_character() != 0; }));

    using weather_event = c_server_to_client_event_set_weather_parameters;
    const std::size_t told = server_test::received<weather_event>(plain).size();
    send<c_client_to_server_request_set_weather_parameters>(admin,
                                                            [](auto& r)
                                                            {
                                                                r.value_a = 1.0f;
                                                                r.value_b = 0.0f;
                                                                r.value_c = 0.5f;
                                                            });
    ASSERT_TRUE(both_received<weather_event>(told + 1));
    EXPECT_EQ(server_test::received<weather_event>(plain).back()->value_a, 1.0f);
    EXPECT_EQ(server_test::received<weather_event>(plain).back()->value_c, 0.5f);
    const std::uint32_t from = heard_tick(admin);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        pump_all_for([&] { return heard_tick(admin) >= from + rain_soak_ticks; }, rain_soak_wall_limit))
        << "the server's ticks stopped at " << heard_tick(admin) << " (from " << from << ")";
    const auto wall =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("wall_seconds", static_cast<int>(wall.count()));
    RecordProperty(
        "lightning_strikes",
        static_cast<int>(server_test::received<c_server_to_client_event_strike_lightning>(admin).size()));

    const std::string scene = saved_scene();
    EXPECT_EQ(server_test::attribute_after(scene, 0, "weather", "override_rain_factor"), 1.0);
    EXPECT_EQ(server_test::attribute_after(scene, 0, "weather", "override_wind_factor"), 0.5);
    EXPECT_EQ(rain_soak_error_lines(m_server->output()), "") << m_server->output();
}

} // namespace
