// The real server program with its default settings: an admin spawns the magnet tender on the
// water and the two parachute crates 80 m above the sea beside it. Over half a minute the magnet keeps the
// second float where it holds it, the winch reels its rope out, and the first hook's on/off input lights the
// lamp on the far float through the rope. The armed crate lands under its spent parachute and floats. After a
// restart on the last save the magnet grabs again and the crate's parachute stays spent.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/boat_pair_server.h"
#include "server/requests/tests/saved_scene_text.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{

constexpr std::chrono::milliseconds restart_answer_limit{20000};
// Float 2 against float 1 between two saves 25 s apart, once it has settled.
constexpr double held_margin = 0.05;
// Two saves a second apart that agree this closely show float 2 settled against float 1.
constexpr double settle_margin = 0.005;

struct saved_body
{
    std::array<double, 3> position{};
    // x, y, z, w
    std::array<double, 4> rotation{};
};

// Body `index`'s saved physics transform; NaN when the state holds no such body.
saved_body saved_body_of(const std::string& state, int index)
{
    saved_body body;
    const std::size_t at = state.find("<b_" + std::to_string(index) + ">");
    const char* axes[] = {"x", "y", "z", "w"};
    for (int i = 0; i < 3; ++i)
        body.position[i] = at == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                                   : server_test::attribute_after(state, at, "pos", axes[i]);
    for (int i = 0; i < 4; ++i)
        body.rotation[i] = at == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                                   : server_test::attribute_after(state, at, "rot", axes[i]);
    return body;
}

// Where body 1 lies in body 0's frame: the offset of their positions turned back by body 0's
// rotation.
std::array<double, 3> second_float_against_first(const std::string& state)
{
    const saved_body a = saved_body_of(state, 0);
    const saved_body b = saved_body_of(state, 1);
    return quaternion_turned(
        a.rotation,
        {b.position[0] - a.position[0], b.position[1] - a.position[1], b.position[2] - a.position[2]}, true);
}

// The text of the first component record of body `index` that holds `marker`; empty when none.
std::string body_record(const std::string& state, int index, const std::string& marker)
{
    const std::string open = "<b_" + std::to_string(index) + ">";
    const std::size_t at = state.find(open);
    if (at == std::string::npos)
        return {};
    // Shifted so that the body reads as the first one.
    return server_test::component_record("<b_0>" + state.substr(at + open.size()), marker);
}

bool child_value_true(const std::string& record, const std::string& child)
{
    const std::size_t at = record.find("<" + child + " ");
    return at != std::string::npos && record.find("value=\"true\"", at) < record.find('>', at);
}

bool magnet_holds(const std::string& state)
{
    return child_value_true(server_test::component_record(state, "is_attracting=\"true\""), "output_bool");
}

double saved_rope_length(const std::string& scene)
{
    const std::size_t active = scene.find("<active_ropes>");
    return active == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                       : server_test::attribute_after(scene, active, "r", "rope_length");
}

constexpr std::size_t tender_magnet_count = 3;

// Adds the voxel of every tender magnet the client was told holds (event 131 with the held flag).
void tender_magnets_told_holding(c_server_test_client& client, std::uint32_t tender,
                                 std::set<std::array<std::int32_t, 3>>& holding)
{
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_update_magall_state::kind_id)
                continue;
            const auto& magnet = static_cast<const c_server_to_client_event_update_magall_state&>(*event);
            if (magnet.vehicle_id == tender && magnet.flag)
                holding.insert({magnet.voxel.x, magnet.voxel.y, magnet.voxel.z});
        }
    }
}

// The armed crate's parachute record ("is_used" on); empty while it has never opened.
std::string spent_parachute(const std::string& state)
{
    return server_test::component_record(state, "is_used=\"true\"");
}

class ServerTenderAndCratesRestart : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The winch, the grabs and the crate's fall take most of a minute of game time.
    ServerTenderAndCratesRestart() : boat_pair_server("mv_server_tender_restart_", restart_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    // The tender, the armed crate and the idle crate, in spawn order.
    std::uint32_t restart_tender_id() const { return spawned_id(0); }
    std::uint32_t restart_crate_id() const { return spawned_id(1); }

    std::string scene_file() const { return file_text(m_folder + "saves/autosave_server/scene.xml"); }

    // Saves until the state of the vehicle passes `holds`, for at most `limit`.
    template <typename Holds>
    bool save_until(c_server_test_client& client, std::uint32_t id, Holds&& holds, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (!save(client))
                return false;
            if (holds(state_file(id)))
                return true;
            if (!pump_server_ticks(client, 2 * 60))
                return false;
        }
        return false;
    }
};

TEST_F(ServerTenderAndCratesRestart, TheMagnetHoldsTheRopeCarriesTheCrateFloatsAndARestartKeepsThem)
{
    spawn("data/debris/magnet_tender.xml", {250.0, 0.5, 40.0});
    spawn("data/debris/parachute_crate.xml", {300.0, 80.0, 40.0});
    spawn("data/debris/parachute_crate_idle.xml", {320.0, 80.0, 40.0});
    ASSERT_TRUE(all_added(admin, 3)) << m_server->output();
    ASSERT_TRUE(pump_server_ticks(admin, 2 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string first = state_file(restart_tender_id());
    EXPECT_TRUE(magnet_holds(first)) << first;
    const double first_length = saved_rope_length(scene_file());
    ASSERT_TRUE(std::isfinite(first_length)) << scene_file();

    // From the last grab float 2 keeps its place against float 1: three magnets, two along the deck's
    // edge and one low in the hull's side, hold it at three points off one line. Held by one magnet it
    // turned over about the grab point, and by the two on the deck it could still swing away about
    // their line. Each magnet faces a block of float 2, so all three grab in the first ticks; a
    // magnet facing none reaches float 2 only with the edge of its reach and grabs whenever the
    // bobbing brings it in, which may be never. Each grab holds the pose float 2 has at that moment,
    // so the place it holds is read once every magnet has told the players it holds (event 131) and
    // two saves a second apart agree. A float let go drifts off by metres.
    std::set<std::array<std::int32_t, 3>> holding;
    std::array<double, 3> held = second_float_against_first(first);
    bool settled = false;
    const auto settle_end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!settled && std::chrono::steady_clock::now() < settle_end)
    {
        ASSERT_TRUE(pump_server_ticks(admin, 60)) << m_server->output();
        tender_magnets_told_holding(admin, restart_tender_id(), holding);
        ASSERT_TRUE(save(admin)) << m_server->output();
        const std::array<double, 3> now = second_float_against_first(state_file(restart_tender_id()));
        settled = holding.size() == tender_magnet_count &&
                  std::hypot(now[0] - held[0], now[1] - held[1], now[2] - held[2]) < settle_margin;
        held = now;
    }
    ASSERT_TRUE(settled) << holding.size() << " magnets told holding\n" << state_file(restart_tender_id());
    ASSERT_TRUE(pump_server_ticks(admin, 25 * 60)) << m_server->output();
    ASSERT_TRUE(save(admin)) << m_server->output();
    const std::string later = state_file(restart_tender_id());
    const std::string later_scene = scene_file();
    const std::array<double, 3> still = second_float_against_first(later);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(still[i], held[i], held_margin) << "axis " << i << "\n" << later;
    EXPECT_TRUE(magnet_holds(later)) << later;

    // Hook 1's on/off input reaches the lamp on float 2 through the rope.
    const std::string lamp = body_record(later, 1, "<input_on_off ");
    EXPECT_TRUE(child_value_true(lamp, "input_on_off")) << lamp;
    EXPECT_NE(lamp.find("value_bool=\"true\""), std::string::npos) << lamp;

    // The winch reeled out past 20 m and stopped short of both cables' 40 m; hook 1 reads it.
    const double length = saved_rope_length(later_scene);
    EXPECT_GE(length, first_length + 20.0) << later_scene;
    EXPECT_LT(length, 40.0) << later_scene;
    const std::string hook = server_test::component_record(later, "<winch_down ");
    const std::size_t output = hook.find("<output_float ");
    ASSERT_NE(output, std::string::npos) << hook;
    EXPECT_NEAR(server_test::attribute_after(hook, output, "output_float", "value"), length, 1e-3) << hook;

    // The armed crate is down on the sea under its spent parachute, and floats.
    ASSERT_TRUE(save_until(
        admin, restart_crate_id(),
        [](const std::string& state)
        {
            const double height = saved_body_of(state, 0).position[1];
            return !spent_parachute(state).empty() && height > -2.0 && height < 2.0;
        },
        std::chrono::seconds(60)))
        << state_file(restart_crate_id());
    const std::string landed = spent_parachute(state_file(restart_crate_id()));
    EXPECT_EQ(landed.find("is_open=\"true\""), std::string::npos) << landed;
    expect_no_nan_in("saves");

    c_server_test_client keeper;
    restart_for(keeper);
    ASSERT_TRUE(keeper.pump_until(
        [&]
        {
            return server_test::vehicle_added(keeper, restart_tender_id()) &&
                   server_test::vehicle_added(keeper, restart_crate_id());
        },
        restart_answer_limit))
        << m_server->output();
    ASSERT_TRUE(pump_server_ticks(keeper, 2 * 60)) << m_server->output();
    ASSERT_TRUE(save(keeper)) << m_server->output();
    const std::string again = state_file(restart_tender_id());
    EXPECT_TRUE(magnet_holds(again)) << "it grabs again\n" << again;
    const std::string kept = spent_parachute(state_file(restart_crate_id()));
    ASSERT_FALSE(kept.empty()) << state_file(restart_crate_id());
    EXPECT_EQ(kept.find("is_open=\"true\""), std::string::npos) << kept;
    expect_no_nan_in("saves");
}

} // namespace
