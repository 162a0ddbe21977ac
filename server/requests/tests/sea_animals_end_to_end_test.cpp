// The real server program with an add-on of the project's own ("sea_animals" beside this file): an
// environment-mod location on the start island's tile with animal components of descriptors 0, 4,
// 1 and 5 in the water east of the island. Once a player is near they swim: the save holds a
// shark, a megalodon, a whale and a kraken with their kinds' sizes and health, in the sea, the
// shark well away from where it was placed; a joining client is told of all four. A record edited
// to kind 7 is refused with one line at the restart, never streams, and is saved unchanged.

#include "engine/core/math/vx_vec.h"
#include "engine/core/tests/file_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds sea_answer_limit{20000};
constexpr const char* sea_scene = "saves/autosave_server/scene.xml";

struct saved_animal
{
    // The record's open tag as saved.
    std::string tag;
    std::map<std::string, std::string> values;
    vx_vec3d position;
};

// The type-59 records of "dynamics" in save order, with their transform's translation.
std::vector<saved_animal> saved_animals(const std::string& text)
{
    std::vector<saved_animal> found;
    const std::regex attribute(R"re(([a-z_0-9]+)="([^"]*)")re");
    for (std::size_t at = text.find("<object type=\"59\""); at != std::string::npos;
         at = text.find("<object type=\"59\"", at + 1))
    {
        saved_animal animal;
        animal.tag = text.substr(at, text.find('>', at) - at);
        for (auto it = std::sregex_iterator(animal.tag.begin(), animal.tag.end(), attribute);
             it != std::sregex_iterator(); ++it)
            animal.values[(*it)[1]] = (*it)[2];
        const std::size_t transform = text.find("<transform", at);
        const std::string element = text.substr(transform, text.find('>', transform) - transform);
        std::map<std::string, double> keys;
        for (auto it = std::sregex_iterator(element.begin(), element.end(), attribute);
             it != std::sregex_iterator(); ++it)
            keys[(*it)[1]] = std::strtod((*it)[2].str().c_str(), nullptr);
        animal.position = {keys["30"], keys["31"], keys["32"]};
        found.push_back(animal);
    }
    return found;
}

// The animal records the client was told of (add object), by id.
std::map<std::uint32_t, c_object_record*> told_animals(c_server_test_client& client,
                                                       std::vector<std::unique_ptr<c_object_record>>& keep)
{
    std::map<std::uint32_t, c_object_record*> found;
    for (const auto& update : client.rings().server_updates)
    {
        for (const vx_owned_ptr<c_server_to_client_event>& event : update->events)
        {
            if (event->type_id != c_server_to_client_event_add_object::kind_id)
                continue;
            const auto& add = static_cast<const c_server_to_client_event_add_object&>(*event);
            auto record = std::make_unique<c_object_record>();
            (void)record->read_binary_snapshot({add.object_data.data(), add.object_data.size()});
            if (record->type != dynamic_object_type_animal)
                continue;
            found[add.object_id] = record.get();
            keep.push_back(std::move(record));
        }
    }
    return found;
}

class ServerSeaAnimals : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerSeaAnimals() : vehicle_end_to_end_server(sea_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_sea_animals_");
        install_addon("sea_animals", "sea_animals", {"playlist.xml"},
                      {admin.player_id(), again.player_id(), third.player_id()});
        // A calm sea: the waves follow the weather, which follows the world's random seed; the
        // megalodon was once saved riding 2.36 m above the still water.
        set_config_switch("override_weather", true);
        start();
    }

    std::string scene_text() const { return file_text(m_folder + sea_scene); }

    c_server_test_client admin;
    c_server_test_client again;
    c_server_test_client third;
};

TEST_F(ServerSeaAnimals, AnimalsSwimSaveAndAStrayKindIsRefusedAtTheRestart)
{
    join(admin, "Diver");
    // The records go live near the player; the add-object event carries the placed transform.
    std::vector<std::unique_ptr<c_object_record>> keep;
    ASSERT_TRUE(admin.pump_until([&] { return told_animals(admin, keep).size() == 4; }, m_answer_limit));
    const std::map<std::uint32_t, c_object_record*> placed = told_animals(admin, keep);
    const vx_vec3d shark_start = placed.begin()->second->position();

    // Saves until the shark has swum 20 m from its place (at most 40 s of the world's time).
    std::vector<saved_animal> animals;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    double swum = 0.0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_TRUE(save(admin)) << m_server->output();
        animals = saved_animals(scene_text());
        ASSERT_EQ(animals.size(), 4u) << scene_text();
        swum = (animals[0].position - shark_start).length();
        if (swum >= 20.0)
            break;
        pump_for(admin, std::chrono::milliseconds(1000));
    }
    EXPECT_GE(swum, 20.0);
    const char* kinds[] = {"0", "0", "1", "4"};
    const char* scales[] = {"1", "11", "1", "1"};
    const char* healths[] = {"500", "27500", "5000", "40000"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Kind 0 is the key's default and left out.
        EXPECT_EQ(animals[i].values.count("animal_type") != 0 ? animals[i].values["animal_type"] : "0",
                  kinds[i])
            << animals[i].tag;
        EXPECT_EQ(animals[i].values.count("animal_scale") != 0 ? animals[i].values["animal_scale"] : "1",
                  scales[i])
            << animals[i].tag;
        EXPECT_EQ(animals[i].values["pseudo_health"], healths[i]) << animals[i].tag;
        EXPECT_TRUE(vx_vec3_is_finite(animals[i].position));
        EXPECT_GE(animals[i].position.y, -60.0);
        EXPECT_LE(animals[i].position.y, 2.0);
    }
    EXPECT_FALSE(server_test::holds_nan(scene_text()));

    join(again, "Swimmer");
    std::vector<std::unique_ptr<c_object_record>> kept_again;
    EXPECT_TRUE(
        again.pump_until([&] { return told_animals(again, kept_again).size() == 4; }, m_answer_limit));

    // The whale's record edited to a kind no animal has.
    stop();
    std::string text = scene_text();
    const std::vector<saved_animal> stopped = saved_animals(text);
    ASSERT_EQ(stopped.size(), 4u);
    const std::string whale_tag = stopped[2].tag;
    std::string edited_tag = whale_tag;
    edited_tag.replace(edited_tag.find("animal_type=\"1\""), 15, "animal_type=\"7\"");
    text.replace(text.find(whale_tag), whale_tag.size(), edited_tag);
    std::ofstream(m_folder + sea_scene, std::ios::binary) << text;
    const std::string whale_id = stopped[2].values.at("id");

    start();
    join(third, "Late");
    std::vector<std::unique_ptr<c_object_record>> kept_third;
    EXPECT_TRUE(
        third.pump_until([&] { return told_animals(third, kept_third).size() == 3; }, m_answer_limit));
    pump_for(third, std::chrono::milliseconds(1500));
    const std::map<std::uint32_t, c_object_record*> told = told_animals(third, kept_third);
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(told.count(static_cast<std::uint32_t>(std::stoul(whale_id))), 0u);
    const std::string output = m_server->output();
    const std::string line = "animal record " + whale_id + " has kind 7";
    EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_EQ(output.find(line), output.rfind(line)) << output;

    ASSERT_TRUE(save(third)) << m_server->output();
    const std::vector<saved_animal> after = saved_animals(scene_text());
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].tag, edited_tag);
    EXPECT_EQ(after[2].position, stopped[2].position);
}

} // namespace
