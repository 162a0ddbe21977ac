// A fresh player lands in the wardrobe: a real server on loopback with an admin (the project's
// test client), `marlinvale --join 127.0.0.1:PORT` under the GL tests' display. The status line
// reads "Wardrobe"; `8` loads the preset look of key 20 and a click on "Complete" sends it; the
// player enters the world and the admin's "?save" writes the player's record with that look.
// While the wardrobe shows, its picture is read from the display and kept as wardrobe.png: the
// status line on the grey frame and the two buttons at the bottom right, grey with the labels of
// the overlay's font.

#include "client/tests/client_end_to_end_support.h"
#include "client/tests/x_window_capture.h"
#include "engine/platform/time.h"
#include "game/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

class ClientWardrobeEndToEnd : public client_fixture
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
    std::string scene_text() const
    {
        std::ifstream in(m_root + "/server/saves/autosave_server/scene.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The "visual_data" element of the record saved with the player's name; empty without one.
    static std::string saved_player_look(const std::string& text, const std::string& name)
    {
        const std::size_t record = text.find(" network_name=\"" + name + "\"");
        if (record == std::string::npos)
            return {};
        const std::size_t begin = text.find("<visual_data", text.rfind('<', record));
        const std::size_t end = text.find("</visual_data>", begin);
        if (begin == std::string::npos || end == std::string::npos)
            return {};
        return text.substr(begin, end - begin);
    }

    c_server_test_client m_admin;
};

using wardrobe_rgb = std::array<std::uint8_t, 3>;
constexpr wardrobe_rgb wardrobe_grey{100, 100, 100};
constexpr wardrobe_rgb wardrobe_button_colour{64, 64, 64};
constexpr wardrobe_rgb label_white{255, 255, 255};

// The points moved so that the smallest x and y are 0.
std::set<std::pair<int, int>> normalised(const std::set<std::pair<int, int>>& points)
{
    int x0 = INT32_MAX;
    int y0 = INT32_MAX;
    for (const auto& [x, y] : points)
        x0 = std::min(x0, x), y0 = std::min(y0, y);
    std::set<std::pair<int, int>> out;
    for (const auto& [x, y] : points)
        out.insert({x - x0, y - y0});
    return out;
}

// A band of rows holding button grey in the bottom-right corner, with the grey's columns.
struct wardrobe_button
{
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

std::vector<wardrobe_button> find_buttons(const window_picture& shown)
{
    std::vector<wardrobe_button> buttons;
    for (int y = shown.height / 2; y < shown.height; ++y)
    {
        int left = -1;
        int right = -1;
        for (int x = shown.width / 2; x < shown.width; ++x)
            if (shown.at(x, y) == wardrobe_button_colour)
            {
                left = left < 0 ? x : left;
                right = x;
            }
        if (left < 0)
            continue;
        if (buttons.empty() || buttons.back().bottom != y - 1)
            buttons.push_back({y, y, left, right});
        wardrobe_button& b = buttons.back();
        b.bottom = y;
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right);
    }
    return buttons;
}

void write_window_picture(const std::string& path, const window_picture& shown)
{
    vx_bitmap bitmap;
    image_buffer_init(bitmap, bitmap_format_rgba, static_cast<std::uint16_t>(shown.width),
                      static_cast<std::uint16_t>(shown.height));
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
        {
            const wardrobe_rgb c = shown.at(x, shown.height - 1 - y);
            std::uint8_t* p = bitmap.pixels.data() + (y * shown.width + x) * 4;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    vx_array<std::uint8_t> encoded;
    encode_png(bitmap, encoded);
    (void)platform::write_file_atomic(path.c_str(), encoded.data(), encoded.size());
}

// The status line's text on the grey frame at the top left, and the two buttons at the bottom
// right: solid grey rectangles whose white pixels are the labels' masks in the overlay's font.
void expect_wardrobe_picture(const window_picture& shown, const std::string& status, const std::string& path)
{
    ASSERT_EQ(shown.width, 1280) << path;
    ASSERT_EQ(shown.height, 720) << path;
    const std::set<std::pair<int, int>> status_mask = text_mask(status);
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 800; ++x)
            wrong += shown.at(x, y) != (status_mask.count({x, y}) != 0 ? label_white : wardrobe_grey) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "status line pixels differ from \"" << status << "\" on grey in " << path;
    EXPECT_EQ(shown.at(640, 360), wardrobe_grey) << path;

    const std::vector<wardrobe_button> buttons = find_buttons(shown);
    ASSERT_EQ(buttons.size(), 2u) << path;
    const char* labels[] = {"Complete", "Exit"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(labels[i]);
        const wardrobe_button& b = buttons[i];
        EXPECT_GE(b.bottom - b.top, 10);
        EXPECT_GE(b.right - b.left, 60);
        EXPECT_GT(b.left, 1280 - 5 - 160) << "within the column at the right";
        EXPECT_LE(b.right, 1280 - 5);
        std::set<std::pair<int, int>> label;
        int other = 0;
        for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x)
            {
                const wardrobe_rgb c = shown.at(x, y);
                if (c == label_white)
                    label.insert({x, y});
                else if (c != wardrobe_button_colour)
                    ++other;
            }
        EXPECT_EQ(other, 0) << "a solid rectangle of grey and white";
        const std::set<std::pair<int, int>> mask = text_mask(labels[i], "small");
        EXPECT_GE(mask.size(), 15u);
        EXPECT_EQ(normalised(label), normalised(mask));
    }
    EXPECT_GT(buttons[0].top, 720 / 2);
    EXPECT_GE(buttons[0].left, buttons[1].left - 1);
    EXPECT_LE(buttons[1].bottom, 720 - 5);
    EXPECT_GT(buttons[1].bottom, 720 - 40) << "at the bottom";
}

} // namespace

TEST_F(ClientWardrobeEndToEnd, APresetLookLeavesTheWardrobeWithCompleteAndIsSaved)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    std::unique_ptr<client_test_process> server =
        start_server(port, "",
                     "<admins><id value=\"" + std::to_string(static_cast<std::int64_t>(m_admin.player_id())) +
                         "\"/></admins>");
    ASSERT_FALSE(HasFailure());
    m_admin.join_when_admitted(true);
    ASSERT_TRUE(m_admin.connect(port, "Keeper", ""));
    ASSERT_TRUE(pump_until([&] { return m_admin.admitted(); }, 30s)) << server->output();

    const std::string address = "127.0.0.1:" + std::to_string(port);
    auto client = run_client({"--join", address, "--frames", "30"}, "client.log", true);
    ASSERT_TRUE(pump_until(
        [&] { return client->output().find("marlinvale: Wardrobe " + address) != std::string::npos; }, 60s))
        << client->output();

    // The picture once both buttons show.
    window_picture shown;
    const std::string picture = std::string(MV_CLIENT_OUTPUT) + "/wardrobe.png";
    ASSERT_TRUE(pump_until(
        [&] { return capture_window("^Marlinvale$", shown) && find_buttons(shown).size() == 2; }, 20s))
        << client->output();
    write_window_picture(picture, shown);
    expect_wardrobe_picture(shown, "Wardrobe " + address, picture);

    ASSERT_EQ(focus_window_and("key 8"), 0);
    (void)pump_until([] { return false; }, 300ms);
    ASSERT_EQ(click_complete(), 0);
    ASSERT_TRUE(pump_until(
        [&] { return client->output().find("marlinvale: In world " + address) != std::string::npos; }, 30s))
        << client->output();
    EXPECT_EQ(client->wait(30s), std::optional<int>(0)) << client->output();

    std::string look;
    auto last_save = std::chrono::steady_clock::now() - 1s;
    ASSERT_TRUE(pump_until(
        [&]
        {
            look = saved_player_look(scene_text(), "Player");
            if (look.find(" is_generated=\"true\"") != std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() - last_save > 700ms)
            {
                m_admin.say("?save");
                last_save = std::chrono::steady_clock::now();
            }
            return false;
        },
        30s))
        << scene_text();
    // Male, hair 2, eyebrows 3, moustache 2, beard 5, glasses 2, clothing 6.
    for (const char* part : {" is_male=\"true\"", " hair_mesh=\"2\"", " upper_mesh=\"3\"", " mid_mesh=\"2\"",
                             " lower_mesh=\"5\"", " glasses_mesh=\"2\"", " clothing_mesh=\"6\""})
        EXPECT_NE(look.find(part), std::string::npos) << part << " in " << look;
    const std::string console = server->output();
    EXPECT_EQ(console.find("[ERROR]"), std::string::npos) << console;
}
