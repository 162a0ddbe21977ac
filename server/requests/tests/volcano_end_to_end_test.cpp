// The real server program with its default settings and an add-on of the project's own
// ("volcano_watch", kept with the environment's tests) that counts the eruptions it is told of. A
// new world keeps one volcano per volcano tile; the admin stands near the big one and asks for an
// eruption at its own position: both clients hear it once, a plain player's ask is refused with
// one line. Saves through the rumble, the eruption and after it show the volcano's state in the
// server's ticks; a restart on a save taken mid-eruption finishes it.

#include "engine/core/tests/file_text.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds volcano_answer_limit{20000};
// The server paces its ticks at 4 ms: the eruption's minute of game time passes in a quarter.
constexpr std::uint32_t volcano_tick_ms = 4;
constexpr const char* volcano_autosave = "saves/autosave_server/";

// One saved volcano: its element's text ("<volcano ...>...</volcano>").
struct saved_volcano
{
    std::int32_t tile_x = 0;
    std::int32_t tile_z = 0;
    std::string text;

    // The attribute's value, or `fallback` when the save left it out (it equals its default).
    [[nodiscard]] double value(const char* name, double fallback = 0.0) const
    {
        std::smatch match;
        const std::string head = text.substr(0, text.find('>'));
        if (!std::regex_search(head, match, std::regex(std::string(" ") + name + "=\"([^\"]*)\"")))
            return fallback;
        return std::stod(match[1].str());
    }
    [[nodiscard]] bool flag(const char* name, bool fallback) const
    {
        std::smatch match;
        const std::string head = text.substr(0, text.find('>'));
        if (!std::regex_search(head, match, std::regex(std::string(" ") + name + "=\"([a-z]*)\"")))
            return fallback;
        return match[1].str() == "true";
    }
};

std::vector<saved_volcano> saved_volcanoes(const std::string& scene)
{
    std::vector<saved_volcano> found;
    const std::size_t list = scene.find("<volcanos>");
    const std::size_t list_end = scene.find("</volcanos>");
    if (list == std::string::npos || list_end == std::string::npos)
        return found;
    const std::regex tile("<tile_pos( x=\"(-?[0-9]+)\")?( y=\"(-?[0-9]+)\")?/>");
    for (std::size_t at = scene.find("<volcano", list + 1); at != std::string::npos && at < list_end;
         at = scene.find("<volcano", at + 1))
    {
        if (scene.compare(at, 9, "<volcanos") == 0)
            continue;
        const std::size_t end = scene.find("</volcano>", at);
        saved_volcano volcano;
        volcano.text = scene.substr(at, end - at);
        std::smatch match;
        if (std::regex_search(volcano.text, match, tile))
        {
            volcano.tile_x = match[2].matched ? std::stoi(match[2].str()) : 0;
            volcano.tile_z = match[4].matched ? std::stoi(match[4].str()) : 0;
        }
        found.push_back(volcano);
    }
    return found;
}

std::optional<saved_volcano> volcano_of(const std::string& scene, std::int32_t x, std::int32_t z)
{
    for (const saved_volcano& volcano : saved_volcanoes(scene))
    {
        if (volcano.tile_x == x && volcano.tile_z == z)
            return volcano;
    }
    return std::nullopt;
}

// The value of g_savedata's `name` in a saved script data file; NaN when absent.
double saved_script_value(const std::string& text, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"")))
        return std::nan("");
    return std::stod(match[1].str());
}

template <typename Event>
std::vector<std::pair<std::uint64_t, const Event*>> volcano_heard(c_server_test_client& client)
{
    std::vector<std::pair<std::uint64_t, const Event*>> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id == Event::kind_id)
                found.emplace_back(update->tick, static_cast<const Event*>(event.get()));
        }
    }
    return found;
}

class ServerVolcano : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerVolcano() : vehicle_end_to_end_server(volcano_answer_limit) { m_tick_ms = volcano_tick_ms; }

    void SetUp() override
    {
        open_folder("mv_server_volcano_");
        const std::filesystem::path addon = m_folder + "data/missions/volcano_watch";
        std::filesystem::create_directories(addon);
        for (const char* file : {"playlist.xml", "script.lua"})
            std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) /
                                           "world/environment/tests/addons/volcano_watch" / file,
                                       addon / file);
        write_volcano_config(admin.player_id(), "");
        start();
    }

    // The default settings with one admin, the add-on and the save to load ("": a new world).
    void write_volcano_config(std::uint64_t admin_id, const char* save_name)
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary | std::ios::trunc)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\""
            << (save_name[0] != 0 ? std::string(" save_name=\"") + save_name + "\"" : std::string())
            << "><admins><id value=\"" << static_cast<std::int64_t>(admin_id)
            << "\"/></admins><playlists><path "
               "path=\"data/missions/volcano_watch\"/></playlists></server_data>";
    }

    // Saves and gives the scene and the server's tick it was saved at.
    std::string save_scene(c_server_test_client& client, double& tick)
    {
        EXPECT_TRUE(save(client)) << m_server->output();
        tick = saved_tick();
        return file_text(m_folder + volcano_autosave + "scene.xml");
    }

    void pump_both(std::uint32_t ticks)
    {
        const std::uint32_t from = heard_tick(admin);
        ASSERT_TRUE(admin.pump_until(
            [&]
            {
                plain.pump();
                return heard_tick(admin) >= from + ticks;
            },
            m_answer_limit));
    }

    void expect_nothing_not_finite(const std::string& folder) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder + folder))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
        }
    }

    c_server_test_client admin;
    c_server_test_client plain;
    c_server_test_client returning;
};

TEST_F(ServerVolcano, AnAdminsEruptionRumblesRunsAndCoolsAndARestartFinishesIt)
{
    join(admin, "Keeper");
    join(plain, "Diver");
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            plain.pump();
            return admin.own_character() != 0 && plain.own_character() != 0;
        },
        m_answer_limit));
    double tick = 0.0;
    const std::string first = save_scene(admin, tick);
    const std::vector<saved_volcano> volcanoes = saved_volcanoes(first);
    ASSERT_FALSE(volcanoes.empty()) << first.substr(0, 2000);
    std::set<std::pair<std::int32_t, std::int32_t>> tiles;
    const saved_volcano* big = nullptr;
    const saved_volcano* smoking = nullptr;
    for (const saved_volcano& volcano : volcanoes)
    {
        EXPECT_TRUE(tiles.insert({volcano.tile_x, volcano.tile_z}).second)
            << "two records of tile " << volcano.tile_x << ", " << volcano.tile_z;
        if (volcano.value("eruption_radius") == 300.0)
            big = &volcano;
        if (!volcano.flag("is_eruption_capable", true))
            smoking = &volcano;
    }
    ASSERT_NE(big, nullptr) << first;
    ASSERT_NE(smoking, nullptr) << first;
    EXPECT_TRUE(big->flag("is_eruption_capable", true));
    EXPECT_NEAR(smoking->value("volcanic_heat"), 0.2, 1e-6);
    // The corner tile lies one cell west and one north of the centre.
    EXPECT_EQ(smoking->tile_x, big->tile_x - 1);
    EXPECT_EQ(smoking->tile_z, big->tile_z + 1);
    const std::int32_t tile_x = big->tile_x;
    const std::int32_t tile_z = big->tile_z;
    RecordProperty("volcano_tile", std::to_string(tile_x) + " " + std::to_string(tile_z));

    // The admin moves 400 m east of the crater, on its tile, and stands there: the server adds
    // the tile to the admin's world and simulates it.
    const vx_vec3d stand{1000.0 * tile_x + 400.0, 5.0, 1000.0 * tile_z};
    ASSERT_TRUE(server_test::stand_until(
        admin, stand,
        [&]
        {
            plain.pump();
            for (const auto& [at, added] : volcano_heard<c_server_to_client_event_add_tile>(admin))
            {
                if (added->tile_x == tile_x && added->tile_z == tile_z)
                    return true;
            }
            return false;
        },
        m_answer_limit))
        << m_server->output();
    // Its state comes once it simulates.
    admin.request_tile_state(tile_x, tile_z);
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            plain.pump();
            for (const auto& [at, state] : volcano_heard<c_server_to_client_event_update_tile_state>(admin))
            {
                if (state->tile_x == tile_x && state->tile_z == tile_z)
                    return true;
            }
            return false;
        },
        m_answer_limit))
        << m_server->output();

    // A plain player's ask: one line, nothing sent.
    plain.queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_spawn_volcanic_eruption>();
            request->position = stand;
            requests.push(std::move(request));
        });
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            plain.pump();
            return count_of(m_server->output(), "Dropped request 62 of peer") >= 1;
        },
        m_answer_limit))
        << m_server->output();
    pump_both(60);
    EXPECT_EQ(count_of(m_server->output(), "Dropped request 62 of peer"), 1u);
    EXPECT_TRUE(volcano_heard<c_server_to_client_event_spawn_volcanic_eruption>(admin).empty());

    // The admin's ask at its own position: both hear the big volcano's tile, once.
    admin.queue_requests(
        [&](c_client_to_server_request_queue& requests)
        {
            auto request = vx_make_owned<c_client_to_server_request_spawn_volcanic_eruption>();
            request->position = stand;
            requests.push(std::move(request));
        });
    ASSERT_TRUE(admin.pump_until(
        [&]
        {
            plain.pump();
            return !volcano_heard<c_server_to_client_event_spawn_volcanic_eruption>(admin).empty() &&
                   !volcano_heard<c_server_to_client_event_spawn_volcanic_eruption>(plain).empty();
        },
        m_answer_limit))
        << m_server->output();
    const auto eruptions = volcano_heard<c_server_to_client_event_spawn_volcanic_eruption>(plain);
    ASSERT_EQ(eruptions.size(), 1u);
    EXPECT_EQ(eruptions[0].second->volcano_key, (std::array<std::int32_t, 2>{tile_x, tile_z}));
    const auto trigger_tick = static_cast<double>(eruptions[0].first);

    // 10 s: the rumble, 0.001 a tick.
    pump_both(600 - 15);
    std::string scene = save_scene(admin, tick);
    std::optional<saved_volcano> state = volcano_of(scene, tile_x, tile_z);
    ASSERT_TRUE(state.has_value());
    RecordProperty("rumble_tick_rumble",
                   std::to_string(tick - trigger_tick) + " " + std::to_string(state->value("rumble_volume")));
    EXPECT_TRUE(state->flag("is_eruption_triggered", false));
    EXPECT_NEAR(state->value("rumble_volume"), 0.60, 0.02);
    EXPECT_NEAR(state->value("rumble_volume"), 0.001 * (tick - trigger_tick), 0.005);

    // 20 s: erupting, the front a third of the way out or more, and rocks thrown; kept as "erupting".
    // A named save answers later than the autosave: it is asked for a second earlier.
    pump_both(static_cast<std::uint32_t>(std::max(0.0, trigger_tick + 1200 - 60 - tick)));
    const std::size_t saves_before = chat_count(admin, "[Server]: Saving Game..");
    admin.say("?save erupting");
    ASSERT_TRUE(admin.pump_until([&] { return chat_count(admin, "[Server]: Saving Game..") > saves_before; },
                                 m_answer_limit));
    scene = file_text(m_folder + "saves/erupting/scene.xml");
    tick = server_test::attribute_after(scene, 0, "ocean", "ocean_time");
    state = volcano_of(scene, tile_x, tile_z);
    ASSERT_TRUE(state.has_value());
    RecordProperty("erupting_tick_progress", std::to_string(tick - trigger_tick) + " " +
                                                 std::to_string(state->value("eruption_anim_next")));
    EXPECT_TRUE(state->flag("is_erupting", false));
    // 0.64 / 300 a tick from the 1001st tick of the rumble.
    EXPECT_NEAR(state->value("eruption_anim_next"), 0.64 / 300.0 * (tick - trigger_tick - 1000.0), 0.01);
    // The front at the 20-s mark: a loaded machine can answer the save a few seconds late, so the
    // saved front is taken back to the mark along that rate.
    const double front_at_mark =
        state->value("eruption_anim_next") - 0.64 / 300.0 * (tick - trigger_tick - 1200.0);
    EXPECT_GE(front_at_mark, 0.3);
    EXPECT_LE(front_at_mark, 0.55);
    EXPECT_GE(count_of(scene, "type=\"70\""), 1u);

    // 40 s: quiet again, its heat cooling.
    pump_both(static_cast<std::uint32_t>(std::max(0.0, trigger_tick + 2400 - 15 - tick)));
    scene = save_scene(admin, tick);
    state = volcano_of(scene, tile_x, tile_z);
    ASSERT_TRUE(state.has_value());
    RecordProperty("quiet_tick_heat",
                   std::to_string(tick - trigger_tick) + " " + std::to_string(state->value("volcanic_heat")));
    EXPECT_FALSE(state->flag("is_erupting", false));
    EXPECT_FALSE(state->flag("is_eruption_triggered", false));
    EXPECT_GE(state->value("volcanic_heat"), 0.19);
    EXPECT_LE(state->value("volcanic_heat"), 0.24);
    EXPECT_EQ(
        saved_script_value(file_text(m_folder + volcano_autosave + "script_data/0.xml"), "volcano_calls"),
        1.0);
    expect_nothing_not_finite(volcano_autosave);
    expect_nothing_not_finite("saves/erupting/");

    // A restart on the save taken mid-eruption: it ends, and a save 10 s later is quiet and hot.
    stop();
    write_volcano_config(returning.player_id(), "erupting");
    start();
    join(returning, "Keeper");
    ASSERT_TRUE(pump_server_ticks(returning, 600)) << m_server->output();
    ASSERT_TRUE(save(returning)) << m_server->output();
    scene = file_text(m_folder + "saves/erupting/scene.xml");
    state = volcano_of(scene, tile_x, tile_z);
    ASSERT_TRUE(state.has_value()) << scene.substr(0, 2000);
    RecordProperty("restart_heat", std::to_string(state->value("volcanic_heat")));
    EXPECT_FALSE(state->flag("is_erupting", false));
    EXPECT_GT(state->value("volcanic_heat"), 0.19);
    expect_nothing_not_finite("saves/erupting/");
}

} // namespace
