// The real server program with the "blast_test" add-on (kept with the explosion tests): an
// admin's "?boom x y z m" reaches a second client as one spawned explosion, which the server's
// own client turns into a blast wave; anyone else's "?boom" sends nothing.

#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace
{

constexpr std::chrono::milliseconds blast_answer_limit{30000};

class ServerBlastAddon : public server_test::vehicle_end_to_end_server
{
protected:
    ServerBlastAddon() : vehicle_end_to_end_server(blast_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_blast_");
        install_addon("../../../world/projectiles/tests/addons/blast_test", "blast_test",
                      {"playlist.xml", "script.lua"}, {admin.player_id()});
        start();
    }

    // The spawned explosions the client was sent, as (x, magnitude) pairs.
    std::vector<std::pair<double, float>> explosions(c_server_test_client& client) const
    {
        std::vector<std::pair<double, float>> seen;
        for (const auto& update : client.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_spawn_explosion::kind_id)
                    continue;
                const auto& e = static_cast<const c_server_to_client_event_spawn_explosion&>(*event);
                seen.emplace_back(e.position.x, e.value_a);
            }
        }
        return seen;
    }

    c_server_test_client admin;
    c_server_test_client guest;
};

TEST_F(ServerBlastAddon, OnlyAnAdminsBoomReachesTheOtherClient)
{
    join(admin, "Blaster");
    join(guest, "Onlooker");
    guest.say("?boom 120 5 100 3");
    pump_for(guest, std::chrono::milliseconds(500));
    EXPECT_TRUE(explosions(guest).empty()) << "a non-admin's boom does nothing";
    admin.say("?boom 100 5 100 2");
    // The command leaves with the admin's next pump.
    pump_for(admin, std::chrono::milliseconds(300));
    ASSERT_TRUE(guest.pump_until([&] { return !explosions(guest).empty(); }, blast_answer_limit))
        << m_server->output();
    // The wave runs 271 ticks on the server's own client; the server goes on answering.
    pump_for(guest, std::chrono::milliseconds(1000));
    const auto seen = explosions(guest);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 100.0);
    EXPECT_EQ(seen[0].second, 2.0f);
}

} // namespace
