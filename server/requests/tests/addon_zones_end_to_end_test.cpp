// The real server program with the add-on "harbour_watch" (rom/data/missions/harbour_watch, our
// own): a new world places its one location on open water. "?save" writes the zone and the cargo
// zone into "cargo" with their keys and the raft's id, the raft with its add-on settings and the
// location's objects as mission records; a restart on that save spawns nothing again and keeps
// the zones. The fixture "bad_path" names a vehicle file outside its folder: nothing spawns.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds zones_answer_limit{60000};

// The attribute's value in the tag, or "" when absent.
std::string attribute(const std::string& tag, const std::string& name)
{
    const std::regex pattern(" " + name + "=\"([^\"]*)\"");
    std::smatch found;
    return std::regex_search(tag, found, pattern) ? found[1].str() : std::string();
}

// Each element of that name with its whole text (self-closing or up to its end tag).
std::vector<std::string> elements(const std::string& text, const std::string& name)
{
    std::vector<std::string> out;
    const std::string open = "<" + name + " ";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    {
        const std::size_t head_end = text.find('>', at);
        if (head_end == std::string::npos)
            break;
        if (text[head_end - 1] == '/')
        {
            out.push_back(text.substr(at, head_end + 1 - at));
            continue;
        }
        const std::size_t close = text.find("</" + name + ">", head_end);
        out.push_back(text.substr(at, close == std::string::npos ? std::string::npos : close - at));
    }
    return out;
}

// The "vehicle_data" element's text: the vehicle records.
std::string vehicles_of(const std::string& scene)
{
    const std::size_t from = scene.find("<vehicle_data>");
    const std::size_t to = scene.find("</vehicle_data>");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : scene.substr(from, to - from);
}

// The "cargo" element's text.
std::string cargo_of(const std::string& scene)
{
    const std::size_t from = scene.find("<cargo>");
    const std::size_t to = scene.find("</cargo>");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : scene.substr(from, to - from);
}

class ServerAddonZones : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerAddonZones() : vehicle_end_to_end_server(zones_answer_limit) {}

    // A new world running the add-on of the project's rom folder, with the player as admin.
    void start_with(const char* addon)
    {
        open_folder("mv_server_addon_zones_");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port
            << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
            << static_cast<std::int64_t>(player.player_id()) << "\"/><id value=\""
            << static_cast<std::int64_t>(again.player_id())
            << "\"/></admins><playlists><path path=\"rom/data/missions/" << addon
            << "\"/></playlists></server_data>";
        start();
        ASSERT_NO_FATAL_FAILURE(join(player, "Keeper"));
    }

    std::string save(c_server_test_client& client)
    {
        const std::string done = "[Server]: Saving Game..";
        const std::size_t before = server_test::chat_count(client, done);
        client.say("?save");
        EXPECT_TRUE(client.pump_until(
            [&]
            {
                m_server->read_available();
                return server_test::chat_count(client, done) > before;
            },
            m_answer_limit))
            << ::testing::PrintToString(server_test::chat_lines(client));
        return file_text(m_folder + "saves/autosave_server/scene.xml");
    }

    c_server_test_client player;
    // The player of the restarted server.
    c_server_test_client again;
};

// The zones of a save by component type.
std::map<int, std::string> zones_by_type(const std::string& scene)
{
    std::map<int, std::string> zones;
    for (const std::string& zone : elements(cargo_of(scene), "zone"))
        zones[std::stoi(
            attribute(zone, "component_type").empty() ? "0" : attribute(zone, "component_type"))] = zone;
    return zones;
}

// The mission objects of a save: type and the element's head.
std::multimap<int, std::string> mission_objects(const std::string& scene)
{
    std::multimap<int, std::string> objects;
    for (const std::string& object : elements(scene, "object"))
    {
        const std::string head = object.substr(0, object.find('>'));
        if (attribute(head, "is_mission") == "true")
            objects.emplace(std::stoi(attribute(head, "type")), head);
    }
    return objects;
}

TEST_F(ServerAddonZones, ANewWorldSavesTheLocationsZonesRaftAndObjectsAndARestartKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(start_with("harbour_watch"));
    const std::string scene = save(player);
    const std::map<int, std::string> zones = zones_by_type(scene);
    ASSERT_EQ(elements(cargo_of(scene), "zone").size(), 2u) << cargo_of(scene);
    ASSERT_EQ(zones.count(0), 1u);
    ASSERT_EQ(zones.count(10), 1u);
    const std::string& zone = zones.at(0);
    EXPECT_EQ(attribute(zone, "tags"), "probe,harbour");
    EXPECT_NE(zone.find("<min x=\"-5\" y=\"-2.5\" z=\"-2.5\"/>"), std::string::npos) << zone;
    EXPECT_NE(zone.find("<max x=\"5\" y=\"2.5\" z=\"2.5\"/>"), std::string::npos) << zone;
    // 1 m along the location's x from its frame, the corner of an open-water tile.
    const std::string position = zone.substr(zone.find("<spawn_position_world"));
    const double x = std::stod(attribute(position, "x"));
    const std::string z_text = attribute(position.substr(0, position.find('>')), "z");
    const double z = z_text.empty() ? 0.0 : std::stod(z_text);
    EXPECT_EQ(std::fmod(std::abs(x - 1.0), 1000.0), 0.0) << position;
    EXPECT_EQ(std::fmod(std::abs(z), 1000.0), 0.0) << position;

    // The raft: its id is the cargo zone's parent.
    std::string raft;
    for (const std::string& vehicle : elements(vehicles_of(scene), "vehicle"))
    {
        if (attribute(vehicle, "addon_tags") == "raft,harbour")
            raft = vehicle;
    }
    ASSERT_FALSE(raft.empty()) << scene.substr(0, 4000);
    const std::string raft_id = attribute(raft, "id");
    const std::string& cargo = zones.at(10);
    EXPECT_EQ(attribute(cargo, "vehicle_parent_id"), raft_id);
    EXPECT_EQ(elements(cargo, "s").size(), 2u) << cargo;
    EXPECT_EQ(attribute(raft, "edit_grid_id"), "any_workbench");
    EXPECT_NE(attribute(raft, "player_created"), "true");
    EXPECT_EQ(attribute(raft, "is_mission"), "true");
    // One transponder, transmitting (the default, left out).
    EXPECT_EQ(
        elements(raft, "transponder").size() + (raft.find("<transponder/>") != std::string::npos ? 1 : 0), 1u)
        << raft;
    EXPECT_EQ(raft.find("is_transmitting=\"false\""), std::string::npos) << raft;

    // The location's objects, each a mission record.
    const std::multimap<int, std::string> objects = mission_objects(scene);
    for (const int type : {2, 1, 72, 58, 57, 24, 59})
        EXPECT_EQ(objects.count(type), 1u) << "type " << type;
    ASSERT_EQ(objects.count(1), 1u);
    EXPECT_EQ(attribute(objects.find(1)->second, "char_type"), "2");
    EXPECT_NE(attribute(objects.find(58)->second, "is_fire_lit"), "false");
    for (const char* bad : {"nan", "inf"})
        EXPECT_EQ(scene.find(std::string("\"") + bad), std::string::npos) << bad;

    // A restart on that save: the same zones, no second copy of anything.
    stop();
    start();
    ASSERT_NO_FATAL_FAILURE(join(again, "Keeper"));
    const std::string second = save(again);
    const std::map<int, std::string> kept = zones_by_type(second);
    ASSERT_EQ(elements(cargo_of(second), "zone").size(), 2u);
    EXPECT_EQ(attribute(kept.at(0), "unique_id"), attribute(zone, "unique_id"));
    EXPECT_EQ(attribute(kept.at(10), "unique_id"), attribute(cargo, "unique_id"));
    EXPECT_EQ(attribute(kept.at(10), "vehicle_parent_id"), raft_id);
    EXPECT_EQ(mission_objects(second).size(), objects.size());
    std::size_t rafts = 0;
    for (const std::string& vehicle : elements(vehicles_of(second), "vehicle"))
        rafts += attribute(vehicle, "addon_tags") == "raft,harbour" ? 1 : 0;
    EXPECT_EQ(rafts, 1u);
}

TEST_F(ServerAddonZones, AVehicleFileOutsideItsAddonSpawnsNothingWithOneLine)
{
    ASSERT_NO_FATAL_FAILURE(start_with("bad_path"));
    const std::string scene = save(player);
    // The player's own vehicles aside, none is the add-on's.
    for (const std::string& vehicle : elements(vehicles_of(scene), "vehicle"))
        EXPECT_EQ(vehicle.find("bad_path"), std::string::npos) << vehicle;
    const std::string line = "Add-on \"data/missions/bad_path\" location 1 component 1: vehicle file";
    const std::string output = m_server->output();
    std::size_t count = 0;
    for (std::size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << output;
}

} // namespace
