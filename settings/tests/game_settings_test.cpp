/*
 * The shared settings instance is tested under a fixture that restores it, with a replaceable
 * clock for the seasonal flags; the tests of the stored forms use local records. A value after a
 * reset and the value read for a missing attribute are often different, and the XML form writes
 * just the fields where the record departs from the latter. The binary form has no names, so its
 * fields are found by position alone.
 */
#include "app_test_support.h"
#include "engine/serialise/formats/game_record_children.h"
#include "settings/c_game_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The time that test_clock returns. It is a global because the clock function takes no arguments,
// and it must be set before the reset that reads the date.
std::chrono::sys_seconds g_now{};

std::chrono::sys_seconds test_clock()
{
    return g_now;
}

class GameSettingsInstance : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The test clock is removed first because the reset takes the seasonal flags from the
        // clock in force; in the other order the flags would come from g_now.
        game_settings_set_clock(nullptr);
        game_settings_reset_for_tests();
    }
};

// A record written as XML under the element name; the printed document.
template <typename Record>
std::string write_xml(Record& record, const char* name)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(archive.root(), name, record);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

template <typename Record>
void read_xml(Record& record, const std::string& text, const char* name)
{
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(
        archive.load_input(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    archive.serialise_child(archive.root(), name, record);
}

template <typename Record>
std::vector<std::uint8_t> write_binary(Record& record)
{
    vx_archive archive(e_archive_mode::binary, true);
    // Without a named child around it, the output holds only the fields. A difficulty record is
    // therefore 20 bytes: 16 switches of one byte and a currency of four.
    record.serialise(archive, archive.root());
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.data(), out.data() + out.size()};
}

template <typename Record>
void read_binary(Record& record, const std::vector<std::uint8_t>& bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(std::span(bytes.data(), bytes.size())));
    record.serialise(archive, archive.root());
}

TEST_F(GameSettingsInstance, SeasonalFlagsFollowTheUtcDate)
{
    using namespace std::chrono;
    struct date_case
    {
        year_month_day date;
        std::uint32_t flags;
    };
    // Each season includes both its first and its last day, so each edge is paired with the day
    // just outside it: 24 October to 1 November, and 8 to 31 December.
    const date_case cases[] = {
        {2031y / October / 23d, 0},
        {2031y / October / 24d, seasonal_flag_halloween},
        {2031y / October / 31d, seasonal_flag_halloween},
        {2031y / November / 1d, seasonal_flag_halloween},
        {2031y / November / 2d, 0},
        {2031y / December / 7d, 0},
        {2031y / December / 8d, seasonal_flag_christmas},
        {2031y / December / 31d, seasonal_flag_christmas},
        {2032y / January / 1d, 0},
    };
    game_settings_set_clock(test_clock);
    for (const date_case& test : cases)
    {
        // Late in the UTC day: the date is taken in UTC, not the local zone.
        g_now = sys_days{test.date} + hours{23} + minutes{59};
        SCOPED_TRACE(static_cast<unsigned>(test.date.day()));
        game_settings_reset_for_tests();
        EXPECT_EQ(game_settings_seasonal_event_flags(), test.flags);
        // A reset without the date keeps the flags.
        g_now = sys_days{2031y / June / 1d};
        // June lies in neither season, so a reset that did read the date would clear the flags of
        // the cases that have one.
        game_settings_get().reset(false);
        EXPECT_EQ(game_settings_seasonal_event_flags(), test.flags);
    }
}

TEST_F(GameSettingsInstance, OneInstanceWhoseResetRestoresTheRules)
{
    c_game_settings& settings = game_settings_get();
    // Both accessors must give the same object, or a change made through one would not be seen
    // through the other.
    EXPECT_EQ(&settings, &game_settings_get_ref());
    EXPECT_EQ(&game_settings_difficulty(), &settings.difficulty);
    settings.base_island = "elsewhere.xml";
    settings.arid_base_island = "arid.xml";
    settings.no_clip = true;
    settings.difficulty.sharks = true;
    // The reset rewrites the instance in place, so the reference taken above stays valid and shows
    // the restored values.
    settings.reset(false);
    EXPECT_EQ(settings.base_island, "data/tiles/island12.xml");
    EXPECT_EQ(settings.arid_base_island, "data/tiles/arid_island_5_14.xml");
    EXPECT_FALSE(settings.no_clip);
    EXPECT_EQ(settings.difficulty, c_difficulty_settings::reset_values());
}

TEST(GameSettingsForms, AResetRecordWritesOnlyWhatDiffersFromTheReadDefaults)
{
    c_game_settings settings = c_game_settings::construct_defaults();
    settings.reset(false);
    const attribute_list mode =
        attributes_of(write_xml(settings, "game_mode_settings"), "game_mode_settings");
    // day_night_length is 60 after a reset but reads as 30 when missing, so it has to be written.
    // A field such as sunrise, where the two agree, is left out.
    EXPECT_EQ(mode, (attribute_list{{"day_night_length", "60"}, {"sunset", "0.791"}}));
    const attribute_list difficulty =
        attributes_of(write_xml(settings.difficulty, "difficulty_settings"), "difficulty_settings");
    // Being off is no reason to leave a switch out. map_show_players reads as true when missing,
    // so its false must be stored, or the next load would turn it on.
    EXPECT_EQ(difficulty, (attribute_list{{"starting_currency", "30000"},
                                          {"auto_refuel", "true"},
                                          {"lightning", "true"},
                                          {"map_show_players", "false"},
                                          {"map_show_vehicles", "false"},
                                          {"show_3d_waypoints", "false"}}));
}

TEST(GameSettingsForms, MissingAttributesReadTheirReadDefaults)
{
    c_difficulty_settings difficulty;
    // Both switches are set against what the empty element should give, so a field that the read
    // skipped would show.
    difficulty.third_person = false;
    difficulty.megalodon = true;
    read_xml(difficulty, "<difficulty_settings/>", "difficulty_settings");
    EXPECT_TRUE(difficulty.third_person);
    EXPECT_EQ(difficulty.starting_currency, 20000u);
    EXPECT_FALSE(difficulty.lightning);
    EXPECT_FALSE(difficulty.megalodon);
    EXPECT_FALSE(difficulty.auto_refuel);
    EXPECT_TRUE(difficulty.map_show_players);

    read_xml(difficulty, "<difficulty_settings sharks=\"true\"/>", "difficulty_settings");
    // A missing megalodon follows the sharks value of the same element; the next read shows that
    // an explicit value wins over it.
    EXPECT_TRUE(difficulty.megalodon);
    read_xml(difficulty, "<difficulty_settings sharks=\"true\" megalodon=\"false\"/>", "difficulty_settings");
    EXPECT_FALSE(difficulty.megalodon);
    // Written when it differs from sharks, and read back.
    EXPECT_EQ(find_attribute(attributes_of(write_xml(difficulty, "d"), "d"), "megalodon") != nullptr, true);

    c_game_settings settings;
    // sunset comes as a child element instead of an attribute and is read all the same, while the
    // missing day_night_length becomes 30.
    read_xml(settings, "<game_mode_settings><sunset>0.5</sunset></game_mode_settings>", "game_mode_settings");
    EXPECT_EQ(settings.day_night_length, 30u);
    EXPECT_EQ(settings.sunset, 0.5f);
    EXPECT_TRUE(settings.unlock_all_components);
}

TEST(GameSettingsForms, BinaryFormsHaveTheirFixedSizesAndRoundTrip)
{
    c_game_settings settings = c_game_settings::construct_defaults();
    settings.reset(false);
    EXPECT_EQ(write_binary(settings).size(), 58u);
    EXPECT_EQ(write_binary(settings.difficulty).size(), 20u);

    settings.day_night_length = 77;
    settings.sunrise = 0.3f;
    settings.base_island = "data/tiles/island3.xml";
    settings.override_wind = true;
    settings.dev_goto = true;
    settings.difficulty.megalodon = true;
    settings.difficulty.starting_currency = 123456;
    settings.difficulty.show_name_plates = false;
    c_game_settings back;
    read_binary(back, write_binary(settings));
    read_binary(back.difficulty, write_binary(settings.difficulty));
    EXPECT_EQ(back.day_night_length, 77u);
    EXPECT_EQ(back.sunrise, 0.3f);
    EXPECT_EQ(back.base_island, "data/tiles/island3.xml");
    EXPECT_TRUE(back.override_wind);
    EXPECT_TRUE(back.dev_goto);
    EXPECT_EQ(back.difficulty, settings.difficulty);

    // The byte layout of the difficulty: six switches, the currency, ten switches.
    const std::vector<std::uint8_t> bytes = write_binary(settings.difficulty);
    std::uint32_t currency = 0;
    // The currency starts right after six one-byte switches, at offset 6, which is not aligned for
    // a 32-bit read; hence the copy instead of a cast.
    std::memcpy(&currency, bytes.data() + 6, 4);
    EXPECT_EQ(currency, 123456u);
    // The second group of switches starts at 6 + 4 = 10, so byte 14 is the fifth of them. Moving a
    // field in the record would break this offset and any data already stored in this form.
    EXPECT_EQ(bytes[14], 1); // megalodon
}

TEST(GameSettingsForms, AShortStreamLeavesTheMissingFieldsAsTheyWere)
{
    c_difficulty_settings difficulty;
    difficulty.starting_currency = 777;
    difficulty.fast_travel = true;
    difficulty.auto_refuel = true;
    // Six switches, then only three bytes where the currency's four are due.
    read_binary(difficulty, {1, 1, 1, 1, 1, 1, 9, 9, 9});
    EXPECT_TRUE(difficulty.vehicle_damage);
    EXPECT_TRUE(difficulty.sharks);
    // Three bytes are too few for the currency, so the read changes nothing and uses none of them
    // up.
    EXPECT_EQ(difficulty.starting_currency, 777u);
    // Later fields are still attempted: they take the leftover bytes, and only 1 reads as true.
    EXPECT_FALSE(difficulty.fast_travel);
    EXPECT_FALSE(difficulty.rogue_mode);
    // The three leftover bytes went to earlier switches, and 9 would have read as false. This one
    // finds the stream empty and keeps the true set above.
    EXPECT_TRUE(difficulty.auto_refuel);

    c_game_settings settings;
    settings.base_island = "kept.xml";
    // These four bytes are 10 in little-endian order and fill day_night_length exactly. Nothing is
    // left for the later fields, so sunrise keeps its construction value and base_island the text
    // set above.
    read_binary(settings, {10, 0, 0, 0});
    EXPECT_EQ(settings.day_night_length, 10u);
    EXPECT_EQ(settings.sunrise, 0.25f);
    EXPECT_EQ(settings.base_island, "kept.xml");
}

} // namespace
