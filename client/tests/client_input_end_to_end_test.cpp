// Keys reach the server: a real server on loopback with an observing player (the project's test
// client), `marlinvale --join 127.0.0.1:PORT --frames 240 --screenshot in_world.png` under the GL
// tests' display; once the player is in the world, `w` is held on its window with xdotool for one
// second. The observer hears the player's input buttons with bit 2 ("action_up") set, then clear.

#include "client/tests/client_end_to_end_support.h"
#include "engine/platform/time.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/network_messages.h"
#include "net/messages/server_to_client_events.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using namespace client_end_to_end;

class ClientInputEndToEnd : public client_fixture
{
protected:
    // Pumps the observer until `done` holds or the time is up.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            m_observer.pump();
            take_buttons();
            if (done())
                return true;
            platform::sleep_ms(5);
        }
        return done();
    }

    // The relayed button words of the player's peer, in the order they arrived.
    void take_buttons()
    {
        for (const auto& update : m_observer.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_set_input_buttons::kind_id)
                    continue;
                const auto& buttons = static_cast<const c_server_to_client_event_set_input_buttons&>(*event);
                if (buttons.peer_id != m_observer.session().local_peer_id())
                    m_buttons.push_back(buttons.buttons[0]);
            }
        }
        m_observer.rings().server_updates.destroy();
    }

    c_server_test_client m_observer;
    std::vector<std::uint64_t> m_buttons;
};

} // namespace

TEST_F(ClientInputEndToEnd, AHeldKeyReachesTheServerAsTheInputRecordsUpBit)
{
    const std::uint16_t port = host_free_port();
    ASSERT_NE(port, 0);
    std::unique_ptr<client_test_process> server = start_server(port);
    ASSERT_FALSE(HasFailure());
    m_observer.join_when_admitted(true);
    ASSERT_TRUE(m_observer.connect(port, "Observer", ""));
    ASSERT_TRUE(pump_until([&] { return m_observer.admitted(); }, 30s)) << server->output();

    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string picture = std::string(MV_CLIENT_OUTPUT) + "/in_world.png";
    std::filesystem::remove(picture);
    auto client = run_client({"--join", address, "--frames", "240", "--screenshot", picture}, "client.log");
    ASSERT_TRUE(pump_until(
        [&] { return client->output().find("marlinvale: In world " + address) != std::string::npos; }, 60s))
        << client->output();

    // Focus the program's window (no window manager runs under Xvfb) and hold `w` for at least a
    // second, until the server relays it: a sanitized client on software GL may take longer than
    // that for one frame, and a key pressed and released within one frame is never seen held.
    ASSERT_EQ(focus_window_and(), 0);
    ASSERT_EQ(xdotool("keydown w"), 0);
    const auto held_from = std::chrono::steady_clock::now();
    const auto pressed_seen = [&]
    {
        bool seen = false;
        for (const std::uint64_t word : m_buttons)
            seen = seen || (word & 0x4u) != 0;
        return seen;
    };
    (void)pump_until([&] { return std::chrono::steady_clock::now() - held_from >= 1s && pressed_seen(); },
                     30s);
    const auto held_for = std::chrono::steady_clock::now() - held_from;
    ASSERT_EQ(xdotool("keyup w"), 0);
    const bool pressed = pressed_seen();
    EXPECT_TRUE(pressed) << "no relayed input record with bit 2 set while w was held for "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(held_for).count() << " ms";
    RecordProperty("relayed_button_records_while_held", static_cast<int>(m_buttons.size()));
    const auto released_after_press = [&]
    {
        bool seen_press = false;
        for (const std::uint64_t word : m_buttons)
        {
            seen_press = seen_press || (word & 0x4u) != 0;
            if (seen_press && (word & 0x4u) == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pump_until(released_after_press, 5s))
        << "no relayed input record with bit 2 cleared after the release";

    // A stalled client guard only: each in-world frame is the whole frame pipeline on software GL
    // (a few tenths of a second at 1280 x 720 under load), so 240 frames take over a minute.
    const std::optional<int> status = client->wait(180s);
    ASSERT_TRUE(status.has_value()) << "the client did not exit within 180 s:\n" << client->output();
    EXPECT_EQ(*status, 0) << client->output();
    expect_game_view_picture(picture, "In world " + address);

    (void)server->stop(30s);
    const std::string console = server->output();
    EXPECT_EQ(count_of(console, "Player \"Player\" joined as peer"), 1u) << console;
    EXPECT_EQ(count_of(console, "[ERROR]"), 0u) << console;
}
