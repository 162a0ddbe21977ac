// The sea and the sky: a real server on loopback with the default world, its clock set to noon and
// its weather cleared (no rain, no fog, no wind) by an admin made of the project's test client, who
// then leaves; the shore add-on puts each player in the open sea north of island12, facing away
// from it (the island's own spawn looks over its grass). The client joins twice, for 120 and for 180
// frames, and keeps its last frame (sea_and_sky.png, sea_and_sky_later.png): the top rows are sky,
// the bottom rows sea, and the sea has moved between the two. The server's console shows the joins and no
// error line.

#include "client/tests/client_end_to_end_support.h"
#include "client/tests/noon_without_weather.h"
#include "engine/platform/time.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests_1_52.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

constexpr int sea_band_rows = 72;
// 70 m beyond the island's slope, over water 8.5 m deep: a shallow shore shows its sand through the
// water.
constexpr const char* sea_standing_point = "{0, 1, 250}";

class ClientSeaAndSkyEndToEnd : public client_fixture
{
protected:
    void run_and_load(const std::string& address, const char* frames, const std::string& path,
                      const std::string& log, client_picture& out)
    {
        std::filesystem::remove(path);
        {
            auto client = run_client({"--join", address, "--frames", frames, "--screenshot", path}, log);
            const std::optional<int> exit = client->wait(150s);
            ASSERT_TRUE(exit.has_value()) << client->output();
            EXPECT_EQ(*exit, 0) << client->output();
        }
        load_client_picture(path, out);
    }
};

} // namespace

TEST_F(ClientSeaAndSkyEndToEnd, NoonWithoutWeatherShowsSkyAboveAMovingSea)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    auto admin = std::make_unique<c_server_test_client>();
    install_world_view_addon(sea_standing_point);
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<client_test_process> server =
        start_server(port, "settings_menu=\"true\" settings_menu_lock=\"false\"",
                     "<admins><id value=\"" + std::to_string(static_cast<std::int64_t>(admin->player_id())) +
                         "\"/></admins>" + world_view_playlist);
    ASSERT_FALSE(HasFailure());
    set_noon_without_weather(*admin, port, *server);
    ASSERT_FALSE(HasFailure());
    admin.reset();

    const std::string address = "127.0.0.1:" + std::to_string(port);
    const text_box status = box_of(text_mask("In world " + address));
    const std::string first_path = std::string(MV_CLIENT_OUTPUT) + "/sea_and_sky.png";
    const std::string later_path = std::string(MV_CLIENT_OUTPUT) + "/sea_and_sky_later.png";
    client_picture first;
    run_and_load(address, "120", first_path, "client_sea.log", first);
    ASSERT_FALSE(HasFailure());

    // The sky: in each of the top rows blue above red by 20; no stand-in colour, no clear grey.
    const rgb clear_grey{170, 170, 170};
    double least_blue_over_red = 255.0;
    for (int y = 0; y < sea_band_rows; ++y)
    {
        const std::array<double, 3> row = rows_mean(first, status, y, y);
        EXPECT_GE(row[2] - row[0], 20.0) << "row " << y << " of " << first_path;
        least_blue_over_red = std::min(least_blue_over_red, row[2] - row[0]);
    }
    int stand_in = 0;
    for (int y = 0; y < sea_band_rows; ++y)
        for (int x = 0; x < 1280; ++x)
            stand_in +=
                !status.contains(x, y) && (first.at(x, y) == game_view_colour || first.at(x, y) == clear_grey)
                    ? 1
                    : 0;
    EXPECT_EQ(stand_in, 0) << first_path;

    // The sea: apart from the sky by 15 in some channel, green and blue above red, not one colour.
    const std::array<double, 3> sky = rows_mean(first, status, 0, sea_band_rows - 1);
    const std::array<double, 3> sea = rows_mean(first, status, 720 - sea_band_rows, 719);
    double apart = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        apart = std::max(apart, std::abs(sea[i] - sky[i]));
    EXPECT_GE(apart, 15.0) << first_path;
    EXPECT_GT(sea[1], sea[0]) << first_path;
    EXPECT_GT(sea[2], sea[0]) << first_path;
    std::set<rgb> sea_colours;
    for (int y = 720 - sea_band_rows; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            sea_colours.insert(first.at(x, y));
    EXPECT_GT(sea_colours.size(), 1u) << first_path;

    // Sixty frames later the sea has moved.
    client_picture later;
    run_and_load(address, "180", later_path, "client_sea_later.log", later);
    ASSERT_FALSE(HasFailure());
    int moved = 0;
    for (int y = 720 - sea_band_rows; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            moved += first.at(x, y) != later.at(x, y) ? 1 : 0;
    EXPECT_GT(moved, 0) << first_path << " " << later_path;
    std::printf(
        "sea_and_sky: sky rows blue over red by %.1f at least; sky (%.1f, %.1f, %.1f), sea (%.1f, %.1f, "
        "%.1f), apart by %.1f; %zu sea colours, %d sea pixels moved\n",
        least_blue_over_red, sky[0], sky[1], sky[2], sea[0], sea[1], sea[2], apart, sea_colours.size(),
        moved);

    const auto leaves_by = std::chrono::steady_clock::now() + 20s;
    while (count_of(server->output(), "left (peer ") < 3 && std::chrono::steady_clock::now() < leaves_by)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(server->stop(30s).has_value());
    const std::string console = server_console();
    EXPECT_EQ(count_of(console, "joined as peer "), 3u) << console;
    EXPECT_EQ(error_lines(console), "") << console;
}
