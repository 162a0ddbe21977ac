// The real server program with the add-on "crew_probe" (rom/data/missions/crew_probe, our own): it
// stages two characters, a dog, a fire extinguisher, a lit and an explosive fire and a raft by the
// dock, then gives an item, sends the dog along the dock, puts the lit fire out, aims character 1's
// AI at the raft, kills and revives character 1 and seats character 2 at the helm. A joined admin's
// client hears the events; "?save" writes the script's answers and the records. A second add-on
// spawning 10,000 characters a tick keeps no more than its share and the server its pace.

#include "engine/core/tests/file_text.h"
#include "net/messages/server_to_client_events.h"
#include "server/requests/tests/chat_lines.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds crew_answer_limit{45000};
const vx_vec3d dock_stand{300.0, 1.0, 34.0};

// 10,000 characters asked for every tick for 600 ticks, the matrix made once.
constexpr const char* crowd_script = R"(
g_ticks = 0
local at = matrix.translation(-200, 1, 40)
function onTick()
    g_ticks = g_ticks + 1
    if g_ticks > 600 then return end
    for i = 1, 10000 do server.spawnCharacter(at) end
end
)";

template <typename Kind>
std::vector<const Kind*> crew_heard(c_server_test_client& client)
{
    std::vector<const Kind*> found;
    for (const auto& update : client.rings().server_updates)
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
            if (event->type_id == Kind::kind_id)
                found.push_back(static_cast<const Kind*>(event.get()));
    return found;
}

// The value of the script's top-level variable `name`; empty when there is none.
std::string crew_value(const std::string& text, const std::string& name)
{
    const std::string key = " name=\"" + name + "\" value=\"";
    const std::size_t found = text.find(key);
    if (found == std::string::npos)
        return {};
    const std::size_t first = found + key.size();
    return text.substr(first, text.find('"', first) - first);
}

// The "object" element of the record with the id, its children included; empty when none.
std::string crew_record(const std::string& scene, const std::string& id)
{
    const std::regex element("<object [^>]*\\bid=\"" + id + "\"");
    std::smatch found;
    if (!std::regex_search(scene, found, element))
        return {};
    const std::size_t from = static_cast<std::size_t>(found.position(0));
    const std::size_t end = scene.find("</object>", from);
    const std::size_t empty_end = scene.find("/>", from);
    const std::size_t open_end = scene.find('>', from);
    if (open_end != std::string::npos && empty_end != std::string::npos && empty_end + 1 == open_end)
        return scene.substr(from, open_end + 1 - from);
    return scene.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::size_t crew_count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ServerAddonCrew : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerAddonCrew() : vehicle_end_to_end_server(crew_answer_limit) {}

    void install(bool with_flood)
    {
        open_folder("mv_server_crew_probe_");
        const std::filesystem::path target = m_folder + "data/missions/crew_probe";
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy(std::filesystem::path(MV_SOURCE_DIR) / "rom/data/missions/crew_probe", target);
        std::ofstream config(m_folder + "server_config.xml", std::ios::binary);
        config << "<server_data port=\"" << m_port
               << "\" password=\"Harbour\" max_players=\"4\"><admins><id value=\""
               << static_cast<std::int64_t>(admin.player_id())
               << "\"/></admins><playlists><path path=\"data/missions/crew_probe\"/>";
        if (with_flood)
        {
            std::filesystem::create_directories(m_folder + "data/missions/crowd");
            std::ofstream(m_folder + "data/missions/crowd/playlist.xml") << "<playlist name=\"Crowd\"/>";
            std::ofstream(m_folder + "data/missions/crowd/script.lua") << crowd_script;
            config << "<path path=\"data/missions/crowd\"/>";
        }
        config << "</playlists></server_data>";
        config.close();
        start();
        ASSERT_NO_FATAL_FAILURE(join(admin, "Admin"));
    }

    template <typename Done>
    bool pump_near_dock(Done&& done)
    {
        auto next_claim = std::chrono::steady_clock::now();
        return admin.pump_until(
            [&]
            {
                if (std::chrono::steady_clock::now() >= next_claim)
                {
                    server_test::queue_position_claim(admin, dock_stand);
                    next_claim += std::chrono::milliseconds(250);
                }
                m_server->read_available();
                return done();
            },
            m_answer_limit);
    }

    c_server_test_client admin;
};

TEST_F(ServerAddonCrew, TheScriptStagesItsCrewAndThePlayerAndTheSaveShowIt)
{
    ASSERT_NO_FATAL_FAILURE(install(false));
    ASSERT_TRUE(pump_near_dock(
        [&] { return !crew_heard<c_server_to_client_event_recover_character>(admin).empty(); }))
        << test_output();
    // The save comes 20 s after the script's first tick (the revive is its tick 260): the script's
    // last reads are long done and the dog, which walks only once its tile simulates, has arrived.
    ASSERT_TRUE(pump_server_ticks(admin, 940));
    ASSERT_TRUE(save(admin));
    const std::string saved = m_folder + "saves/autosave_server/";
    const std::string data = file_text(saved + "script_data/0.xml");
    EXPECT_FALSE(server_test::holds_nan(data));
    EXPECT_EQ(crew_value(data, "item_slot_1"), "true") << data;
    EXPECT_EQ(crew_value(data, "item_slot_11"), "false");
    EXPECT_EQ(crew_value(data, "read_11_item"), "-1");
    EXPECT_EQ(crew_value(data, "read_11_ok"), "false");
    EXPECT_EQ(crew_value(data, "move_target"), "true");
    const std::string raft = crew_value(data, "raft");
    const std::string first = crew_value(data, "character_1");
    const std::string second = crew_value(data, "character_2");
    ASSERT_FALSE(raft.empty() || first.empty() || second.empty()) << data;
    EXPECT_EQ(crew_value(data, "ai_vehicle"), raft);
    EXPECT_EQ(crew_value(data, "ai_character"), "4294967295");
    EXPECT_EQ(crew_value(data, "item_1_read"), "10");

    // What the player heard: one item, one fire put out, the kill and the revive of character 1.
    const auto items = crew_heard<c_server_to_client_event_set_inventory_item>(admin);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::to_string(items[0]->character_id), first);
    EXPECT_EQ(items[0]->slot_index, 1u);
    EXPECT_EQ(items[0]->slot.item, 10);
    const auto fires = crew_heard<c_server_to_client_event_set_fire_lit>(admin);
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_FALSE(fires[0]->is_lit);
    const auto kills = crew_heard<c_server_to_client_event_kill_character>(admin);
    const auto revives = crew_heard<c_server_to_client_event_recover_character>(admin);
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_EQ(revives.size(), 1u);
    EXPECT_EQ(std::to_string(kills[0]->character_id), first);
    EXPECT_EQ(std::to_string(revives[0]->character_id), first);

    // The records: character 1 holds the item in slot 1, the fire put out stays unlit, the explosive
    // one keeps its flag, character 2 sits at the raft's helm.
    const std::string scene = file_text(saved + "scene.xml");
    EXPECT_FALSE(server_test::holds_nan(scene));
    const std::string holder = crew_record(scene, first);
    ASSERT_FALSE(holder.empty()) << scene.substr(0, 4000);
    const std::size_t slot_1 = holder.find("<character_item_1 ");
    ASSERT_NE(slot_1, std::string::npos) << holder;
    EXPECT_EQ(server_test::attribute_after(holder, slot_1, "character_item_1", "item"), 10.0) << holder;
    const std::string put_out = crew_record(scene, crew_value(data, "lit_fire"));
    EXPECT_NE(put_out.find("is_fire_lit=\"false\""), std::string::npos) << put_out;
    const std::string explosive = crew_record(scene, crew_value(data, "explosive_fire"));
    EXPECT_NE(explosive.find("is_explosion=\"true\""), std::string::npos) << explosive;
    // The dog, sent 20 m along the dock, arrives: its walk ends as its body comes within 3 m of
    // the target, so its saved place stops a little past 3 m at most (a clean-clone run saw it
    // settle 3.02-3.06 m away). It walks about 1 m/s from the tick its tile simulates, which a
    // loaded machine puts a second or more later: a dog still on its way is saved again every 2 s
    // for up to 20 s more, until it has arrived (after which it may wander again).
    constexpr double arrived = 4.0;
    std::string dog = crew_record(scene, crew_value(data, "creature"));
    ASSERT_FALSE(dog.empty());
    const auto dog_distance = [&dog]
    {
        return std::hypot(server_test::attribute_after(dog, 0, "transform", "30") - 278.0,
                          server_test::attribute_after(dog, 0, "transform", "32") - 30.0);
    };
    for (int later = 0; later < 10 && !(dog_distance() < arrived); ++later)
    {
        ASSERT_TRUE(pump_server_ticks(admin, 120));
        ASSERT_TRUE(save(admin));
        dog = crew_record(file_text(saved + "scene.xml"), crew_value(data, "creature"));
        ASSERT_FALSE(dog.empty());
        std::cout << "[ figures  ] the dog " << dog_distance() << " m from its target " << 2 * (later + 1)
                  << " s after the first save\n";
    }
    EXPECT_LT(dog_distance(), arrived) << dog;
    // The helm (the raft's component 64) holds character 2: the seat's own reading, the character's
    // vehicle and the saved seat output.
    EXPECT_EQ(crew_value(data, "helm_seated_id"), second);
    EXPECT_EQ(crew_value(data, "seated_in"), raft);
    const std::string state = file_text(saved + "vehicles/" + raft + "_state.xml");
    EXPECT_FALSE(server_test::holds_nan(state));
    const std::size_t helm = state.find("<c_64>");
    ASSERT_NE(helm, std::string::npos) << state;
    EXPECT_NE(state.find("<output_seated value=\"true\"/>", helm), std::string::npos) << state;
}

// A suite of its own: each real-server suite runs alone and well under 30 s.
class ServerAddonCrowd : public ServerAddonCrew
{
};

TEST_F(ServerAddonCrowd, ACrowdingAddOnKeepsItsShareAndTheServerItsPace)
{
    ASSERT_NO_FATAL_FAILURE(install(true));
    ASSERT_TRUE(pump_near_dock([&] { return heard_tick(admin) >= 60; })) << test_output();
    const std::uint32_t first_tick = heard_tick(admin);
    const auto from = std::chrono::steady_clock::now();
    const auto until = from + std::chrono::seconds(3);
    ASSERT_TRUE(pump_near_dock([&] { return std::chrono::steady_clock::now() >= until; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double rate = (heard_tick(admin) - first_tick) / seconds;
    std::cout << "[ measure  ] server ticks a second beside 10,000 spawns a tick: " << rate << "\n";
    RecordProperty("ticks_per_second_beside_the_crowd", std::to_string(rate));
    if (server_binary() == server_test::release_server_binary() && std::getenv("MV_PACE_CHECKS") != nullptr)
        EXPECT_GE(rate, 59.0);
    ASSERT_TRUE(save(admin));
    const std::string scene = file_text(m_folder + "saves/autosave_server/scene.xml");
    EXPECT_FALSE(server_test::holds_nan(scene));
    const std::size_t crowd = crew_count(scene, "data/missions/crowd\"");
    std::cout << "[ measure  ] records of the crowding add-on in the save: " << crowd << "\n";
    EXPECT_GT(crowd, 0u);
    EXPECT_LE(crowd, 4096u);
    EXPECT_NE(test_output().find("\"data/missions/crowd\""), std::string::npos) << test_output();
}

} // namespace
