// The real server program with calm weather and nobody on it for a while: an admin spawns
// the radio buoy pair 800 m apart on the open water of the island's tile and leaves. The
// transmitter's no-sleep part keeps it loaded and ticking, and it keeps the receiver loaded in
// turn: both batteries drain through the stretch at the rate they drain while the admin watches
// (measured in the server's own ticks, which the updates number). The admin then launches the
// sounding rocket, which spends its charge; on a restart on that save with nobody joining, the
// transmitter loads and ticks on its own and keeps the tiles around it awake: the receiver hears
// it again, and the spent rocket stays spent where it landed on the island (it does not fall
// through the ground). Nothing saved is not a number.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "server/requests/tests/boat_pair_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

namespace
{

constexpr std::chrono::milliseconds unattended_answer_limit{20000};
constexpr std::uint32_t ticks_per_second = 60;
constexpr int rocket_landing_saves = 20;
// The last place of a saved charge.
constexpr double charge_unit = 1e-6;

// The number of the newest update the client holds; 0 before the first.
std::uint32_t newest_tick(c_server_test_client& client)
{
    const auto& updates = client.rings().server_updates;
    return updates.empty() ? 0 : updates.back()->tick;
}

// Pumps until the server has numbered `ticks` more updates, however long a loaded machine takes.
bool pump_ticks(c_server_test_client& client, std::uint32_t ticks)
{
    const std::uint32_t from = newest_tick(client);
    return client.pump_until([&] { return newest_tick(client) >= from + ticks; },
                             std::chrono::milliseconds(20000 + 100 * static_cast<std::int64_t>(ticks)));
}

// The battery's charge fraction: the "p_charge" of the battery's electric record.
double saved_battery_charge(const std::string& state)
{
    const std::string battery = server_test::component_record(state, "battery_small");
    const std::string& source = battery.empty() ? state : battery;
    const std::size_t at = source.find(" p_charge=\"");
    return at == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                   : std::stod(source.substr(at + 11));
}

double saved_strength(const std::string& state)
{
    return server_test::attribute_after(state, 0, "signal_strength", "value");
}

double saved_coordinate(const std::string& state, const char* axis)
{
    const std::size_t body = state.find("<b_0>");
    return body == std::string::npos ? std::numeric_limits<double>::quiet_NaN()
                                     : server_test::attribute_after(state, body, "pos", axis);
}

double saved_height(const std::string& state)
{
    return saved_coordinate(state, "y");
}

// The body's place moved less than a millimetre between two saves: asleep, it keeps its transform
// exactly. Slower than the physics' sleeping thresholds it may still be rolling or sliding a few
// millimetres a second and would go on doing so across a restart.
bool saved_at_rest(const std::string& before, const std::string& after)
{
    for (const char* axis : {"x", "y", "z"})
    {
        if (!(std::fabs(saved_coordinate(after, axis) - saved_coordinate(before, axis)) < 0.001))
            return false;
    }
    return true;
}

// The motor's fuel output (absent while 0).
double saved_fuel_output(const std::string& state)
{
    const std::string motor = server_test::component_record(state, "<output_float_1");
    if (motor.empty())
        return 0.0;
    const double value = server_test::attribute_after(motor, 0, "output_float_1", "value");
    return std::isnan(value) ? 0.0 : value;
}

// Both buoys' charges as one save holds them, with the server's tick of the save.
struct buoy_charges
{
    double listener = std::numeric_limits<double>::quiet_NaN();
    double sender = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t tick = 0;
};

// How long each part of the run lasts.
struct unattended_timing
{
    std::uint32_t settle_ticks;
    std::uint32_t watched_ticks;
    std::chrono::seconds away;
    std::uint32_t rocket_lit_ticks;
    std::uint32_t rocket_spent_ticks;
    std::uint32_t rocket_rest_ticks;
};

class ServerRadioUnattended : public server_test::boat_pair_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    std::uint32_t listener_id() const { return spawned_id(0); }
    std::uint32_t sender_id() const { return spawned_id(1); }
    std::uint32_t rocket_id() const { return spawned_id(2); }
    // Its stretches are game time, counted in the server's ticks; the time away is the wall's,
    // which an unpaced server fills with more ticks.
    ServerRadioUnattended() : boat_pair_server("mv_server_radio_unattended_", unattended_answer_limit)
    {
        m_unpaced_ticks = true;
    }

    // The admin is a player of a key file, so that a client made later is the same admin.
    void SetUp() override
    {
        open_folder("mv_server_radio_unattended_");
        m_key_file = m_folder + "keeper.key";
        keeper.emplace(m_key_file);
        write_config(keeper->player_id());
        // Calm air: the wind drives the rocket's flight, and a random wind sometimes carries it off
        // the island into the sea, where it floats and drifts and never comes to rest.
        set_config_switch("override_weather", true);
        start();
        join(*keeper, "Keeper");
    }

    void TearDown() override
    {
        keeper.reset();
        boat_pair_server::TearDown();
    }

    // The admin leaves and the server runs on with nobody for `away`; the server is told at once.
    void leave_for(std::chrono::seconds away)
    {
        keeper.reset();
        run_alone(away);
    }

    // Waits while reading the server's output, so that its pipe never fills.
    void run_alone(std::chrono::seconds time) { (void)m_server->wait_for_output("\x01", time); }

    // The admin joins again; the first update's tick is the server's tick at the join.
    std::uint32_t rejoin()
    {
        keeper.emplace(m_key_file);
        join(*keeper, "Keeper");
        return keeper->rings().server_updates.at(0)->tick;
    }

    // The save's own tick: the clock of the ocean counts the server's ticks. The update the answer
    // came in is later, by far more on an unpaced server on a loaded machine, and differently so
    // from save to save: over a short stretch that would misstate the drain per tick.
    buoy_charges save_charges()
    {
        buoy_charges charges;
        EXPECT_TRUE(save(*keeper)) << m_server->output();
        const double tick = saved_tick();
        EXPECT_TRUE(std::isfinite(tick));
        charges.tick = std::isfinite(tick) ? static_cast<std::uint32_t>(tick) : 0;
        charges.listener = saved_battery_charge(state_file(listener_id()));
        charges.sender = saved_battery_charge(state_file(sender_id()));
        EXPECT_GT(charges.listener, 0.0) << state_file(listener_id());
        EXPECT_GT(charges.sender, 0.0) << state_file(sender_id());
        return charges;
    }

    void expect_strength_from_the_ranges()
    {
        // 1 - 800 / (2000 x both power factors), the batteries nearly full.
        const std::string listener = state_file(listener_id());
        EXPECT_GE(saved_strength(listener), 0.55) << listener;
        EXPECT_LE(saved_strength(listener), 0.63) << listener;
    }

    void expect_sender_kept_awake()
    {
        // The registry record, outside the vehicles' own folder.
        std::string world;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(m_folder + "saves/autosave_server"))
        {
            if (entry.is_regular_file() && entry.path().parent_path().filename() != "vehicles")
                world += file_text(entry.path().string());
        }
        EXPECT_NE(world.find("is_no_sleep=\"true\""), std::string::npos);
    }

    void run(const unattended_timing& timing)
    {
        spawn_by(*keeper, "data/debris/radio_buoy_rx.xml", {230.0, 0.0, -360.0});
        spawn_by(*keeper, "data/debris/radio_buoy_tx.xml", {230.0, 0.0, 440.0});
        ASSERT_TRUE(both_added(*keeper)) << m_server->output();
        ASSERT_TRUE(pump_ticks(*keeper, timing.settle_ticks));
        const buoy_charges first = save_charges();
        expect_strength_from_the_ranges();
        expect_sender_kept_awake();

        // The drain per tick while a player is on.
        ASSERT_TRUE(pump_ticks(*keeper, timing.watched_ticks));
        const buoy_charges watched = save_charges();
        ASSERT_GT(watched.tick, first.tick);
        // A charge is saved to six places: the drains are taken a unit of the last place short.
        const double sender_rate =
            (first.sender - watched.sender - charge_unit) / (watched.tick - first.tick);
        const double listener_rate =
            (first.listener - watched.listener - charge_unit) / (watched.tick - first.tick);
        ASSERT_GT(sender_rate, 0.0) << state_file(sender_id());
        ASSERT_GT(listener_rate, 0.0) << state_file(listener_id());

        const std::uint32_t left_at = newest_tick(*keeper);
        leave_for(timing.away);
        const std::uint32_t joined_at = rejoin();
        ASSERT_TRUE(both_added(*keeper)) << m_server->output();
        const buoy_charges back = save_charges();
        ASSERT_GT(joined_at, left_at);
        // Had they slept through the stretch, only the watched ticks would have drained them:
        // with it they drained at least half the stretch's ticks more.
        const double watched_ticks = (left_at - watched.tick) + (back.tick - joined_at);
        const double away_ticks = joined_at - left_at;
        std::cout << "[ figures  ] away " << away_ticks << " ticks; drained by the sender "
                  << watched.sender - back.sender << " (" << sender_rate * (watched_ticks + away_ticks)
                  << " at the watched rate), by the listener " << watched.listener - back.listener << " ("
                  << listener_rate * (watched_ticks + away_ticks) << ")\n";
        EXPECT_GE(watched.sender - back.sender, sender_rate * (watched_ticks + away_ticks / 2))
            << "away " << away_ticks << " ticks\n"
            << state_file(sender_id());
        EXPECT_GE(watched.listener - back.listener, listener_rate * (watched_ticks + away_ticks / 2))
            << "away " << away_ticks << " ticks\n"
            << state_file(listener_id());
        if (timing.away >= std::chrono::seconds(60))
        {
            EXPECT_GE(first.sender - back.sender, 0.001);
        }
        expect_strength_from_the_ranges();

        spawn_by(*keeper, "data/debris/sounding_rocket.xml", {-40.0, 2.0, 40.0});
        ASSERT_TRUE(all_added(*keeper, 3)) << m_server->output();
        ASSERT_TRUE(pump_ticks(*keeper, timing.rocket_lit_ticks));
        ASSERT_TRUE(save(*keeper)) << m_server->output();
        const std::string lit = state_file(rocket_id());
        EXPECT_NE(lit.find("triggered=\"true\""), std::string::npos) << lit;
        EXPECT_GT(server_test::attribute_after(lit, 0, "r_island_0", "fuel_burned"), 0.0) << lit;
        EXPECT_GE(saved_height(lit), 2.0 + 10.0) << lit;

        ASSERT_TRUE(pump_ticks(*keeper, timing.rocket_spent_ticks));
        ASSERT_TRUE(save(*keeper)) << m_server->output();
        std::string spent = state_file(rocket_id());
        const double capacity = server_test::attribute_after(spent, 0, "r_island_0", "fuel_capacity");
        EXPECT_GT(capacity, 0.0) << spent;
        EXPECT_EQ(server_test::attribute_after(spent, 0, "r_island_0", "fuel_burned"), capacity) << spent;
        EXPECT_EQ(saved_fuel_output(spent), 0.0) << spent;
        // Down again and at rest before the restart: a second's ticks no longer move it (a few
        // saves at most; it rolls or slides a little after it lands, until it falls asleep).
        bool at_rest = false;
        for (int i = 0; i < rocket_landing_saves && !at_rest; ++i)
        {
            ASSERT_TRUE(pump_ticks(*keeper, ticks_per_second));
            ASSERT_TRUE(save(*keeper)) << m_server->output();
            const std::string later = state_file(rocket_id());
            at_rest = saved_at_rest(spent, later);
            spent = later;
        }
        ASSERT_TRUE(at_rest) << spent;
        EXPECT_LT(saved_height(spent), saved_height(lit)) << spent;
        const double landed_height = saved_height(spent);
        expect_no_nan_in("saves");
        expect_no_nan_in("working_server");
        // The restart: the save written on the way down is the one the server starts on.
        keeper.reset();
        stop();
        const double restart_sender = saved_battery_charge(state_file(sender_id()));
        ASSERT_GT(restart_sender, 0.0) << state_file(sender_id());
        start();
        run_alone(timing.away);
        const std::uint32_t restart_joined_at = rejoin();
        ASSERT_TRUE(keeper->pump_until(
            [&]
            {
                return server_test::vehicle_added(*keeper, listener_id()) &&
                       server_test::vehicle_added(*keeper, sender_id()) &&
                       server_test::vehicle_added(*keeper, rocket_id());
            },
            unattended_answer_limit))
            << m_server->output();
        const buoy_charges restarted = save_charges();
        // The updates count from the start: the sender loads and ticks before anyone joins.
        const double restart_watched = restarted.tick - restart_joined_at;
        std::cout << "[ figures  ] after the restart: joined at tick " << restart_joined_at
                  << "; drained by the sender " << restart_sender - restarted.sender << " ("
                  << sender_rate * (restart_watched + restart_joined_at) << " at the watched rate)\n";
        EXPECT_GE(restart_sender - restarted.sender,
                  sender_rate * (restart_watched + restart_joined_at / 2.0))
            << "joined at tick " << restart_joined_at << "\n"
            << state_file(sender_id());
        if (timing.away >= std::chrono::seconds(60))
        {
            EXPECT_GE(restart_sender - restarted.sender, 0.001);
        }
        expect_strength_from_the_ranges();
        expect_sender_kept_awake();

        const std::string resting = state_file(rocket_id());
        ASSERT_TRUE(pump_ticks(*keeper, timing.rocket_rest_ticks));
        ASSERT_TRUE(save(*keeper)) << m_server->output();
        const std::string rested = state_file(rocket_id());
        for (const std::string* text : {&resting, &rested})
        {
            EXPECT_NE(text->find("triggered=\"true\""), std::string::npos) << *text;
            EXPECT_EQ(server_test::attribute_after(*text, 0, "r_island_0", "fuel_burned"),
                      server_test::attribute_after(*text, 0, "r_island_0", "fuel_capacity"))
                << *text;
            EXPECT_EQ(saved_fuel_output(*text), 0.0) << *text;
        }
        // It gains no height, nor does it fall through the island (whose tile the transmitter keeps
        // awake): it rests where it landed.
        EXPECT_LE(saved_height(rested), saved_height(resting) + 0.05) << resting << "\n" << rested;
        EXPECT_NEAR(saved_height(resting), landed_height, 0.05) << resting;
        EXPECT_NEAR(saved_height(rested), landed_height, 0.05) << rested;
        expect_no_nan_in("saves");
        expect_no_nan_in("working_server");
    }

    std::string m_key_file;
    std::optional<c_server_test_client> keeper;
};

// Short stretches: thousands of the unpaced server's ticks without a player on each side of the
// restart (of which the saved buoys tick all from the start), a few seconds of watching. The
// release build runs well over a thousand unpaced ticks a second, the sanitized one far fewer.
TEST_F(ServerRadioUnattended, TheTransmitterTicksWithNobodyOnAndAfterARestart)
{
    const bool release = server_binary() == server_test::release_server_binary();
    run({.settle_ticks = 3 * ticks_per_second,
         .watched_ticks = 2 * ticks_per_second,
         .away = std::chrono::seconds(release ? 1 : 3),
         .rocket_lit_ticks = 2 * ticks_per_second,
         .rocket_spent_ticks = 6 * ticks_per_second,
         .rocket_rest_ticks = 3 * ticks_per_second});
}

// The run with the full times: 10 s before the first save, 60 s without a player on each side of
// the restart, the rocket saved 2 s and 30 s after it is in the scene (about three minutes; a
// "soak" run of tools/dev.sh soak). The time away is the wall's, which only the full minute shows.
class ServerRadioUnattendedSoak : public ServerRadioUnattended
{
};

TEST_F(ServerRadioUnattendedSoak, SixtySecondsWithNobodyOnEachSideOfARestart)
{
    run({.settle_ticks = 10 * ticks_per_second,
         .watched_ticks = 5 * ticks_per_second,
         .away = std::chrono::seconds(60),
         .rocket_lit_ticks = 2 * ticks_per_second,
         .rocket_spent_ticks = 30 * ticks_per_second,
         .rocket_rest_ticks = 3 * ticks_per_second});
}

} // namespace
