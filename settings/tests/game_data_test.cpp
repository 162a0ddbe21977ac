/*
 * Game records are reset, altered and sent through an XML or binary vx_archive, then compared with
 * a second record that was loaded from the result. Serialising a record also writes and loads the
 * process-wide game settings, so the fixture resets those before and after each test. The last two
 * tests need no fixture: they check how c_application_data parses a join request and which values
 * it takes from a server configuration.
 */
#include "app_test_support.h"
#include "engine/core/text_util.h"
#include "settings/c_application_data.h"
#include "settings/c_game_data.h"
#include "settings/c_game_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class GameData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game_settings_reset_for_tests();
        // reset_for_new_game takes the active playlists from here, so tests that reset a record
        // expect these two paths, in this order.
        m_application.playlists.emplace_back().path = "rom/data/missions/default_ai";
        m_application.playlists.emplace_back().path = "data/missions/my_addon";
    }
    void TearDown() override { game_settings_reset_for_tests(); }

    static std::string write_xml(c_game_data& data)
    {
        vx_archive archive(e_archive_mode::xml, true);
        archive.serialise_child(archive.root(), "game_data", data);
        vx_array<std::uint8_t> out;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(archive.copy_output(out));
        return {reinterpret_cast<const char*>(out.data()), out.size()};
    }

    static void read_xml(c_game_data& data, const std::string& text)
    {
        vx_archive archive(e_archive_mode::xml, false);
        // A failure here leaves only this helper; the calling test goes on with the record as it
        // was.
        ASSERT_TRUE(
            archive.load_input(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        archive.serialise_child(archive.root(), "game_data", data);
    }

    static vx_array<std::uint8_t> write_binary(c_game_data& data)
    {
        vx_archive archive(e_archive_mode::binary, true);
        // Serialised straight into the root, unlike the XML helpers with their named child.
        // read_binary has to use the same shape, or the fields would not line up.
        data.serialise(archive, archive.root());
        vx_array<std::uint8_t> out;
        EXPECT_TRUE(archive.copy_output(out));
        return out;
    }

    static void read_binary(c_game_data& data, const vx_array<std::uint8_t>& bytes)
    {
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(bytes));
        data.serialise(archive, archive.root());
    }

    c_application_data m_application;
};

TEST_F(GameData, ANewGameStartsWithItsComponentsAddOnsAndMoney)
{
    // An ordinary reset of the settings gives 30000, so 12345 shows that the new game takes its
    // currency from the settings in force at the call.
    game_settings_difficulty().starting_currency = 12345;
    c_game_data data;
    // Leftovers of an earlier game: the reset must clear them, not add to them. With "old" kept,
    // the component count below would be 14 instead of 13.
    data.currency = 1;
    data.unlocked_components.push_back("old");
    data.unlocked_research.push_back(4);
    data.missions.push_back("m");
    data.total_playtime = 99;
    data.reset_for_new_game(m_application);

    ASSERT_EQ(data.unlocked_components.size(), 13u);
    std::uint32_t i = 0;
    for (const char* name : game_data_starting_components())
    {
        EXPECT_EQ(data.unlocked_components.at(i++), name);
    }
    for (const vx_string& name : data.unlocked_components)
    {
        // to_lower changes nothing only when a name has no upper-case ASCII letter, so the start
        // components are stored in the same form that unlock_component gives to new names.
        EXPECT_EQ(name, to_lower(name));
    }
    EXPECT_TRUE(data.unlocked_research.empty());
    EXPECT_TRUE(data.missions.empty());
    EXPECT_EQ(data.currency, 12345);
    EXPECT_EQ(data.research_points, 5);
    EXPECT_EQ(data.total_playtime, 0);
    ASSERT_EQ(data.active_playlists.size(), 2u);
    EXPECT_EQ(data.active_playlists.at(1), "data/missions/my_addon");
    EXPECT_TRUE(data.character_visual_data.is_male);
    EXPECT_EQ(data.character_visual_data.hair_mesh, 1);
}

TEST_F(GameData, UnlocksIgnoreAsciiCase)
{
    c_game_data data;
    data.reset_for_new_game(m_application);
    // Both names are among the start components in lower case, so unlocking them again adds no
    // duplicate and the count stays at 13.
    data.unlock_component("SEAT");
    data.unlock_component("Propeller");
    EXPECT_EQ(data.unlocked_components.size(), 13u);
    EXPECT_TRUE(data.is_component_unlocked("01_BLOCK_Weight"));
    // One letter short of a start component: a name must match whole, not as a prefix.
    EXPECT_FALSE(data.is_component_unlocked("01_block_weigh"));

    // A name no definition has is kept in lower case and harms nothing.
    data.unlock_component("Rocket_Launcher_XL");
    ASSERT_EQ(data.unlocked_components.size(), 14u);
    EXPECT_EQ(data.unlocked_components.at(13), "rocket_launcher_xl");
    EXPECT_TRUE(data.is_component_unlocked("ROCKET_launcher_xl"));
    // Only ASCII letters fold: other bytes must match exactly.
    data.unlock_component("\xC3\x84rm");
    // The two names differ in one byte, 0x84 against 0xA4, which in UTF-8 makes them the upper and
    // lower case of one letter. A fold that went beyond ASCII would make them equal.
    EXPECT_FALSE(data.is_component_unlocked("\xC3\xA4rm"));
}

TEST_F(GameData, AResetRecordWritesItsStartValuesAndTheSettings)
{
    c_game_data data;
    data.reset_for_new_game(m_application);
    const std::string text = write_xml(data);
    const attribute_list attributes = attributes_of(text, "game_data");
    // Compared whole and in order, so an extra attribute fails too. A value equal to its read
    // default is left out: research_points is 5 after a reset and also reads as 5 when missing, so
    // it does not appear.
    EXPECT_EQ(attributes, (attribute_list{{"mission_difficulty", "1"},
                                          {"minute", "55"},
                                          {"hour", "11"},
                                          {"month", "5"},
                                          {"year", "2032"},
                                          {"currency", "30000"}}))
        << text;
    // Only y differs from its read default, so x and z leave no attribute.
    EXPECT_NE(text.find("<player_pos y=\"8\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<difficulty_settings "), std::string::npos);
    EXPECT_NE(text.find("<game_mode_settings "), std::string::npos);
    EXPECT_NE(text.find("<component_name value=\"01_block\"/>"), std::string::npos);
    EXPECT_NE(text.find("<character_visual_data is_male=\"true\""), std::string::npos);
}

TEST_F(GameData, MissingValuesReadTheirDefaultsAndListsAreEmptiedFirst)
{
    c_game_data data;
    data.reset_for_new_game(m_application);
    data.currency = 50;
    data.research_points = 1;
    data.missions.push_back("stale");
    read_xml(data, "<game_data hour=\"3\"><unlocked_components><component_name value=\"seat\"/>"
                   "</unlocked_components><difficulty_settings sharks=\"true\"/></game_data>");
    // A missing attribute does not keep the old value: the 50 set above becomes the read default
    // 0.
    EXPECT_EQ(data.currency, 0);
    EXPECT_EQ(data.research_points, 5);
    EXPECT_EQ(data.hour, 3);
    EXPECT_EQ(data.minute, 0);
    EXPECT_EQ(data.player_pos, vx_vec3d{});
    ASSERT_EQ(data.unlocked_components.size(), 1u);
    // The text has no element for this list, yet the two paths from the reset are gone, because a
    // list is emptied whether or not the file mentions it.
    EXPECT_TRUE(data.active_playlists.empty());
    EXPECT_TRUE(data.missions.empty());
    // Loading replaces the process-wide settings.
    EXPECT_TRUE(game_settings_difficulty().sharks);
    // The text does not name megalodon. Its read default is the value of sharks, so turning sharks
    // on turns it on as well.
    EXPECT_TRUE(game_settings_difficulty().megalodon);
    // The read default for a missing value, which differs from the 30000 that a reset sets.
    EXPECT_EQ(game_settings_difficulty().starting_currency, 20000u);
}

TEST_F(GameData, BothFormsRoundTrip)
{
    c_game_data data;
    data.reset_for_new_game(m_application);
    data.player_pos = {1.5, -2.0, 1e6};
    data.day = 17;
    data.weather = 2;
    data.rogue_mode_save = "rogue_1";
    data.total_loot_found = -4;
    data.unlocked_research.push_back(7);
    // A zero in a list is still an entry and must not be dropped like a field at its default; the
    // size check below expects 2 in both forms.
    data.unlocked_research.push_back(0);
    data.missions.push_back("deliver");
    data.is_create_character = true;
    data.character_visual_data.clothing_mesh = 42;
    game_settings_get().sunrise = 0.3f;

    for (const bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "xml");
        c_game_data back;
        // Loading must replace this entry: the count below is 13, where appending would give 14.
        back.unlocked_components.push_back("stale");
        if (binary)
        {
            read_binary(back, write_binary(data));
        }
        else
        {
            read_xml(back, write_xml(data));
        }
        EXPECT_EQ(back.player_pos, data.player_pos);
        EXPECT_EQ(back.day, 17);
        EXPECT_EQ(back.weather, 2u);
        EXPECT_EQ(back.rogue_mode_save, "rogue_1");
        EXPECT_EQ(back.total_loot_found, -4);
        EXPECT_EQ(back.unlocked_components.size(), 13u);
        ASSERT_EQ(back.unlocked_research.size(), 2u);
        EXPECT_EQ(back.unlocked_research.at(0), 7u);
        EXPECT_EQ(back.active_playlists.size(), 2u);
        ASSERT_EQ(back.missions.size(), 1u);
        EXPECT_EQ(back.currency, data.currency);
        EXPECT_TRUE(back.is_create_character);
        EXPECT_EQ(back.character_visual_data, data.character_visual_data);
        EXPECT_EQ(game_settings_get().sunrise, 0.3f);
    }
}

// A default appearance (female, every colour white, every number 0) leaves its element out of the
// save; loading that save into a record that held another look must give the default back.
TEST_F(GameData, DefaultAppearanceSurvivesASaveThatLeavesItsElementOut)
{
    c_game_data data;
    data.reset_for_new_game(m_application);
    data.character_visual_data = c_character_visual_data{};
    const std::string text = write_xml(data);
    EXPECT_EQ(text.find("character_visual_data"), std::string::npos) << text;

    c_game_data back;
    back.reset_for_new_game(m_application);
    // The record must hold a different look before the load, or the comparison after it would pass
    // without the load doing anything.
    ASSERT_TRUE(back.character_visual_data.is_male);
    read_xml(back, text);
    EXPECT_EQ(back.character_visual_data, c_character_visual_data{});
    // Writing the loaded record gives the same text, so repeated saves and loads do not drift.
    EXPECT_EQ(write_xml(back), text);
}

TEST(ApplicationData, JoinRequestsNeedTheExactPrefix)
{
    struct join_case
    {
        const char* text;
        bool requested;
        std::uint64_t target;
    };
    // Letter case and leading blanks count, and the bare word is no request. After the prefix,
    // extra blanks are skipped and the number ends at the first other character, so "42xyz" gives
    // 42. Text without digits gives 0, and a number too large for 64 bits gives the largest one,
    // 18446744073709551615.
    const join_case cases[] = {
        {"+connect 76561198000000001", true, 76561198000000001ull},
        {"+connect   42xyz", true, 42},
        {"+connect abc", true, 0},
        {"+connect 99999999999999999999999", true, 18446744073709551615ull},
        {"+connect", false, 1},
        {" +connect 5", false, 1},
        {"+Connect 5", false, 1},
        {"", false, 1},
    };
    for (const join_case& test : cases)
    {
        SCOPED_TRACE(test.text);
        c_application_data data;
        // Starts at 1 so that a target left alone, as a refused text must leave it, can be told
        // from the 0 that a request without digits stores.
        std::uint64_t target = 1;
        data.on_join_request(test.text, target);
        EXPECT_EQ(data.join_requested, test.requested);
        EXPECT_EQ(target, test.target);
    }
}

TEST(ApplicationData, TakesOnlyTheRunningValuesOfTheConfiguration)
{
    c_server_config config;
    config.save_name = "world_2";
    config.seed = 4321;
    config.physics_timestep = 120.0f;
    config.wildlife_enabled = false;
    config.fish_spawn_rate = 0;
    config.set_default_playlists();
    c_application_data data;
    data.playlists.emplace_back().path = "kept";
    data.take_running_values(config);
    EXPECT_EQ(data.save_name, "world_2");
    EXPECT_EQ(data.seed, 4321u);
    // The configuration's add-ons are appended to what is there: the one entry made above and 23
    // from set_default_playlists.
    EXPECT_EQ(data.playlists.size(), 24u);
    EXPECT_EQ(data.playlists.at(0).path, "kept");
    EXPECT_EQ(data.preferences.physics_timestep, 120.0f);
    EXPECT_FALSE(data.preferences.wildlife_enabled);
    EXPECT_EQ(data.preferences.fish_spawn_rate, 0u);
    // The client records keep their construction values.
    EXPECT_EQ(data.preferences.game_mode, 1u);
    EXPECT_EQ(data.graphics.resolution_width, 1280u);
    EXPECT_EQ(data.preferences.editor_hotbars.component_hotbar[3], "04_invpyramid");
    EXPECT_EQ(data.preferences.editor_hotbars.logic_hotbar[0], "7");
    EXPECT_TRUE(data.preferences.editor_hotbars.logic_hotbar[9].is_empty());
}

} // namespace
