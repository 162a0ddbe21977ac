// The game view and F2's physics view: a real server on loopback and the client joined with the
// developer overlay's "physics" layer switched on (UI action 44). Without F2 the game view is the
// collected world: its top rows are the sky's light. With F2 pressed once the player is in the
// world the physics pass runs over the world at rest (the ticks held, the posted step's run over):
// whatever it draws is in the physics debug colours, over the same view as the first run, its
// ground included: the second run's player returns to the character the first one left on the
// island, which must not have fallen through the ground while nobody was near. The server's
// console shows no error line in either run, up to its shutdown.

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
    client_picture picture;
    load_client_picture(plain, picture);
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
    const client_picture& plain_picture = picture;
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
        ASSERT_EQ(focus_window_and("key F2"), 0);
        // A stalled client guard: in-world frames are the whole pipeline on software GL.
        const std::optional<int> exit = client->wait(120s);
        ASSERT_TRUE(exit.has_value()) << client->output();
        EXPECT_EQ(*exit, 0) << client->output();
    }
    client_picture debug_picture;
    load_client_picture(debug, debug_picture);
    ASSERT_FALSE(HasFailure());
    int shapes = 0;
    int foreign = 0;
    constexpr int grove_left = 800;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
        {
            if (status.contains(x, y))
                continue;
            const rgb pixel = debug_picture.at(x, y);
            shapes += physics_colours.count(pixel) != 0 ? 1 : 0;
            // The sea below the horizon moves between the two runs; the sky above it does not. The
            // island's grove stands right of the view's middle, its trees swaying in the wind.
            foreign +=
                y < 340 && x < grove_left && !near_sky(x, y, pixel) && physics_colours.count(pixel) == 0 ? 1
                                                                                                         : 0;
        }
    EXPECT_EQ(foreign, 0) << "pixels neither the game view's nor a physics colour, in " << debug;
    // The island's grass below the horizon, left of the grove, is the first run's too: with F2 on
    // the world goes on ticking and loading, so the ground is there (not the sea under it).
    int ground = 0;
    int ground_differs = 0;
    for (int y = 420; y < 720; ++y)
        for (int x = 0; x < grove_left; ++x)
        {
            const rgb pixel = debug_picture.at(x, y);
            if (physics_colours.count(pixel) != 0)
                continue;
            ++ground;
            const rgb plain_pixel = plain_picture.at(x, y);
            for (std::size_t i = 0; i < 3; ++i)
                if (std::abs(int(pixel[i]) - int(plain_pixel[i])) > 12)
                {
                    ++ground_differs;
                    break;
                }
        }
    EXPECT_LE(ground_differs, ground / 50)
        << "pixels below the horizon unlike the first run's ground, in " << debug;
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
