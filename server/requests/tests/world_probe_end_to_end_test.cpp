// The real server program with add-ons of the project's own (rom/data/missions/world_probe and
// meteor_flood). Once an admin joined, the probe reads and changes the world's settings, money,
// workbench stock, clock, oil and ocean, starts a tsunami, a tornado and a meteor shower, finds a
// route over open sea, and keeps every result and callback in its g_savedata: "?save" shows them,
// the saved world agrees, and the client heard each disaster once. The flood asks for 10,000
// showers a tick and the client hears at most the budget's meteors in any update.

#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds world_probe_answer_limit{20000};

class ServerWorldProbe : public server_test::vehicle_end_to_end_server
{
protected:
    ServerWorldProbe() : vehicle_end_to_end_server(world_probe_answer_limit) {}
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }

    // The add-ons copied from the checkout's rom and listed in the configuration, one admin; the
    // components are not all unlocked, so that a loot crate pays research points, and lightning is
    // on for the probe to turn off.
    void install(std::initializer_list<const char*> names)
    {
        open_folder("mv_server_world_probe_");
        std::ofstream config(m_folder + "server_config.xml", std::ios::binary);
        config << "<server_data port=\"" << m_port
               << "\" password=\"Harbour\" max_players=\"4\" unlock_components=\"false\" "
                  "lightning=\"true\"><admins><id value=\""
               << static_cast<std::int64_t>(player.player_id()) << "\"/></admins><playlists>";
        for (const char* name : names)
        {
            const std::filesystem::path target = m_folder + "data/missions/" + name;
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/missions" / name, target);
            config << "<path path=\"data/missions/" << name << "\"/>";
        }
        config << "</playlists></server_data>";
        config.close();
        start();
    }

    [[nodiscard]] std::string saved(const std::string& file) const
    {
        return file_text(m_folder + "saves/autosave_server/" + file);
    }

    // The probe's saved value `name` (its text); empty when there is none.
    [[nodiscard]] std::string value(const std::string& name) const
    {
        const std::string data = saved("script_data/0.xml");
        const std::regex pattern("<v (?:type=\"[0-9]+\" )?name=\"" + name + "\" value=\"([^\"]*)\"");
        std::smatch match;
        return std::regex_search(data, match, pattern) ? match[1].str() : std::string();
    }

    [[nodiscard]] double number(const std::string& name) const
    {
        const std::string text = value(name);
        return text.empty() ? std::nan("") : std::stod(text);
    }

    // The events of the kind the player heard, with the tick of the update that carried each.
    template <typename Kind>
    std::vector<std::pair<std::uint64_t, const Kind*>> heard()
    {
        std::vector<std::pair<std::uint64_t, const Kind*>> found;
        for (const auto& update : player.rings().server_updates)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id == Kind::kind_id)
                    found.emplace_back(update->tick, static_cast<const Kind*>(event.get()));
            }
        }
        return found;
    }

    // What the world's fuel trades took from the balance (event 51) in the updates from `first` on.
    double trade_costs_from(std::size_t first)
    {
        double costs = 0.0;
        const auto& updates = player.rings().server_updates;
        for (std::size_t i = first; i < updates.size(); ++i)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : updates.at(i)->events)
            {
                if (event->type_id == c_server_to_client_event_purchase_fuel_from_vehicle::kind_id)
                    costs += static_cast<const c_server_to_client_event_purchase_fuel_from_vehicle&>(*event)
                                 .value_d;
            }
        }
        return costs;
    }

    // The first update that carried the balance (currency, research points); the updates' count
    // when none did.
    std::size_t update_telling(std::uint32_t currency, std::uint32_t research_points)
    {
        const auto& updates = player.rings().server_updates;
        for (std::size_t i = 0; i < updates.size(); ++i)
        {
            for (const vx_owned_ptr<c_server_to_client_event>& event : updates.at(i)->events)
            {
                if (event->type_id != c_server_to_client_event_set_currency::kind_id)
                    continue;
                const auto& told = static_cast<const c_server_to_client_event_set_currency&>(*event);
                if (told.currency == currency && told.research_points == research_points)
                    return i;
            }
        }
        return updates.size();
    }

    c_server_test_client player;
};

// Every saved file of the autosave that holds a number that is not finite.
std::vector<std::string> world_probe_files_with_nan(const std::string& folder)
{
    std::vector<std::string> bad;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    {
        if (entry.is_regular_file() && entry.path().extension() == ".xml" &&
            server_test::holds_nan(file_text(entry.path().string())))
            bad.push_back(entry.path().string());
    }
    return bad;
}

// The path's points "x:z x:z ..." as pairs.
std::vector<std::pair<double, double>> world_probe_points(const std::string& text)
{
    std::vector<std::pair<double, double>> points;
    std::istringstream in(text);
    std::string point;
    while (in >> point)
    {
        const std::size_t colon = point.find(':');
        points.emplace_back(std::stod(point.substr(0, colon)), std::stod(point.substr(colon + 1)));
    }
    return points;
}

TEST_F(ServerWorldProbe, TheProbeSeesAndChangesTheWorldAndTheClientHearsEachDisasterOnce)
{
    ASSERT_NO_FATAL_FAILURE(install({"world_probe"}));
    join(player, "Prober");
    player.notify_waiting_to_spawn();
    ASSERT_TRUE(save_until(
        player, [&] { return value("done") == "true"; }, 30, world_probe_answer_limit))
        << saved("script_data/0.xml") << m_server->output();
    // Ten seconds of the server's time later, the save the checks read.
    ASSERT_TRUE(pump_server_ticks(player, ticks_in(std::chrono::seconds(10))));
    ASSERT_TRUE(save(player));

    // The settings as read before the changes: 37 keys, the starting money not among them.
    EXPECT_EQ(value("settings_count"), "37");
    EXPECT_EQ(value("settings_starting_currency"), "nil");
    EXPECT_EQ(value("settings_lightning"), "true");
    // Stock: the start island's as set, an ocean tile's untouched.
    EXPECT_EQ(value("start_name"), "data/tiles/island12.xml");
    EXPECT_EQ(value("stock"), "1,2,1000.000,50.000");
    EXPECT_EQ(value("ocean_found"), "true");
    EXPECT_EQ(value("stock_untouched"), "100,0,5000.000,2000.000");

    // The clock: the probe's hour and minute (with the percent they came from) stand a little
    // before the time of day the save keeps.
    const std::string scene = saved("scene.xml");
    const auto game_value = [&](const char* name)
    {
        const double v = server_test::attribute_after(scene, 0, "game_data", name);
        return std::isnan(v) ? 0.0 : v; // a zero is left out of the save
    };
    const double probe_minutes = number("hour") * 60.0 + number("minute");
    const double saved_minutes = game_value("hour") * 60.0 + game_value("minute");
    EXPECT_NEAR(number("percent") * 24.0 * 60.0, probe_minutes, 1.0);
    EXPECT_LE(probe_minutes, saved_minutes);
    EXPECT_GE(probe_minutes + 120.0, saved_minutes) << "ten seconds and a little are minutes of the day";
    // The date value is the formula on the date returned.
    int day = 0;
    int month = 0;
    int year = 0;
    ASSERT_EQ(std::sscanf(value("date").c_str(), "%d,%d,%d", &day, &month, &year), 3) << value("date");
    const int y = month < 3 ? year - 1 : year;
    const int m = month < 3 ? month + 12 : month;
    EXPECT_EQ(number("date_value"), (153 * m - 457) / 5 + day + 365 * y + y / 4 - y / 100 + y / 400 - 742234);

    // Disasters: the strong tsunami ran at 1, the weaker one was refused; one of each heard.
    EXPECT_EQ(value("tsunami_strong"), "true");
    EXPECT_EQ(value("tsunami_weak"), "false");
    EXPECT_EQ(value("tsunami_heard"), "1");
    EXPECT_EQ(number("tsunami_magnitude"), 1.0);
    EXPECT_EQ(value("tornado"), "true");
    EXPECT_EQ(value("tornado_heard"), "1");
    EXPECT_EQ(value("shower"), "true");
    EXPECT_EQ(value("meteor_heard"), "1") << "the shower's small meteors are not heard";
    // Oil: some where it was put, none where a negative amount was.
    EXPECT_GT(number("oil"), 0.0);
    EXPECT_EQ(number("oil_negative"), 0.0);
    // A route of steps no longer than a cell's diagonal with its scatter, from one end to the other.
    const std::vector<std::pair<double, double>> path = world_probe_points(value("path"));
    ASSERT_GE(path.size(), 2u) << value("path_tries") << " tries";
    const std::vector<std::pair<double, double>> ends =
        world_probe_points(value("path_from") + " " + value("path_to"));
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(std::hypot(ends[1].first - ends[0].first, ends[1].second - ends[0].second), 20000.0, 500.0);
    EXPECT_LT(std::hypot(path.front().first - ends[0].first, path.front().second - ends[0].second), 1500.0);
    EXPECT_LT(std::hypot(path.back().first - ends[1].first, path.back().second - ends[1].second), 1500.0);
    // Neighbouring nodes are at most a cell's diagonal apart (1414 m) and each waypoint is scattered
    // up to 40 m on each axis: consecutive points at most 1414 + 2 x 40 x sqrt(2) = 1528 m apart.
    constexpr double longest_step = 1414.3 + 2.0 * 40.0 * 1.41422;
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_LE(std::hypot(path[i].first - path[i - 1].first, path[i].second - path[i - 1].second),
                  longest_step)
            << i;

    // The settings as changed: lightning off at once, the sunrise as before, in the script and in
    // the save (0.25 is left out as the default); the money as set less what the start island's
    // fuel trades took since.
    EXPECT_EQ(value("lightning_after_set"), "false");
    EXPECT_EQ(value("sunrise_after_set"), value("settings_sunrise"));
    const double sunrise = server_test::attribute_after(scene, 0, "game_mode_settings", "sunrise");
    EXPECT_NEAR(std::isnan(sunrise) ? 0.25 : sunrise, number("settings_sunrise"), 1e-6);
    // Saved off (the key is left out when false).
    const std::size_t mode_settings = scene.find("<game_mode_settings");
    ASSERT_NE(mode_settings, std::string::npos);
    EXPECT_NE(attribute_in_tag(scene, mode_settings, "lightning"), "true")
        << scene.substr(mode_settings, scene.find('>', mode_settings) - mode_settings);
    const std::size_t told = update_telling(12345u, 67u);
    ASSERT_LT(told, player.rings().server_updates.size()) << "event 95 with 12345 and 67";
    const double currency = server_test::attribute_after(scene, 0, "game_data", "currency");
    EXPECT_EQ(currency, 12345.0 - trade_costs_from(told));
    EXPECT_EQ(server_test::attribute_after(scene, 0, "game_data", "research_points"), 67.0);

    // The client heard the probe's one wave, one tornado and the shower's 11 meteors in one tick
    // (the join told it of the calm sea's event before).
    std::size_t waves = 0;
    for (const auto& [tick, event] : heard<c_server_to_client_event_spawn_rogue_wave>())
        waves +=
            event->origin[0].as<float>() == -20000.0f && event->origin[1].as<float>() == 20000.0f ? 1 : 0;
    EXPECT_EQ(waves, 1u);
    EXPECT_EQ(heard<c_server_to_client_event_spawn_tornado>().size(), 1u);
    const auto meteors = heard<c_server_to_client_event_spawn_meteor>();
    ASSERT_EQ(meteors.size(), 11u);
    EXPECT_EQ(meteors.front().first, meteors.back().first);

    // The player collects the crate the probe put by the character: the next save's balances
    // moved by the rewards heard, at most one entry of each kind, research first.
    ASSERT_EQ(value("loot_spawned"), "true");
    const std::size_t before_loot = player.rings().server_updates.size();
    const auto loot = static_cast<std::uint32_t>(number("loot_id"));
    player.queue_requests(
        [loot](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_collect_loot>();
            request->object_id = loot;
            requests.push(std::move(request));
        });
    ASSERT_TRUE(player.pump_until([&] { return !heard<c_server_to_client_event_give_rewards>().empty(); },
                                  world_probe_answer_limit));
    ASSERT_EQ(heard<c_server_to_client_event_give_rewards>().size(), 1u);
    const vx_ring_array<c_reward_entry>& rewards =
        heard<c_server_to_client_event_give_rewards>()[0].second->rewards;
    ASSERT_GE(rewards.size(), 1u);
    ASSERT_LE(rewards.size(), 2u);
    std::uint32_t research = 0;
    std::uint32_t money_reward = 0;
    for (std::uint32_t i = 0; i < rewards.size(); ++i)
    {
        const c_reward_entry& entry = rewards.at(i);
        ASSERT_TRUE(entry.type == 1u || entry.type == 2u) << entry.type;
        std::uint32_t& amount = entry.type == 2u ? research : money_reward;
        EXPECT_EQ(amount, 0u) << "one entry of each kind";
        amount = entry.amount;
        if (entry.type == 2u)
            EXPECT_EQ(i, 0u) << "research first";
    }
    std::cout << "[ measure  ] the crate paid " << research << " research points and " << money_reward
              << " money\n";
    // Not every component is unlocked: research is paid.
    EXPECT_TRUE(research == 6 || research == 9 || research == 12) << research;
    ASSERT_TRUE(pump_server_ticks(player, 10));
    ASSERT_TRUE(save(player));
    const std::string after = saved("scene.xml");
    EXPECT_EQ(server_test::attribute_after(after, 0, "game_data", "research_points"), 67.0 + research);
    EXPECT_EQ(server_test::attribute_after(after, 0, "game_data", "currency"),
              currency + money_reward - trade_costs_from(before_loot));

    EXPECT_EQ(world_probe_files_with_nan(m_folder + "saves"), std::vector<std::string>{});
}

TEST_F(ServerWorldProbe, AShowerFloodIsHeldToTheSpawnBudgetAndTheServerKeepsItsPace)
{
    ASSERT_NO_FATAL_FAILURE(install({"meteor_flood"}));
    join(player, "Watcher");
    ASSERT_TRUE(player.pump_until(
        [&]
        {
            m_server->read_available();
            return !heard<c_server_to_client_event_spawn_meteor>().empty();
        },
        world_probe_answer_limit))
        << m_server->output();
    // Server ticks heard over two wall seconds beside the flood.
    const std::uint32_t first_tick = heard_tick(player);
    const auto from = std::chrono::steady_clock::now();
    const auto until = from + std::chrono::seconds(2);
    (void)player.pump_until(
        [&]
        {
            m_server->read_available();
            return std::chrono::steady_clock::now() >= until;
        },
        std::chrono::seconds(4));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double rate = (heard_tick(player) - first_tick) / seconds;
    std::cout << "[ measure  ] server ticks a second beside the shower flood: " << rate << "\n";
    RecordProperty("ticks_per_second_beside_the_shower_flood", std::to_string(rate));
    // Checked on the release build of a quiet machine (MV_PACE_CHECKS), printed otherwise.
    if (server_binary() == server_test::release_server_binary() && std::getenv("MV_PACE_CHECKS") != nullptr)
        EXPECT_GE(rate, 59.0);

    // Each tick's update carries at most the budget's showers of 11 meteors each.
    std::map<std::uint64_t, std::size_t> per_tick;
    for (const auto& [tick, event] : heard<c_server_to_client_event_spawn_meteor>())
        ++per_tick[tick];
    std::size_t most = 0;
    for (const auto& [tick, count] : per_tick)
        most = std::max(most, count);
    std::cout << "[ measure  ] meteors in the fullest tick: " << most << " over " << per_tick.size()
              << " ticks\n";
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 64u * 11u);
    ASSERT_TRUE(save(player));
    EXPECT_EQ(world_probe_files_with_nan(m_folder + "saves"), std::vector<std::string>{});
}

} // namespace
