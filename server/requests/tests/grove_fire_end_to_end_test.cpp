// The real server program with its default settings on a new world with the "grove_fire" add-on
// (kept with the environment tests), which lights a fire at the grove's edge: the fire sets a grove
// tree alight, which a joined player hears of (event 60 of kind 1); the fire spreads through the
// grove in the saves, where only defined state bits stand; the add-on is told of the forest fire at
// the grove group's middle; the temperature sensor of the thermo box among the trees reads the air
// until a neighbouring tree burns hot; a player joining later is sent the states as they stand; and
// after a restart on a save the fires go on.
//
// ServerGroveFire runs the server's ticks back to back over the first minutes of game time (counted
// in the server's ticks); ServerGroveFireSoak plays the whole twelve minutes at the real pace and
// checks the pace too.

#include "engine/core/tests/file_text.h"
#include "game/session/testing/c_server_test_client.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/admin_vehicle_end_to_end_server.h"
#include "server/requests/tests/tree_stream_states.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds grove_fire_answer_limit{20000};
constexpr std::uint32_t ticks_a_minute = 3600;
constexpr std::uint32_t save_every = 1800;
const vx_vec3d thermo_box_at{122.5, 2.0, 122.5};
// The grove trees at (120 | 125, 1.5, 120 | 125) around the box: rows and columns 16 and 17 of
// the grove's 20 x 20 after the island's three trees.
constexpr std::array<std::uint32_t, 4> box_neighbours{3 + 16 * 20 + 16, 3 + 16 * 20 + 17, 3 + 17 * 20 + 16,
                                                      3 + 17 * 20 + 17};
// The thermo box's temperature sensor: its tenth component.
constexpr int thermo_sensor = 9;

constexpr std::uint16_t fire_level(std::uint16_t state)
{
    return state & 0x00FF;
}
constexpr bool burnt(std::uint16_t state)
{
    return (state & 0x0100) != 0;
}

// The sensor's saved output (a component record leaves out an output of 0); NaN when the record is
// missing.
double saved_sensor_output(const std::string& state, int index)
{
    const std::string name = "c_" + std::to_string(index);
    std::size_t at = state.find("<" + name + " ");
    if (at == std::string::npos)
        at = state.find("<" + name + ">");
    if (at == std::string::npos)
        return std::nan("");
    const std::size_t end = state.find("</" + name + ">", at);
    const std::string record = state.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (record.find("<output_float_1") == std::string::npos)
        return 0.0;
    return server_test::attribute_after(record, 0, "output_float_1", "value");
}

struct heard_ignition
{
    std::uint32_t tree_index = 0;
    std::uint32_t tick = 0;
};

std::vector<heard_ignition> ignitions_heard(c_server_test_client& client)
{
    std::vector<heard_ignition> heard;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_update_tree::kind_id)
                continue;
            const auto& e = static_cast<const c_server_to_client_event_update_tree&>(*event);
            if (e.action == 1 && e.tile_group == 0)
                heard.push_back({e.tree_index, static_cast<std::uint32_t>(update->tick)});
        }
    }
    return heard;
}

// How long a run plays, in game time.
struct grove_fire_run
{
    std::uint32_t saving_ticks = 0;
    std::uint32_t after_restart_ticks = 0;
    // The whole stretch: the fire has spread and burnt trees out by its end.
    bool whole = false;
};

class grove_fire_server : public server_test::admin_vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    grove_fire_server() : admin_vehicle_end_to_end_server(grove_fire_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_grove_fire_");
        m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
        install_addon("../../../world/environment/tests/addons/grove_fire", "grove_fire",
                      {"playlist.xml", "script.lua"}, {admin().player_id()});
        start();
        join(admin(), "Keeper");
    }

    std::string saved(const char* file) const
    {
        return file_text(m_folder + "saves/autosave_server/" + file);
    }
    std::vector<std::uint16_t> saved_states() const
    {
        return server_test::island_tree_states(saved("tree_state.bin"));
    }
    // No file of the server's folder holds "nan" or "inf".
    void expect_no_nan_in_folder() const
    {
        EXPECT_EQ(server_test::xml_files_holding_nan(m_folder), std::vector<std::string>{});
    }
    // Pumps both players until `done` holds or the admin heard the server reach `last_tick`; each
    // answer limit of the wall's time must bring some ticks (a stall guard).
    template <typename Done>
    bool pump_all_until(std::uint32_t last_tick, Done&& done)
    {
        for (;;)
        {
            const std::uint32_t from = heard_tick(admin());
            if (pump_all([&] { return done() || heard_tick(admin()) >= last_tick; }))
                return true;
            if (heard_tick(admin()) == from)
                return false;
        }
    }
    bool pump_all_to_tick(std::uint32_t tick)
    {
        return pump_all_until(tick, [] { return false; });
    }
    // The pace between two points: server ticks heard a wall second.
    void note_pace(std::uint32_t ticks, std::chrono::steady_clock::duration wall)
    {
        const double seconds = std::chrono::duration<double>(wall).count();
        if (seconds <= 0.0)
            return;
        const double rate = ticks / seconds;
        if (m_paced)
            std::cout << "[ measure  ] " << ticks << " server ticks in " << seconds << " s: " << rate
                      << " a second\n";
        m_slowest = std::min(m_slowest, rate);
        m_fastest = std::max(m_fastest, rate);
    }

    std::uint32_t spawn_thermo_box();
    void play_saves(const grove_fire_run& run, std::uint32_t start_tick, std::uint32_t box);
    void latecomer_hears_the_states();
    void restart_keeps_the_fires(const grove_fire_run& run);
    void play(const grove_fire_run& run);

    bool m_paced = false;
    // The most standing trees burning in one save.
    std::uint32_t m_most_burning = 0;
    double m_slowest = 1.0e9;
    double m_fastest = 0.0;
};

std::uint32_t grove_fire_server::spawn_thermo_box()
{
    admin().queue_requests(
        [](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_debug_spawn_vehicle>();
            request->transform.set_translation(thermo_box_at);
            request->file_path = vx_string("data/debris/thermo_box.xml");
            requests.push(std::move(request));
        });
    return all_added(admin(), 1) ? spawned_id(0) : 0;
}

// Saves every 30 s of game time: defined bits only, the box's sensor cool while none of its
// neighbours burns and hot in the first save where one burns above level 200.
void grove_fire_server::play_saves(const grove_fire_run& run, std::uint32_t start_tick, std::uint32_t box)
{
    std::uint32_t most_alight = 0;
    std::uint32_t burnt_trees = 0;
    m_most_burning = 0;
    bool cool_seen = false;
    bool hot_checked = false;
    auto wall = std::chrono::steady_clock::now();
    std::uint32_t from = heard_tick(admin());
    for (std::uint32_t tick = from; heard_tick(admin()) < start_tick + run.saving_ticks;)
    {
        ASSERT_TRUE(save_all()) << m_server->output();
        const std::vector<std::uint16_t> states = saved_states();
        ASSERT_EQ(states.size(), server_test::island_tree_count);
        std::uint32_t alight = 0;
        burnt_trees = 0;
        for (const std::uint16_t state : states)
        {
            EXPECT_EQ(state & ~0x07FF, 0) << "only the defined bits";
            alight += fire_level(state) != 0 || burnt(state) ? 1u : 0u;
            burnt_trees += burnt(state) ? 1u : 0u;
        }
        most_alight = std::max(most_alight, alight);
        std::uint32_t burning = 0;
        for (const std::uint16_t state : states)
            burning += fire_level(state) != 0 && (state & 0x0200) == 0 ? 1u : 0u;
        m_most_burning = std::max(m_most_burning, burning);
        bool any_burning = false;
        bool any_hot = false;
        for (const std::uint32_t n : box_neighbours)
        {
            any_burning |= fire_level(states[n]) != 0;
            any_hot |= fire_level(states[n]) > 200;
        }
        const double reading = saved_sensor_output(state_file(box), thermo_sensor);
        std::cout << "[ measure  ] save at tick " << heard_tick(admin()) - start_tick << ": " << alight
                  << " trees alight or burnt, " << burnt_trees << " burnt, sensor " << reading << "\n";
        EXPECT_TRUE(std::isfinite(reading));
        if (!any_burning)
        {
            EXPECT_LT(reading, 40.0) << "none of the box's trees burns";
            cool_seen = true;
        }
        if (any_hot && !hot_checked)
        {
            std::cout << "[ measure  ] the first save with a neighbour of the box above level 200\n";
            EXPECT_GT(reading, 100.0) << "a tree beside the box burns above level 200";
            hot_checked = true;
        }
        tick += save_every;
        ASSERT_TRUE(pump_all_to_tick(tick)) << m_server->output();
        const auto now = std::chrono::steady_clock::now();
        note_pace(heard_tick(admin()) - from, now - wall);
        wall = now;
        from = heard_tick(admin());
    }
    EXPECT_TRUE(cool_seen);
    std::cout << "[ measure  ] most trees alight or burnt " << most_alight << ", burnt at the end "
              << burnt_trees << "; a neighbour of the box above level 200 in a save: " << hot_checked << "\n";
    EXPECT_GE(most_alight, run.whole ? 20u : 1u);
    if (run.whole)
    {
        EXPECT_GE(burnt_trees, 1u);
        EXPECT_TRUE(hot_checked);
    }
}

// A player joining is sent the states as they stand: between the save before its join and the
// save after it, tree by tree.
void grove_fire_server::latecomer_hears_the_states()
{
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::vector<std::uint16_t> before = saved_states();
    m_watcher = std::make_unique<c_server_test_client>();
    join(*m_watcher, "Latecomer");
    ASSERT_TRUE(pump_all([&] { return !server_test::tree_stream_sent(*m_watcher).empty(); }))
        << m_server->output();
    const std::vector<std::uint16_t> sent =
        server_test::island_tree_states(server_test::tree_stream_sent(*m_watcher));
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::vector<std::uint16_t> after = saved_states();
    ASSERT_EQ(sent.size(), server_test::island_tree_count);
    ASSERT_EQ(before.size(), server_test::island_tree_count);
    ASSERT_EQ(after.size(), server_test::island_tree_count);
    std::uint32_t same = 0;
    for (std::uint32_t i = 0; i < server_test::island_tree_count; ++i)
    {
        // Each mark (alight, burnt, fallen) once set stays set.
        const auto marks = [](std::uint16_t s) {
            return (fire_level(s) != 0 || burnt(s) ? 1u : 0u) | (burnt(s) ? 2u : 0u) | (s & 0x0200 ? 4u : 0u);
        };
        EXPECT_EQ(marks(before[i]) & ~marks(sent[i]), 0u) << i << ": " << before[i] << " then " << sent[i];
        EXPECT_EQ(marks(sent[i]) & ~marks(after[i]), 0u) << i << ": " << sent[i] << " then " << after[i];
        if (after[i] == 0)
            EXPECT_EQ(sent[i], 0) << i;
        same += sent[i] == before[i] ? 1u : 0u;
    }
    std::cout << "[ measure  ] the latecomer's states: " << same << " of " << server_test::island_tree_count
              << " as saved before its join\n";
}

// After a restart on the last save, every standing tree burning in it has moved on.
void grove_fire_server::restart_keeps_the_fires(const grove_fire_run& run)
{
    m_watcher.reset();
    stop();
    const std::vector<std::uint16_t> restart_states = saved_states();
    m_admin = std::make_unique<c_server_test_client>(m_folder + "admin.key");
    start();
    join(admin(), "Keeper");
    const std::uint32_t from = heard_tick(admin());
    const auto wall = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump_all_to_tick(from + run.after_restart_ticks)) << m_server->output();
    note_pace(heard_tick(admin()) - from, std::chrono::steady_clock::now() - wall);
    ASSERT_TRUE(save_all()) << m_server->output();
    const std::vector<std::uint16_t> later = saved_states();
    ASSERT_EQ(later.size(), server_test::island_tree_count);
    ASSERT_EQ(restart_states.size(), server_test::island_tree_count);
    std::uint32_t burning_at_restart = 0;
    for (std::uint32_t i = 0; i < server_test::island_tree_count; ++i)
    {
        // A fallen tree's fire went with its fallen body, which is not saved: its state keeps the
        // level it fell with.
        if (fire_level(restart_states[i]) == 0 || (restart_states[i] & 0x0200) != 0)
            continue;
        ++burning_at_restart;
        EXPECT_NE(later[i], restart_states[i]) << i;
    }
    std::cout << "[ measure  ] " << burning_at_restart << " trees burning in the restart's save\n";
    EXPECT_GT(burning_at_restart, 0u);
}

void grove_fire_server::play(const grove_fire_run& run)
{
    const std::uint32_t start_tick = heard_tick(admin());
    const std::uint32_t box = spawn_thermo_box();
    ASSERT_NE(box, 0u) << m_server->output();

    // A grove tree catches within 4 minutes.
    ASSERT_TRUE(
        pump_all_until(start_tick + 4 * ticks_a_minute, [&] { return !ignitions_heard(admin()).empty(); }))
        << m_server->output();
    ASSERT_FALSE(ignitions_heard(admin()).empty()) << "no tree caught within 4 minutes";
    const heard_ignition first = ignitions_heard(admin()).front();
    std::cout << "[ measure  ] tree " << first.tree_index << " caught " << (first.tick - start_tick)
              << " server ticks after the start\n";
    EXPECT_GE(first.tree_index, 3u) << "a grove tree";

    ASSERT_NO_FATAL_FAILURE(play_saves(run, start_tick, box));

    // The add-on is told of a forest fire once its group has 6 trees burning: at the grove group's
    // bounds centre.
    const std::string data = saved("script_data/0.xml");
    const std::size_t spawned = data.find("name=\"spawned\"");
    ASSERT_NE(spawned, std::string::npos) << data;
    const std::size_t call = data.find("<t key_type=\"0\" name=\"1\">", spawned);
    if (m_most_burning >= 6 || run.whole)
    {
        ASSERT_NE(call, std::string::npos) << "onForestFireSpawned was called\n" << data;
        const auto value = [&](const char* name)
        {
            const std::string key = std::string(" name=\"") + name + "\" value=\"";
            const std::size_t at = data.find(key, call);
            return at == std::string::npos ? std::nan("") : std::stod(data.substr(at + key.size()));
        };
        std::cout << "[ measure  ] onForestFireSpawned at (" << value("x") << ", " << value("y") << ", "
                  << value("z") << ")\n";
        EXPECT_NEAR(value("x"), 37.5, 1.0);
        EXPECT_NEAR(value("y"), 8.0, 1.0);
        EXPECT_NEAR(value("z"), 57.5, 1.0);
    }
    else
    {
        std::cout << "[ measure  ] at most " << m_most_burning
                  << " trees burning in a save: too few for a forest fire\n";
    }

    ASSERT_NO_FATAL_FAILURE(latecomer_hears_the_states());
    ASSERT_NO_FATAL_FAILURE(restart_keeps_the_fires(run));
    if (m_paced)
    {
        std::cout << "[ measure  ] server ticks a second over each stretch between saves: " << m_slowest
                  << " to " << m_fastest << "\n";
        RecordProperty("slowest_ticks_per_second", std::to_string(m_slowest));
        // A tick rate of 60 runs on a 16 ms period: 62.5 ticks a second, within 1 throughout.
        if (server_binary() == server_test::release_server_binary())
        {
            EXPECT_GE(m_slowest, 62.5 - 1.0);
            EXPECT_LE(m_fastest, 62.5 + 1.0);
        }
    }
    expect_no_nan_in_folder();
}

// The server's ticks back to back over the first minutes: a tree catches, the fire spreads, the
// latecomer and the restart carry the states.
class ServerGroveFire : public grove_fire_server
{
protected:
    ServerGroveFire() { m_unpaced_ticks = true; }
};

TEST_F(ServerGroveFire, ATreeCatchesTheSavesKeepItAndALatecomerAndARestartCarryTheFire)
{
    play({4200, 600, false});
}

// The whole twelve minutes of saves and two after a restart, at the real pace.
class ServerGroveFireSoak : public grove_fire_server
{
protected:
    ServerGroveFireSoak() { m_paced = true; }
};

TEST_F(ServerGroveFireSoak, TheFireBurnsThroughTheGroveOverTwelveMinutesAtAnEvenPace)
{
    play({12 * ticks_a_minute, 2 * ticks_a_minute, true});
}

} // namespace
