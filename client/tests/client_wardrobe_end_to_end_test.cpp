// A fresh player lands in the wardrobe: a real server on loopback with an admin (the project's
// test client), `marlinvale --join 127.0.0.1:PORT` under the GL tests' display. The status line
// reads "Wardrobe"; `8` loads the preset look of key 20 and a click on "Complete" sends it; the
// player enters the world and the admin's "?save" writes the player's record with that look.

#include "client/tests/client_end_to_end_support.h"
#include "engine/platform/time.h"
#include "game/session/testing/c_server_test_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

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

    ASSERT_EQ(xdotool("search --sync --name '^Marlinvale$' windowfocus --sync key 8"), 0);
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
