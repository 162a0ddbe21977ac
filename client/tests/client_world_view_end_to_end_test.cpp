// A player sees the world: a real server on loopback with the default world (island12 at the
// origin) and an add-on of the project's own ("world_view_addon" beside this file) that stands each
// joining player on the island's north shore, 8 m from the water's edge and facing out to sea, and
// floats the marker raft 25 m ahead. An admin made of the project's test client sets noon and
// clears the weather, then leaves. The client joins for 180 frames and keeps its last frame
// (world.png): sky above, the red raft in the middle, the sea around it and the sand at the bottom.
// The server's console shows the join, the add-on's spawn and no error line.

#include "client/tests/client_end_to_end_support.h"
#include "client/tests/noon_without_weather.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests_1_52.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

// The picture's regions, rows from the top.
constexpr int world_sky_rows = 72;
constexpr int world_block_top = 240;
constexpr int world_block_bottom = 480;
constexpr int world_block_left = 427;
constexpr int world_block_right = 853;
constexpr int world_sea_top = 380;
constexpr int world_sea_bottom = 420;

bool world_raft_red(const rgb& c)
{
    return c[0] >= c[1] + 60 && c[0] >= c[2] + 60;
}

// The largest 4-connected set of red pixels in the central block: its size, its bounding box and
// its pixels.
struct world_red_region
{
    int pixels = 0;
    text_box box;
    std::set<std::pair<int, int>> members;

    [[nodiscard]] bool contains(int x, int y) const { return members.count({x, y}) != 0; }
};

world_red_region world_largest_red_region(const client_picture& picture, const text_box& status)
{
    const int width = world_block_right - world_block_left + 1;
    const int height = world_block_bottom - world_block_top + 1;
    std::vector<int> label(static_cast<std::size_t>(width * height), -1);
    const auto red_at = [&](int x, int y)
    {
        return !status.contains(x + world_block_left, y + world_block_top) &&
               world_raft_red(picture.at(x + world_block_left, y + world_block_top));
    };
    world_red_region best;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < height; ++y0)
        for (int x0 = 0; x0 < width; ++x0)
        {
            if (label[static_cast<std::size_t>(y0 * width + x0)] >= 0 || !red_at(x0, y0))
                continue;
            world_red_region region;
            stack.assign(1, {x0, y0});
            label[static_cast<std::size_t>(y0 * width + x0)] = 1;
            while (!stack.empty())
            {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++region.pixels;
                region.members.emplace(x + world_block_left, y + world_block_top);
                region.box.left = std::min(region.box.left, x + world_block_left);
                region.box.right = std::max(region.box.right, x + world_block_left);
                region.box.top = std::min(region.box.top, y + world_block_top);
                region.box.bottom = std::max(region.box.bottom, y + world_block_top);
                for (const auto& [dx, dy] :
                     {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height ||
                        label[static_cast<std::size_t>(ny * width + nx)] >= 0 || !red_at(nx, ny))
                        continue;
                    label[static_cast<std::size_t>(ny * width + nx)] = 1;
                    stack.emplace_back(nx, ny);
                }
            }
            if (region.pixels > best.pixels)
                best = std::move(region);
        }
    return best;
}

// The share of the pixels of rows first..last, outside `skip` and `status`, that pass `test`.
template <typename Skip, typename Test>
double world_share_of(const client_picture& picture, int first, int last, const Skip& skip,
                      const text_box& status, Test test)
{
    int counted = 0;
    int passed = 0;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < static_cast<int>(picture.width); ++x)
        {
            if (skip.contains(x, y) || status.contains(x, y))
                continue;
            ++counted;
            passed += test(picture.at(x, y)) ? 1 : 0;
        }
    return counted > 0 ? static_cast<double>(passed) / counted : 0.0;
}

class ClientWorldViewEndToEnd : public client_fixture
{
};

} // namespace

TEST_F(ClientWorldViewEndToEnd, FromTheShoreAtNoonThePlayerSeesSkyRaftSeaAndSand)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    auto admin = std::make_unique<c_server_test_client>();
    const auto admin_id = static_cast<std::int64_t>(admin->player_id());
    install_world_view_addon();
    // The weather runs on its override, whose values alone the admin's clear weather sets: without
    // it the natural weather keeps its wind and the sea its waves.
    std::unique_ptr<client_test_process> server = start_server(
        port, "settings_menu=\"true\" settings_menu_lock=\"false\" override_weather=\"true\"",
        "<admins><id value=\"" + std::to_string(admin_id) + "\"/></admins>" + world_view_playlist);
    ASSERT_FALSE(HasFailure());
    set_noon_without_weather(*admin, port, *server);
    admin.reset();
    ASSERT_FALSE(HasFailure());

    const std::string address = "127.0.0.1:" + std::to_string(port);
    const text_box status = box_of(text_mask("In world " + address));
    const std::string path = std::string(MV_CLIENT_OUTPUT) + "/world.png";
    std::filesystem::remove(path);
    {
        auto client =
            run_client({"--join", address, "--frames", "180", "--screenshot", path}, "client_world.log");
        const std::optional<int> exit = client->wait(300s);
        ASSERT_TRUE(exit.has_value()) << client->output();
        EXPECT_EQ(*exit, 0) << client->output();
    }
    client_picture picture;
    load_client_picture(path, picture);
    ASSERT_FALSE(HasFailure());

    // The sky: over the top rows the mean blue above the mean red by 20.
    const std::array<double, 3> sky = rows_mean(picture, status, 0, world_sky_rows - 1);
    const double sky_red = sky[0];
    const double sky_blue = sky[2];
    EXPECT_GE(sky_blue - sky_red, 20.0) << path;

    // The raft: at least 400 connected red pixels in the central block.
    const world_red_region raft = world_largest_red_region(picture, status);
    EXPECT_GE(raft.pixels, 400) << path;

    // The sea beside and beyond the raft: blue above red by 15 in at least 30 % of the band.
    const double sea = world_share_of(picture, world_sea_top, world_sea_bottom, raft, status,
                                      [](const rgb& c) { return c[2] >= c[0] + 15; });
    EXPECT_GE(sea, 0.3) << path;

    // The sand under the player: red above blue by 25 in at least 30 % of the bottom rows.
    const double sand = world_share_of(picture, 720 - world_sky_rows, 719, text_box{}, status,
                                       [](const rgb& c) { return c[0] >= c[2] + 25; });
    EXPECT_GE(sand, 0.3) << path;

    // Neither the old stand-in colour nor the clear grey anywhere.
    const rgb clear_grey{170, 170, 170};
    int stand_in = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            stand_in += !status.contains(x, y) &&
                                (picture.at(x, y) == game_view_colour || picture.at(x, y) == clear_grey)
                            ? 1
                            : 0;
    EXPECT_EQ(stand_in, 0) << path;
    std::printf(
        "world: sky blue - red %.1f, raft %d pixels in rows %d-%d columns %d-%d, sea %.0f %%, sand %.0f %%\n",
        sky_blue - sky_red, raft.pixels, raft.box.top, raft.box.bottom, raft.box.left, raft.box.right,
        100.0 * sea, 100.0 * sand);

    const auto leaves_by = std::chrono::steady_clock::now() + 20s;
    while (count_of(server->output(), "left (peer ") < 2 && std::chrono::steady_clock::now() < leaves_by)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(server->stop(30s).has_value());
    const std::string console = server_console();
    EXPECT_EQ(count_of(console, "joined as peer "), 2u) << console;
    EXPECT_EQ(count_of(console, "world_view: marker raft spawned as vehicle "), 1u) << console;
    EXPECT_EQ(error_lines(console), "") << console;
}
