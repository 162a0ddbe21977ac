// The real server program with an add-on of the project's own ("creature_pasture" beside this
// file): an environment-mod location on the start island with creature components of kinds 1, 4
// and 28, and two of kinds outside the table (105 and -1). The start loads our three creature
// meshes and refuses the two strays with a line each; the save holds the three creatures with
// their kinds' health, standing at their kinds' heights; a restart brings back the same three.

#include "engine/core/tests/file_text.h"
#include "server/requests/tests/vehicle_end_to_end_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace
{

constexpr std::chrono::milliseconds pasture_answer_limit{20000};
constexpr const char* pasture_scene = "saves/autosave_server/scene.xml";

struct saved_creature
{
    std::string id;
    std::string kind;
    std::string health;
    double height = 0.0;
};

// The type-72 records of "dynamics", in save order, with their height above the components' y 2.
std::vector<saved_creature> saved_creatures(const std::string& text)
{
    std::vector<saved_creature> found;
    const std::regex record(
        R"re(<object type="72" id="(\d+)"[^>]* pseudo_health="([^"]+)"[^>]* creature_type="(-?\d+)"[^>]*>\s*<transform[^>]* 31="([^"]+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        found.push_back({m[1], m[3], m[2], std::strtod(m[4].str().c_str(), nullptr) - 2.0});
    }
    return found;
}

class ServerCreaturePasture : public server_test::vehicle_end_to_end_server
{
protected:
    const char* server_binary() const override { return server_test::gameplay_server_binary(); }
    ServerCreaturePasture() : vehicle_end_to_end_server(pasture_answer_limit) {}

    void SetUp() override
    {
        open_folder("mv_server_creature_pasture_");
        install_addon("creature_pasture", "creature_pasture", {"playlist.xml"},
                      {admin.player_id(), again.player_id()});
        start();
    }

    std::string scene_text() const { return file_text(m_folder + pasture_scene); }

    c_server_test_client admin;
    c_server_test_client again;
};

TEST_F(ServerCreaturePasture, CreaturesSpawnWithTheirKindsHealthAndHeightAndComeBackOnce)
{
    // The lines may come some ticks after the start, as the add-on's location spawns.
    for (const char* line : {"Creature meshes: 3 of 105 kinds loaded\n",
                             "component 4: creature kind 105 is outside 0 to 104; not spawned\n",
                             "component 5: creature kind -1 is outside 0 to 104; not spawned\n"})
        EXPECT_TRUE(m_server->wait_for_output(line, pasture_answer_limit)) << m_server->output();

    join(admin, "Keeper");
    // A loaded server may save before the location's creatures are in its scene.
    ASSERT_TRUE(save_until(
        admin, [&] { return saved_creatures(scene_text()).size() >= 3; }, 30, pasture_answer_limit))
        << scene_text() << m_server->output();
    const std::vector<saved_creature> first = saved_creatures(scene_text());
    ASSERT_EQ(first.size(), 3u) << scene_text();
    const std::vector<saved_creature> expected{
        {"", "1", "300", 0.9}, {"", "4", "20", 0.25}, {"", "28", "50", 0.437}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].kind);
        EXPECT_EQ(first[i].kind, expected[i].kind);
        EXPECT_EQ(first[i].health, expected[i].health);
        EXPECT_NEAR(first[i].height, expected[i].height, 0.001);
    }

    stop();
    start();
    join(again, "Keeper");
    ASSERT_TRUE(save(again)) << m_server->output();
    // By the save the location has loaded again.
    EXPECT_EQ(m_server->output().find("not spawned"), std::string::npos) << "no second set";
    const std::vector<saved_creature> second = saved_creatures(scene_text());
    ASSERT_EQ(second.size(), 3u) << scene_text();
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(second[i].id, first[i].id);
        EXPECT_EQ(second[i].kind, first[i].kind);
        EXPECT_EQ(second[i].health, first[i].health);
        EXPECT_EQ(second[i].height, first[i].height);
    }
}

} // namespace
