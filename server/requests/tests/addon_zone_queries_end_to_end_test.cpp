// The real server program with the add-ons "zone_probe" and "zone_storm" (rom/data/missions, our
// own). The probe looks itself and its locations up, spawns them, spawns a fire alone onto its
// raft and asks about the zones; "?save" shows every answer in its script data, the four zones in
// "cargo" and the fire's parent. The storm asks for its location ten thousand times a tick: the
// zone list stays within its cap and the server keeps ticking.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/scene/addon_zone_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds zone_queries_answer_limit{60000};

// The saved text of one g_savedata value, or "" when absent.
std::string probe_saved_value(const std::string& data, const std::string& name)
{
    const std::regex pattern("<v[^>]* name=\"" + name + "\"[^>]* value=\"([^\"]*)\"");
    std::smatch found;
    if (std::regex_search(data, found, pattern))
        return found[1].str();
    const std::regex reversed("<v[^>]* value=\"([^\"]*)\"[^>]* name=\"" + name + "\"");
    return std::regex_search(data, found, reversed) ? found[1].str() : std::string();
}

std::vector<std::string> probe_words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::size_t probe_count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The "cargo" element's text.
std::string probe_cargo_of(const std::string& scene)
{
    const std::size_t from = scene.find("<cargo>");
    const std::size_t to = scene.find("</cargo>");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : scene.substr(from, to - from);
}

class ServerAddonZoneQueries : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerAddonZoneQueries() : vehicle_end_to_end_server(zone_queries_answer_limit) {}

    void start_with(const char* addon)
    {
        open_folder("mv_server_zone_queries_");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(player.player_id())
            << "\"/></admins><playlists><path path=\"rom/data/missions/" << addon
            << "\"/></playlists></server_data>";
        start();
        ASSERT_NO_FATAL_FAILURE(join(player, "Keeper"));
    }

    // The server tick of the newest update the player holds.
    std::uint64_t heard_tick()
    {
        const auto& updates = player.rings().server_updates;
        return updates.empty() ? 0 : updates.at(updates.size() - 1)->tick;
    }

    // Pumps until the server reported `ticks` more ticks; false when 30 s pass first.
    bool wait_ticks(std::uint64_t ticks)
    {
        const std::uint64_t from = heard_tick();
        return player.pump_until([&] { return heard_tick() >= from + ticks; }, std::chrono::seconds(30));
    }

    // "?save", then the scene file.
    std::string save()
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(player, done);
        player.say("?save");
        EXPECT_TRUE(player.pump_until(
            [&]
            {
                m_server->read_available();
                return server_test::chat_count(player, done) > before;
            },
            m_answer_limit))
            << ::testing::PrintToString(server_test::chat_lines(player));
        return file_text(m_folder + "saves/autosave_server/scene.xml");
    }

    std::string script_data() const
    {
        return file_text(m_folder + "saves/autosave_server/script_data/0.xml");
    }

    c_server_test_client player;
};

TEST_F(ServerAddonZoneQueries, TheProbeSeesItsAnswersZonesAndTheFiresParentInTheSave)
{
    ASSERT_NO_FATAL_FAILURE(start_with("zone_probe"));
    ASSERT_TRUE(wait_ticks(10)) << m_server->output();
    const std::string scene = save();
    const std::string data = script_data();
    ASSERT_FALSE(data.empty()) << m_server->output();

    EXPECT_EQ(probe_saved_value(data, "own"), "0 true") << data;
    EXPECT_EQ(probe_saved_value(data, "nope"), "4294967295 false");
    EXPECT_EQ(probe_saved_value(data, "current"), "0");
    EXPECT_EQ(probe_saved_value(data, "harbour"), "0 true");
    EXPECT_EQ(probe_saved_value(data, "past_end"), "nil nil false");
    EXPECT_EQ(probe_saved_value(data, "harbour_at"), "true 2000.0 0.0 3000.0");
    const std::vector<std::string> north = probe_words(probe_saved_value(data, "north_at"));
    ASSERT_EQ(north.size(), 4u) << probe_saved_value(data, "north_at");
    EXPECT_EQ(north[0], "true");
    const double x = std::stod(north[1]);
    const double z = std::stod(north[3]);
    EXPECT_EQ(std::fmod(x, 1000.0), 0.0);
    EXPECT_EQ(std::fmod(z, 1000.0), 0.0);
    EXPECT_LE(std::hypot(x, z - 114000.0), 8000.0);
    EXPECT_EQ(probe_saved_value(data, "zones_all"), "4 Zone A|Zone B|Cargo dock|North zone");
    EXPECT_EQ(probe_saved_value(data, "zones_probe_a"), "2 Zone A|Cargo dock");
    EXPECT_EQ(probe_saved_value(data, "zones_a_comma"), "0 ");
    EXPECT_EQ(probe_saved_value(data, "zones_filtered"), "3 Zone A|Cargo dock|North zone");
    EXPECT_EQ(probe_saved_value(data, "centre"), "true true");
    EXPECT_EQ(probe_saved_value(data, "away"), "false true");

    // The four zones in "cargo"; the fire spawned alone rides the raft.
    const std::string cargo = probe_cargo_of(scene);
    EXPECT_EQ(probe_count_of(cargo, "<zone "), 4u) << cargo;
    const std::vector<std::string> fire = probe_words(probe_saved_value(data, "fire"));
    ASSERT_EQ(fire.size(), 3u) << probe_saved_value(data, "fire");
    EXPECT_EQ(fire[0], "true");
    const std::string fire_id = fire[1];
    const std::string raft_id = fire[2];
    const std::regex fire_object("<object [^>]*id=\"" + fire_id + "\"[^>]*>");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(scene, found, fire_object)) << "fire " << fire_id;
    EXPECT_NE(found[0].str().find("fire_vehicle_parent_id=\"" + raft_id + "\""), std::string::npos)
        << found[0].str();
    for (const char* bad : {"nan", "inf"})
    {
        EXPECT_EQ(scene.find(std::string("\"") + bad), std::string::npos) << bad;
        EXPECT_EQ(data.find(std::string("\"") + bad), std::string::npos) << bad;
    }
}

TEST_F(ServerAddonZoneQueries, AStormOfLocationSpawnsKeepsTheZoneListWithinItsCap)
{
    ASSERT_NO_FATAL_FAILURE(start_with("zone_storm"));
    // Enough ticks to fill the list (64 zones a tick at most) and run on against the cap.
    ASSERT_TRUE(wait_ticks(120)) << m_server->output();
    const std::string scene = save();
    const std::string data = script_data();
    const std::string zones = probe_saved_value(data, "zones");
    ASSERT_FALSE(zones.empty()) << data;
    EXPECT_LE(std::stod(zones), static_cast<double>(addon_zone_list_limit));
    EXPECT_LE(probe_count_of(probe_cargo_of(scene), "<zone "), addon_zone_list_limit);
    EXPECT_GT(std::stod(probe_saved_value(data, "made")), 0.0);
    for (const char* bad : {"nan", "inf"})
        EXPECT_EQ(scene.find(std::string("\"") + bad), std::string::npos) << bad;
    EXPECT_NE(m_server->output().find("zone_storm"), std::string::npos) << "the refusals name the add-on";
}

} // namespace
