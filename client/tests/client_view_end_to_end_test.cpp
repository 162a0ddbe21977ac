// The game view and F2's physics view: a real server on loopback and the client joined with the
// developer overlay's "physics" layer switched on (UI action 44). Without F2 the game view is the
// collected world: its top rows are the sky's light. With F2 pressed once the player is in the
// world the physics pass runs over the world at rest (the ticks held, the posted step's run over):
// whatever it draws is in the physics debug colours, over the same view as the first run. The
// server's console shows no error line in either run, up to its shutdown.

#include "client/tests/client_end_to_end_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

struct view_picture
{
    vx_array<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    [[nodiscard]] rgb at(int x, int top_y) const
    {
        const std::uint8_t* p = pixels.data() + ((height - 1 - top_y) * width + x) * 4;
        return rgb{p[0], p[1], p[2]};
    }
};

// The status line's box: the text's pixels grown by 2 on every side.
struct text_box
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] bool contains(int x, int y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

text_box box_of(const std::set<std::pair<int, int>>& mask)
{
    text_box box{1 << 20, 1 << 20, -1, -1};
    for (const auto& [x, y] : mask)
    {
        box.left = std::min(box.left, x - 2);
        box.top = std::min(box.top, y - 2);
        box.right = std::max(box.right, x + 2);
        box.bottom = std::max(box.bottom, y + 2);
    }
    return box;
}

// The console's lines that speak of an error, in any case.
std::string error_lines(const std::string& console)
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

// The colours of the physics shapes by activation state.
const std::set<rgb> physics_colours = {
    {255, 255, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 255, 0}};

class ClientViewEndToEnd : public client_fixture
{
protected:
    [[nodiscard]] std::string debug_log() const
    {
        std::ifstream in(m_root + "/client_debug.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::size_t client_output_count(const std::string& text, const std::string& part)
    {
        return count_of(text, part);
    }
    [[nodiscard]] std::string server_console() const
    {
        std::ifstream in(m_root + "/server.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void load(const std::string& path, view_picture& out)
    {
        vx_fair_mutex lock;
        ASSERT_TRUE(load_png_rgba(lock, vx_string(path.c_str()), out.pixels, out.width, out.height,
                                  data_location_path))
            << path;
        ASSERT_EQ(out.width, 1280u);
        ASSERT_EQ(out.height, 720u);
    }
};

} // namespace

TEST_F(ClientViewEndToEnd, TheGameViewIsTheFramePipelinesAndFTwosPhysicsViewReadsTheWorldAtRest)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    std::unique_ptr<client_test_process> server = start_server(port);
    ASSERT_FALSE(HasFailure());
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const text_box status = box_of(text_mask("In world " + address));

    const std::string plain = std::string(MV_CLIENT_OUTPUT) + "/view_plain.png";
    std::filesystem::remove(plain);
    {
        auto client =
            run_client({"--join", address, "--ui-actions", "44", "--frames", "120", "--screenshot", plain},
                       "client_plain.log");
        const std::optional<int> exit = client->wait(120s);
        ASSERT_TRUE(exit.has_value()) << client->output();
        EXPECT_EQ(*exit, 0) << client->output();
    }
    view_picture picture;
    load(plain, picture);
    ASSERT_FALSE(HasFailure());
    // The frame of the collected world: the sky's light over the top rows (blue above red by 20 in
    // each), never the old flat stand-in colour nor the clear grey.
    const rgb clear_grey{170, 170, 170};
    int stand_in = 0;
    for (int y = 0; y < 72; ++y)
    {
        long red = 0;
        long blue = 0;
        int counted = 0;
        for (int x = 0; x < 1280; ++x)
        {
            if (status.contains(x, y))
                continue;
            const rgb pixel = picture.at(x, y);
            red += pixel[0];
            blue += pixel[2];
            ++counted;
        }
        ASSERT_GT(counted, 0);
        EXPECT_GE(blue / counted - red / counted, 20) << "row " << y << " of " << plain;
    }
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
        {
            if (status.contains(x, y))
                continue;
            stand_in += picture.at(x, y) == game_view_colour || picture.at(x, y) == clear_grey ? 1 : 0;
        }
    EXPECT_EQ(stand_in, 0) << "pixels of the old stand-in colour or the clear grey, in " << plain;
    // The debug run's picture is read against this one: the same view of the same world.
    const view_picture& plain_picture = picture;
    const auto near_sky = [&](int x, int y, const rgb& c)
    {
        const rgb sky = plain_picture.at(x, y);
        for (std::size_t i = 0; i < 3; ++i)
            if (std::abs(int(c[i]) - int(sky[i])) > 8)
                return false;
        return true;
    };

    const std::string debug = std::string(MV_CLIENT_OUTPUT) + "/view_debug.png";
    std::filesystem::remove(debug);
    {
        auto client =
            run_client({"--join", address, "--ui-actions", "44", "--frames", "120", "--screenshot", debug},
                       "client_debug.log");
        ASSERT_TRUE(client->wait_for_output("marlinvale: In world " + address, 60s)) << client->output();
        ASSERT_EQ(xdotool("search --sync --name '^Marlinvale$' windowfocus --sync"), 0);
        ASSERT_EQ(xdotool("key F2"), 0);
        // A stalled client guard: in-world frames are the whole pipeline on software GL.
        const std::optional<int> exit = client->wait(120s);
        ASSERT_TRUE(exit.has_value()) << client->output();
        EXPECT_EQ(*exit, 0) << client->output();
    }
    view_picture debug_picture;
    load(debug, debug_picture);
    ASSERT_FALSE(HasFailure());
    int shapes = 0;
    int foreign = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
        {
            if (status.contains(x, y))
                continue;
            const rgb pixel = debug_picture.at(x, y);
            shapes += physics_colours.count(pixel) != 0 ? 1 : 0;
            // The sea below the horizon moves between the two runs; the sky above it does not.
            foreign += y < 340 && !near_sky(x, y, pixel) && physics_colours.count(pixel) == 0 ? 1 : 0;
        }
    EXPECT_EQ(foreign, 0) << "pixels neither the game view's nor a physics colour, in " << debug;
    // The pass's own line: it found the world readable.
    EXPECT_EQ(client_output_count(debug_log(), "a physics step is running"), 0u) << debug_log();
    std::printf("physics debug pixels in %s: %d\n", debug.c_str(), shapes);
    // The local character's bodies and ghosts, in front of the camera that follows it.
    EXPECT_GE(shapes, 100) << debug_log();

    // The console is read once both players have left and the server has stopped, so the leaves
    // and the shutdown are in it too.
    const auto leaves_by = std::chrono::steady_clock::now() + 20s;
    while (count_of(server->output(), "left (peer ") < 2 && std::chrono::steady_clock::now() < leaves_by)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(server->stop(30s).has_value());
    const std::string console = server_console();
    EXPECT_EQ(count_of(console, "joined as peer "), 2u) << console;
    EXPECT_EQ(count_of(console, "left (peer "), 2u) << console;
    EXPECT_EQ(error_lines(console), "") << console;
}
