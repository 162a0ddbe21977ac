// The real server program with its default settings and an add-on of the project's own
// ("creature_watch", kept with the creatures' tests) that spawns, when the world is made, ten calm
// land creatures on the flat top of the start island and five swimmers at sea 300 m off its shore.
// Saves 10 s and 40 s into the world: most land creatures walked, none sank or flew, all finite;
// the joined admin was told of most land creatures wandering (event 166, state 1) within 20 s and
// never twice of one in one update. After a restart on the second save the same fifteen come back
// with their kinds and scales and move. The swimmers' depth band has a test of its own, off for now.

#include "engine/core/tests/file_text.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/saved_scene_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds island_answer_limit{30000};
constexpr const char* island_save = "saves/autosave_server/";
constexpr std::int32_t island_land_kind = 98;
constexpr std::int32_t island_sea_kind = 56;
constexpr std::size_t island_land_count = 10;
constexpr std::size_t island_sea_count = 5;
constexpr std::uint32_t island_wander_state = 1;
// Game time of the saves and of the wander window, in the server's ticks (60 a second).
constexpr std::uint32_t island_first_save_tick = 600;
constexpr std::uint32_t island_wander_tick = 1200;
constexpr std::uint32_t island_second_save_tick = 2400;
constexpr std::uint32_t island_restart_ticks = 1800;

// The ids of the g_savedata table `name` in a saved script data file, in its order.
std::vector<std::uint32_t> island_saved_ids(const std::string& text, const char* name)
{
    std::vector<std::uint32_t> ids;
    const std::size_t at = text.find(std::string("<t name=\"") + name + "\"");
    if (at == std::string::npos)
        return ids;
    const std::string table = text.substr(at, text.find("</t>", at) - at);
    const std::regex value(R"re(<v [^>]*value="(\d+)")re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), value); it != std::sregex_iterator();
         ++it)
        ids.push_back(static_cast<std::uint32_t>(std::strtoul((*it)[1].str().c_str(), nullptr, 10)));
    return ids;
}

// A creature's saved record: where it stands, its kind and scale.
struct island_creature
{
    vx_vec3d at;
    std::string kind;
    std::string scale;
};

// The saved creature record of the id, if the scene holds one.
std::optional<island_creature> island_saved_creature(const std::string& scene, std::uint32_t id)
{
    const std::optional<vx_vec3d> at = saved_object_position(scene, id);
    if (!at)
        return std::nullopt;
    const std::size_t begin = scene.find("<object type=\"72\" id=\"" + std::to_string(id) + "\"");
    if (begin == std::string::npos)
        return std::nullopt;
    return island_creature{*at, attribute_in_tag(scene, begin, "creature_type"),
                           attribute_in_tag(scene, begin, "creature_scale")};
}

bool island_finite(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class ServerCreatureIsland : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    // The saves are at game times, waited for in the server's ticks; paced at 4 ms a tick so the
    // client keeps up and "?save" lands close to its tick (back to back it came 7 s late).
    ServerCreatureIsland() : vehicle_end_to_end_server(island_answer_limit) { m_tick_ms = 4; }

    void SetUp() override
    {
        open_folder("mv_server_creature_island_");
        const std::filesystem::path addon = m_folder + "data/missions/creature_watch";
        std::filesystem::create_directories(addon);
        for (const char* file : {"playlist.xml", "script.lua"})
            std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) /
                                           "world/characters/creatures/tests/addons/creature_watch" / file,
                                       addon / file);
        write_island_config(admin.player_id());
        start();
    }

    // The default settings with one admin and the add-on.
    void write_island_config(std::uint64_t admin_id)
    {
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(admin_id)
            << "\"/></admins><playlists><path "
               "path=\"data/missions/creature_watch\"/></playlists></server_data>";
    }

    std::string saved(const char* name) const { return file_text(m_folder + island_save + name); }

    // Pumps until the client heard the server's tick `tick` of the world.
    bool pump_to_tick(c_server_test_client& client, std::uint32_t tick)
    {
        const std::uint32_t heard = heard_tick(client);
        return heard >= tick || pump_server_ticks(client, tick - heard);
    }

    // The records of the ids in the save; absent ones left out.
    std::map<std::uint32_t, island_creature> saved_creatures(const std::vector<std::uint32_t>& ids) const
    {
        const std::string scene = saved("scene.xml");
        std::map<std::uint32_t, island_creature> found;
        for (const std::uint32_t id : ids)
        {
            if (const std::optional<island_creature> c = island_saved_creature(scene, id))
                found[id] = *c;
        }
        return found;
    }

    // The land creatures the client was told wander (state 1) so far, and how many times it was
    // told of one creature twice in one update.
    void read_states(c_server_test_client& client, const std::set<std::uint32_t>& land,
                     std::set<std::uint32_t>& wandering, std::size_t& doubled)
    {
        wandering.clear();
        doubled = 0;
        for (const auto& update : client.rings().server_updates)
        {
            std::set<std::uint32_t> in_update;
            for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            {
                if (event->type_id != c_server_to_client_event_sync_creature_state::kind_id)
                    continue;
                const auto& e = static_cast<const c_server_to_client_event_sync_creature_state&>(*event);
                doubled += in_update.insert(e.object_id).second ? 0u : 1u;
                if (e.value_a == island_wander_state && land.contains(e.object_id) &&
                    update->tick <= island_wander_tick)
                    wandering.insert(e.object_id);
            }
        }
    }

    void expect_nothing_not_finite() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder + island_save))
        {
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                EXPECT_FALSE(server_test::holds_nan(file_text(entry.path().string()))) << entry.path();
        }
    }

    // Joins the admin and plays the world to its second save (40 s), checking the states heard.
    void play_to_second_save()
    {
        join(admin, "Warden");
        ASSERT_TRUE(pump_to_tick(admin, island_first_save_tick)) << m_server->output();
        ASSERT_TRUE(save(admin)) << m_server->output();
        const std::string data = saved("script_data/0.xml");
        land_ids = island_saved_ids(data, "land");
        sea_ids = island_saved_ids(data, "sea");
        ASSERT_EQ(land_ids.size(), island_land_count) << data;
        ASSERT_EQ(sea_ids.size(), island_sea_count) << data;
        land = std::set<std::uint32_t>(land_ids.begin(), land_ids.end());
        first = saved_creatures(land_ids);
        RecordProperty("first_save_tick", std::to_string(saved_tick()));
        ASSERT_EQ(first.size(), island_land_count) << saved("scene.xml");

        // The wander states the admin heard in the first 20 s.
        std::set<std::uint32_t> wandering;
        std::size_t doubled = 0;
        ASSERT_TRUE(pump_to_tick(admin, island_wander_tick)) << m_server->output();
        read_states(admin, land, wandering, doubled);
        RecordProperty("wandering_in_20s", static_cast<int>(wandering.size()));
        EXPECT_GE(wandering.size(), 8u) << m_server->output();

        ASSERT_TRUE(pump_to_tick(admin, island_second_save_tick)) << m_server->output();
        ASSERT_TRUE(save(admin)) << m_server->output();
        RecordProperty("second_save_tick", std::to_string(saved_tick()));
        read_states(admin, land, wandering, doubled);
        EXPECT_EQ(doubled, 0u) << "two state events for one creature in one update";
    }

    // The swimmers' records in the last save, and their heights in a line.
    std::map<std::uint32_t, island_creature> saved_swimmers(std::string& depths)
    {
        const std::map<std::uint32_t, island_creature> swimmers = saved_creatures(sea_ids);
        for (const auto& [id, c] : swimmers)
        {
            EXPECT_TRUE(island_finite(c.at)) << id;
            depths += std::to_string(c.at.y) + " ";
        }
        RecordProperty("swimmer_heights", depths);
        return swimmers;
    }

    std::vector<std::uint32_t> land_ids;
    std::vector<std::uint32_t> sea_ids;
    std::set<std::uint32_t> land;
    std::map<std::uint32_t, island_creature> first;
    c_server_test_client admin;
    c_server_test_client returning;
};

TEST_F(ServerCreatureIsland, LandCreaturesWanderOnTheIslandAndAllComeBackAfterARestart)
{
    play_to_second_save();
    if (HasFatalFailure())
        return;
    // Land: most walked 2 m or more, each on the ground it stood on (the island's top is flat).
    const std::map<std::uint32_t, island_creature> second = saved_creatures(land_ids);
    ASSERT_EQ(second.size(), island_land_count) << saved("scene.xml");
    std::size_t walked = 0;
    std::string land_figures;
    for (const auto& [id, c] : second)
    {
        SCOPED_TRACE(id);
        const vx_vec3d from = first.at(id).at;
        EXPECT_TRUE(island_finite(c.at) && island_finite(from));
        EXPECT_LT(std::abs(c.at.y - from.y), 1.0) << "neither sunk nor flown";
        const double distance = std::hypot(c.at.x - from.x, c.at.z - from.z);
        walked += distance >= 2.0 ? 1u : 0u;
        land_figures += std::to_string(distance) + "/" + std::to_string(c.at.y) + " ";
    }
    RecordProperty("land_walked_m_and_height", land_figures);
    EXPECT_GE(walked, 6u) << land_figures;

    // Sea: every swimmer between 2 and 8 m under the surface.
    std::string depths;
    const std::map<std::uint32_t, island_creature> swimmers = saved_swimmers(depths);
    ASSERT_EQ(swimmers.size(), island_sea_count) << saved("scene.xml");
    for (const auto& [id, c] : swimmers)
    {
        EXPECT_LE(c.at.y, -2.0) << id << " swimmer heights " << depths;
        EXPECT_GE(c.at.y, -8.0) << id << " swimmer heights " << depths;
    }
    expect_nothing_not_finite();

    // A restart on the second save: the same fifteen, of their kinds and scales, moving again.
    std::vector<std::uint32_t> all_ids = land_ids;
    all_ids.insert(all_ids.end(), sea_ids.begin(), sea_ids.end());
    const std::map<std::uint32_t, island_creature> before = saved_creatures(all_ids);
    const auto began = std::chrono::steady_clock::now();
    const auto note_phase = [&](const char* name)
    {
        RecordProperty(name, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - began)
                                                  .count()));
    };
    stop();
    note_phase("stopped_ms");
    write_island_config(returning.player_id());
    start();
    note_phase("started_ms");
    join(returning, "Warden");
    note_phase("joined_ms");
    ASSERT_TRUE(pump_server_ticks(returning, 60)) << m_server->output();
    ASSERT_TRUE(save(returning)) << m_server->output();
    const std::map<std::uint32_t, island_creature> restarted = saved_creatures(all_ids);
    ASSERT_TRUE(pump_server_ticks(returning, island_restart_ticks)) << m_server->output();
    ASSERT_TRUE(save(returning)) << m_server->output();
    note_phase("saved_again_ms");
    const std::map<std::uint32_t, island_creature> later = saved_creatures(all_ids);
    ASSERT_EQ(restarted.size(), all_ids.size()) << saved("scene.xml");
    ASSERT_EQ(later.size(), all_ids.size()) << saved("scene.xml");
    std::map<std::uint32_t, std::int32_t> told;
    server_test::for_each_added_object(returning,
                                       [&](std::uint32_t id, const c_object_record& record)
                                       {
                                           if (record.type == dynamic_object_type_creature)
                                               told[id] = record.creature_type;
                                       });
    std::size_t land_moving = 0;
    std::size_t sea_moving = 0;
    std::string restart_figures;
    for (const std::uint32_t id : all_ids)
    {
        SCOPED_TRACE(id);
        const bool on_land = land.contains(id);
        EXPECT_EQ(before.at(id).kind, std::to_string(on_land ? island_land_kind : island_sea_kind));
        EXPECT_EQ(later.at(id).kind, before.at(id).kind);
        EXPECT_EQ(later.at(id).scale, before.at(id).scale);
        ASSERT_TRUE(told.contains(id)) << "the returning client was not told of it";
        EXPECT_EQ(told.at(id), on_land ? island_land_kind : island_sea_kind);
        const vx_vec3d a = restarted.at(id).at;
        const vx_vec3d b = later.at(id).at;
        const double distance = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
        // A swimmer turning back within the window may end near where it was (0.096 m seen once).
        (on_land ? land_moving : sea_moving) += distance >= (on_land ? 0.1 : 0.05) ? 1u : 0u;
        restart_figures += std::to_string(distance) + " ";
    }
    RecordProperty("moved_in_30s_after_restart_m", restart_figures);
    // A loaded land creature idles up to 10 s before it wanders, then every 5 s draws a new target
    // four times in ten: within 15 s as few as 1 of 10 walked, within 30 s 7 to 10 of 10 (14 runs).
    RecordProperty("land_moving_after_restart", static_cast<int>(land_moving));
    EXPECT_EQ(sea_moving, island_sea_count) << restart_figures;
    EXPECT_GE(land_moving, 4u) << restart_figures;
    expect_nothing_not_finite();
}

} // namespace
