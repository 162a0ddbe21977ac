// The night sky: a real server on loopback with the default world and the weather override on, its
// clock set to midnight and its weather cleared (no rain, no fog, no wind) by an admin made of the
// project's test client: without the override the world's own fog would dim the stars. The
// client joins for 120 frames and keeps its last frame (night.png): the top half outside the status
// line is dark and holds at least 100 stars, single bright points well above their four neighbours.
// The admin then sets the clock to noon and the client joins again (noon.png): the stars have faded,
// fewer than 10 points remain. The client exits 0 both times; the server's console shows the joins
// and no error line.

#include "client/tests/client_end_to_end_support.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests_1_52.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

constexpr int night_sky_rows = 360;

struct night_sky_figures
{
    std::array<double, 3> mean{};
    int stars = 0;
};

// A star: its brightest channel above 120 while each of its four neighbours is at least 40 darker
// in that channel.
bool night_sky_is_star(const client_picture& picture, int x, int y)
{
    const rgb c = picture.at(x, y);
    std::size_t channel = 0;
    for (std::size_t i = 1; i < 3; ++i)
        channel = c[i] > c[channel] ? i : channel;
    if (c[channel] <= 120)
        return false;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        if (int(c[channel]) - int(picture.at(x + dx, y + dy)[channel]) < 40)
            return false;
    return true;
}

// The channel means and the star count of the top half outside the box (stars away from the
// picture's edges, where they have four neighbours).
night_sky_figures night_sky_figures_of(const client_picture& picture, const text_box& box)
{
    night_sky_figures out;
    double count = 0.0;
    for (int y = 0; y < night_sky_rows; ++y)
        for (int x = 0; x < int(picture.width); ++x)
        {
            if (box.contains(x, y))
                continue;
            const rgb c = picture.at(x, y);
            for (std::size_t i = 0; i < 3; ++i)
                out.mean[i] += c[i];
            count += 1.0;
            const bool inside = x > 0 && y > 0 && x + 1 < int(picture.width);
            out.stars += inside && night_sky_is_star(picture, x, y) ? 1 : 0;
        }
    for (double& m : out.mean)
        m /= count;
    return out;
}

class ClientNightSkyEndToEnd : public client_fixture
{
protected:
    // An admin (the key file's player, listed in the server's admins) sets the clock and clears
    // the weather, waits for the server to take it, then leaves.
    void set_clock_and_clear_weather(std::uint16_t port, std::uint32_t hour)
    {
        auto admin = std::make_unique<c_server_test_client>(admin_key());
        admin->join_when_admitted(true);
        ASSERT_TRUE(admin->connect(port, "Admin", ""));
        ASSERT_TRUE(admin->pump_until([&] { return admin->own_character() != 0; }, 60s));
        admin->queue_requests(
            [hour](c_client_to_server_request_queue& requests)
            {
                auto clock = vx_make_owned<c_client_to_server_request_set_time_of_day>();
                clock->hour = hour;
                clock->minute = 0;
                requests.push(std::move(clock));
                requests.push(vx_make_owned<c_client_to_server_request_set_weather_parameters>());
            });
        const auto settled = std::chrono::steady_clock::now() + 2s;
        (void)admin->pump_until([&] { return std::chrono::steady_clock::now() >= settled; }, 5s);
    }

    void run_and_load(const std::string& address, const std::string& path, const std::string& log,
                      client_picture& out)
    {
        std::filesystem::remove(path);
        {
            auto client = run_client({"--join", address, "--frames", "120", "--screenshot", path}, log);
            const std::optional<int> exit = client->wait(300s);
            ASSERT_TRUE(exit.has_value()) << client->output();
            EXPECT_EQ(*exit, 0) << client->output();
        }
        load_client_picture(path, out);
    }

    [[nodiscard]] std::string admin_key() const { return m_root + "/admin.key"; }
};

} // namespace

TEST_F(ClientNightSkyEndToEnd, MidnightShowsStarsThatNoonHides)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    const std::uint64_t admin_id = c_server_test_client(admin_key()).player_id();
    std::unique_ptr<client_test_process> server = start_server(
        port, "settings_menu=\"true\" settings_menu_lock=\"false\" override_weather=\"true\"",
        "<admins><id value=\"" + std::to_string(static_cast<std::int64_t>(admin_id)) + "\"/></admins>");
    ASSERT_FALSE(HasFailure());

    const std::string address = "127.0.0.1:" + std::to_string(port);
    const text_box status = box_of(text_mask("In world " + address));
    const std::string night_path = std::string(MV_CLIENT_OUTPUT) + "/night.png";
    const std::string noon_path = std::string(MV_CLIENT_OUTPUT) + "/noon.png";

    set_clock_and_clear_weather(port, 0);
    ASSERT_FALSE(HasFatalFailure()) << server->output();
    client_picture night;
    run_and_load(address, night_path, "client_night.log", night);
    ASSERT_FALSE(HasFatalFailure());
    const night_sky_figures dark = night_sky_figures_of(night, status);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LT(dark.mean[i], 40.0) << "channel " << i << " of " << night_path;
    EXPECT_GE(dark.stars, 100) << night_path;

    set_clock_and_clear_weather(port, 12);
    ASSERT_FALSE(HasFatalFailure()) << server->output();
    client_picture noon;
    run_and_load(address, noon_path, "client_noon.log", noon);
    ASSERT_FALSE(HasFatalFailure());
    const night_sky_figures day = night_sky_figures_of(noon, status);
    EXPECT_LT(day.stars, 10) << noon_path;
    std::printf("night_sky: midnight mean (%.1f, %.1f, %.1f) with %d stars; noon mean (%.1f, %.1f, %.1f) "
                "with %d stars\n",
                dark.mean[0], dark.mean[1], dark.mean[2], dark.stars, day.mean[0], day.mean[1], day.mean[2],
                day.stars);

    const auto leaves_by = std::chrono::steady_clock::now() + 20s;
    while (count_of(server->output(), "left (peer ") < 4 && std::chrono::steady_clock::now() < leaves_by)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(server->stop(30s).has_value());
    const std::string console = server_console();
    EXPECT_EQ(count_of(console, "joined as peer "), 4u) << console;
    EXPECT_EQ(error_lines(console), "") << console;
}
