// The real server program with an add-on of the project's own ("boom_addon" beside this file)
// that spawns explosions from its onTick: every call reaches a joined client as one explosion
// event of the clamped magnitude, a magnitude that is not a number sends nothing, and a burst of
// 1000 calls in one tick sends 64 with one console line counting the rest.

#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr std::chrono::milliseconds boom_answer_limit{30000};

class ServerExplosionAddon : public server_test::vehicle_end_to_end_server
{
protected:
    ServerExplosionAddon() : vehicle_end_to_end_server(boom_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_boom_");
        install_addon("boom_addon", "boom", {"playlist.xml", "script.lua"}, {});
        start();
    }

    struct seen
    {
        std::uint32_t explosions = 0;
        std::uint32_t strong = 0;
        std::uint32_t pulses = 0;
        std::uint32_t most_in_one_update = 0;
        std::uint32_t bad = 0;
    };

    seen count(c_server_test_client& client) const
    {
        seen s;
        for (const auto& update : client.rings().server_updates)
        {
            std::uint32_t in_update = 0;
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == c_server_to_client_event_spawn_emp::kind_id)
                    ++s.pulses;
                if (event->type_id != c_server_to_client_event_spawn_explosion::kind_id)
                    continue;
                const auto& e = static_cast<const c_server_to_client_event_spawn_explosion&>(*event);
                ++s.explosions;
                ++in_update;
                s.strong += e.value_a == 10.0f ? 1 : 0;
                const bool good = e.position == vx_vec3d{100, 5, 100} && e.value_b == 1.0f &&
                                  (e.value_a == 0.5f || e.value_a == 10.0f);
                s.bad += good ? 0 : 1;
            }
            s.most_in_one_update = std::max(s.most_in_one_update, in_update);
        }
        return s;
    }

    c_server_test_client player;
};

TEST_F(ServerExplosionAddon, ExplosionsReachTheClientWithinTheTickCap)
{
    join(player, "Gunner");
    // Through tick 420: 7 of 0.5 every 60 ticks, the one of 50, the burst's 64.
    ASSERT_TRUE(player.pump_until([&] { return count(player).explosions >= 7 + 1 + 64; }, boom_answer_limit))
        << count(player).explosions << "\n"
        << m_server->output();
    const seen s = count(player);
    EXPECT_EQ(s.bad, 0u);
    EXPECT_EQ(s.strong, 1u) << "50 is sent as 10";
    EXPECT_EQ(s.pulses, 0u);
    EXPECT_EQ(s.most_in_one_update, 64u);
    EXPECT_TRUE(m_server->wait_for_output("Explosion requests: 936 dropped this tick", boom_answer_limit))
        << m_server->output();
    EXPECT_EQ(m_server->output().find("Particle definition"), std::string::npos) << m_server->output();
}

} // namespace
