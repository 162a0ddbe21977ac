// The real server program on a new world from our own data with "sharks" on and the seed of the
// in-process wildlife tests (7): the open-sea tiles that load around the start island bring sharks,
// which a joined player is told of; the first saves hold them (kind 0, scale 0.5 to 2, in the sea),
// and a second new world from the same seed holds as many.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds sharks_answer_limit{30000};
constexpr std::uint32_t sharks_seed = 7;

// A saved animal record: its kind, scale and place.
struct saved_shark
{
    std::string tag;
    std::int32_t kind = 0;
    double scale = 1.0;
    vx_vec3d position;
};

// The type-59 records of the saved scene; a kind or scale left out is the default (0, 1).
std::vector<saved_shark> saved_shark_records(const std::string& text)
{
    std::vector<saved_shark> found;
    const std::regex attribute(R"re(([a-z_0-9]+)="([^"]*)")re");
    for (std::size_t at = text.find("<object type=\"59\""); at != std::string::npos;
         at = text.find("<object type=\"59\"", at + 1))
    {
        saved_shark animal;
        animal.tag = text.substr(at, text.find('>', at) - at);
        std::map<std::string, std::string> values;
        for (auto it = std::sregex_iterator(animal.tag.begin(), animal.tag.end(), attribute);
             it != std::sregex_iterator(); ++it)
            values[(*it)[1]] = (*it)[2];
        if (values.count("animal_type") != 0)
            animal.kind = std::atoi(values["animal_type"].c_str());
        if (values.count("animal_scale") != 0)
            animal.scale = std::strtod(values["animal_scale"].c_str(), nullptr);
        animal.position = {server_test::attribute_after(text, at, "transform", "30"),
                           server_test::attribute_after(text, at, "transform", "31"),
                           server_test::attribute_after(text, at, "transform", "32")};
        found.push_back(animal);
    }
    return found;
}

// Whether the client was told of an animal record of kind 0.
bool told_of_a_shark(c_server_test_client& client)
{
    bool found = false;
    server_test::for_each_added_object(
        client, [&](std::uint32_t, const c_object_record& record)
        { found = found || (record.type == dynamic_object_type_animal && record.animal_type == 0); });
    return found;
}

class ServerWildSharks : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerWildSharks() : vehicle_end_to_end_server(sharks_answer_limit) {}

    // A new world in a folder of its own; the player joins and is told of a shark. Gives the sharks
    // of the first save whose count two saves a second apart agree on (the tiles around the player
    // have all loaded).
    std::vector<saved_shark> first_sharks_of_a_new_world(c_server_test_client& player)
    {
        open_folder("mv_server_wild_sharks_");
        std::ofstream(m_folder + "server_config.xml", std::ios::binary)
            << "<server_data port=\"" << m_port << "\" password=\"Harbour\" max_players=\"4\" seed=\""
            << sharks_seed << "\" sharks=\"true\"><admins><id value=\""
            << static_cast<std::int64_t>(player.player_id()) << "\"/></admins></server_data>";
        start();
        join(player, "Keeper");
        EXPECT_TRUE(player.pump_until([&] { return told_of_a_shark(player); }, sharks_answer_limit))
            << m_server->output();
        std::vector<saved_shark> last;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        for (;;)
        {
            EXPECT_TRUE(save(player)) << m_server->output();
            std::vector<saved_shark> now = sharks_of(file_text(m_folder + "saves/autosave_server/scene.xml"));
            if ((!now.empty() && now.size() == last.size()) || std::chrono::steady_clock::now() > give_up)
                return now;
            last = std::move(now);
            pump_for(player, std::chrono::seconds(1));
        }
    }

    static std::vector<saved_shark> sharks_of(const std::string& scene)
    {
        std::vector<saved_shark> sharks;
        for (const saved_shark& animal : saved_shark_records(scene))
        {
            if (animal.kind == 0)
                sharks.push_back(animal);
        }
        return sharks;
    }
};

TEST_F(ServerWildSharks, TheFirstSaveHoldsSharksAroundTheIslandAndTheSameSeedAsMany)
{
    c_server_test_client first_player;
    const std::vector<saved_shark> first = first_sharks_of_a_new_world(first_player);
    ASSERT_FALSE(first.empty()) << m_server->output();
    for (const saved_shark& shark : first)
    {
        SCOPED_TRACE(shark.tag);
        EXPECT_GE(shark.scale, 0.5);
        EXPECT_LE(shark.scale, 2.0);
        // In the sea.
        EXPECT_LT(shark.position.y, 1.0);
    }
    first_player.vanish();
    stop();
    const std::string first_folder = m_folder;

    c_server_test_client second_player;
    const std::vector<saved_shark> second = first_sharks_of_a_new_world(second_player);
    EXPECT_NE(m_folder, first_folder);
    EXPECT_EQ(second.size(), first.size()) << m_server->output();
    std::error_code ec;
    std::filesystem::remove_all(first_folder, ec);
}

} // namespace
