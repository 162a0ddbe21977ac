// The simulation state's buttons act, and F1 shows the developer overlay: a real server on loopback
// with an admin made of the project's test client. `marlinvale --ui-actions 34` sets the clock to
// six in the evening through the client's request, which the admin's "?save" finds in the save;
// a second run presses F1 with xdotool once the player is in the world, and its last frame shows
// the overlay's tab column at the top right. The first run's frame shows nothing there.

#include "client/tests/client_end_to_end_support.h"
#include "engine/platform/time.h"
#include "game/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

// The overlay's tab column: 400 wide, 5 from the window's right and top edges.
constexpr int window_width = 1280;
constexpr int column_width = 400;
constexpr int column_left = window_width - 5 - column_width;
constexpr int column_top = 5;
constexpr rgb black{0, 0, 0};
constexpr rgb button_grey{64, 64, 64};

struct picture
{
    vx_array<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // (x, y) with y from the top.
    [[nodiscard]] rgb at(int x, int top_y) const
    {
        const std::uint8_t* p = pixels.data() + ((height - 1 - top_y) * width + x) * 4;
        return rgb{p[0], p[1], p[2]};
    }
};

bool load_picture(const std::string& path, picture& out)
{
    vx_fair_mutex lock;
    return load_png_rgba(lock, vx_string(path.c_str()), out.pixels, out.width, out.height,
                         data_location_path);
}

class ClientUiActionsEndToEnd : public client_fixture
{
protected:
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            m_admin.pump();
            if (done())
                return true;
            platform::sleep_ms(5);
        }
        return done();
    }
    static int xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }
    [[nodiscard]] std::string saved_scene() const
    {
        std::ifstream file(m_root + "/server/saves/autosave_server/scene.xml");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    c_server_test_client m_admin;
};

} // namespace

TEST_F(ClientUiActionsEndToEnd, AnActionSetsTheClockAndFOneShowsTheOverlaysTabs)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    // The clock is a creative right: the settings menu is on and not locked to admins.
    std::unique_ptr<client_test_process> server =
        start_server(port, "settings_menu=\"true\" settings_menu_lock=\"false\"",
                     "<admins><id value=\"" + std::to_string(static_cast<std::int64_t>(m_admin.player_id())) +
                         "\"/></admins>");
    ASSERT_FALSE(HasFailure());
    m_admin.join_when_admitted(true);
    ASSERT_TRUE(m_admin.connect(port, "Admin", ""));
    ASSERT_TRUE(pump_until([&] { return m_admin.admitted(); }, 30s)) << server->output();
    EXPECT_EQ(saved_scene().find("hour=\"18\""), std::string::npos) << "the world starts at another hour";

    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string plain = std::string(MV_CLIENT_OUTPUT) + "/dev_overlay_hidden.png";
    std::filesystem::remove(plain);
    {
        auto client =
            run_client({"--join", address, "--ui-actions", "34", "--frames", "60", "--screenshot", plain},
                       "client_actions.log");
        std::optional<int> status;
        ASSERT_TRUE(pump_until([&] { return (status = client->wait(0ms)).has_value(); }, 90s))
            << client->output();
        EXPECT_EQ(*status, 0) << client->output();
    }
    // The admin's save holds the clock the client's action set.
    m_admin.say("?save");
    EXPECT_TRUE(pump_until([&] { return saved_scene().find("hour=\"18\"") != std::string::npos; }, 30s))
        << saved_scene();

    // Without F1 nothing of the overlay shows: where its tabs would be, the game view alone (the
    // sky's light), none of the column's black or the buttons' grey.
    picture hidden;
    ASSERT_TRUE(load_picture(plain, hidden)) << plain;
    const rgb background = hidden.at(column_left - 20, 0);
    int overlay_pixels = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = column_left - 20; x < window_width; ++x)
            overlay_pixels += hidden.at(x, y) == black || hidden.at(x, y) == button_grey ? 1 : 0;
    EXPECT_EQ(overlay_pixels, 0);

    // F1 once the player is in the world.
    const std::string shown = std::string(MV_CLIENT_OUTPUT) + "/dev_overlay_tabs.png";
    std::filesystem::remove(shown);
    auto client = run_client({"--join", address, "--frames", "240", "--screenshot", shown}, "client_f1.log");
    ASSERT_TRUE(pump_until(
        [&] { return client->output().find("marlinvale: In world " + address) != std::string::npos; }, 60s))
        << client->output();
    ASSERT_EQ(focus_window_and("key F1"), 0);
    // A stalled client guard: 240 frames of the whole pipeline on software GL take over a minute.
    std::optional<int> status;
    ASSERT_TRUE(pump_until([&] { return (status = client->wait(0ms)).has_value(); }, 180s))
        << client->output();
    EXPECT_EQ(*status, 0) << client->output();

    picture tabs;
    ASSERT_TRUE(load_picture(shown, tabs)) << shown;
    ASSERT_EQ(tabs.width, 1280u);
    ASSERT_EQ(tabs.height, 720u);
    // The column's corners: black inside. Its edges and height show only against a view that is
    // not black itself (the empty sky of a world with no sun values yet is black).
    EXPECT_EQ(tabs.at(column_left, column_top), black);
    EXPECT_EQ(tabs.at(column_left + column_width - 1, column_top), black);
    int column_height = 0;
    while (column_top + column_height < 720 && tabs.at(column_left, column_top + column_height) == black)
        ++column_height;
    RecordProperty("tab_column_height", column_height);
    if (background != black)
    {
        EXPECT_NE(tabs.at(column_left - 1, column_top + 2), black);
        EXPECT_NE(tabs.at(column_left + column_width, column_top + 2), black);
        EXPECT_NE(tabs.at(column_left + 2, column_top - 1), black);
        EXPECT_GE(column_height, 25);
        EXPECT_LE(column_height, 80);
    }
    else
    {
        // The tab buttons' rows stand in for the column: the first run of rows with grey below its
        // top, and the row across their middle is read below.
        int first_grey = -1;
        int last_grey = -1;
        for (int y = column_top; y < 720; ++y)
        {
            bool grey = false;
            for (int x = column_left; x < column_left + column_width && !grey; ++x)
                grey = tabs.at(x, y) == button_grey;
            if (grey)
            {
                first_grey = first_grey < 0 ? y : first_grey;
                last_grey = y;
            }
            else if (first_grey >= 0)
            {
                break; // the tabs' row ends; the panel below has buttons of its own
            }
        }
        ASSERT_GE(first_grey, column_top);
        EXPECT_GE(last_grey - first_grey + 1, 10);
        EXPECT_LE(last_grey - column_top, 80);
        column_height = first_grey + last_grey - 2 * column_top;
    }
    // Across the middle of the row: four grey buttons between black gaps, with white labels.
    int buttons = 0;
    int white_pixels = 0;
    bool in_button = false;
    const int middle = column_top + column_height / 2;
    for (int x = column_left; x < column_left + column_width; ++x)
    {
        const rgb c = tabs.at(x, middle);
        if (c == button_grey && !in_button)
            ++buttons;
        if (c == black)
            in_button = false;
        else if (c == button_grey)
            in_button = true;
    }
    for (int y = column_top; y < column_top + column_height; ++y)
        for (int x = column_left; x < column_left + column_width; ++x)
            white_pixels += tabs.at(x, y) == white ? 1 : 0;
    EXPECT_EQ(buttons, 4);
    EXPECT_GT(white_pixels, 40) << "the four labels";

    (void)server->stop(30s);
    const std::string console = server->output();
    EXPECT_EQ(count_of(console, "Player \"Player\" joined as peer"), 2u) << console;
    EXPECT_EQ(count_of(console, "[ERROR]"), 0u) << console;
}
