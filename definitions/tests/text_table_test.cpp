/*
 * Tests the text table from three sides: the built-in texts by number, the texts read from
 * definition files by key, and the formatting that fills in marks. The table is one object for the
 * whole process, so the tests that read it refill or reset it first instead of relying on what an
 * earlier test left. FilledTextTable loads the definition files of the source tree, whereas
 * DefinitionTexts writes small XML files into a temporary folder and loads those. Both go through
 * text_table_fill, which replaces the built-in slots and the keyed texts together.
 */
#include "definitions/text_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{

const std::string text_source_dir = MV_SOURCE_DIR;
const std::string text_rom_folder = text_source_dir + "/" + definition_folder_path;

// The ids that hold no text.
const std::set<text_id> empty_ids = {1883, 1884, 1885, 1887, 1889, 1890, 1902, 1904, 1908,
                                     1972, 1973, 2016, 2017, 2018, 2019, 2020, 2021};

// The ids whose texts carry the substitution mark "###".
const std::set<text_id> marked_ids = {3,    5,    7,    10,   442,  563,  902,  960,  961,  962,
                                      963,  964,  965,  966,  967,  968,  969,  970,  971,  972,
                                      973,  1387, 1388, 1389, 1390, 1555, 1556, 1557, 1558, 1559,
                                      1560, 1561, 1562, 1563, 1564, 1565, 1566, 1567};

// The ids whose texts carry a key hint "$[...]".
const std::set<text_id> hinted_ids = {87,   88,   89,   94,   95,   99,   100,  101,  102,  103,  104,
                                      105,  106,  107,  108,  110,  1886, 1888, 1891, 1892, 1893, 1894,
                                      1895, 1896, 1897, 1898, 1899, 1900, 1901, 1903, 1905, 1906, 1907,
                                      1909, 1974, 2012, 2013, 2014, 2015, 2022, 2159, 2186};

// Names of the input actions other than the 48 numbered hotkeys.
const char* const input_action_names[] = {
    "action_axis_ui_navigate_x",
    "action_axis_ui_navigate_y",
    "action_ui_select",
    "action_ui_back",
    "action_ui_context",
    "action_ui_tab_left",
    "action_ui_tab_right",
    "action_axis_move_x",
    "action_axis_move_y",
    "action_axis_view_x",
    "action_axis_view_y",
    "action_up",
    "action_down",
    "action_left",
    "action_right",
    "action_crouch",
    "action_jump",
    "action_sprint",
    "action_walk",
    "action_interact_left",
    "action_interact_right",
    "action_equipment_use",
    "action_equipment_secondary",
    "action_equipment_drop",
    "action_equipment_cycle_next",
    "action_equipment_cycle_prev",
    "action_use_seat",
    "action_return_to_workbench",
    "action_axis_1",
    "action_axis_2",
    "action_axis_3",
    "action_axis_4",
    "action_axis_5",
    "action_axis_6",
    "action_axis_7",
    "action_axis_8",
    "action_throttle_up",
    "action_throttle_down",
    "action_pedal_left",
    "action_pedal_right",
    "action_trim",
    "action_hide_seat_ui",
    "action_pad_look_left",
    "action_pad_look_right",
    "action_pad_look_down",
    "action_pad_look_up",
    "action_free_view",
    "action_trigger",
    "action_camera_mode",
    "action_zoom",
    "action_photo_crane_up",
    "action_photo_crane_down",
    "action_photo_slow",
    "action_photo_fast",
    "action_photo_very_fast",
    "action_photo_pause",
    "action_photo_hide",
    "action_photo_reset",
    "action_player_list",
    "action_emote_wheel",
    "action_quick_chat",
    "action_voice_chat",
    "action_pause",
    "action_map",
    "action_creative_menu",
    "action_photo_mode",
    "action_labels_detailed",
    "action_noclip",
    "action_editor_camera_forward",
    "action_editor_camera_back",
    "action_editor_camera_left",
    "action_editor_camera_right",
    "action_editor_camera_up",
    "action_editor_camera_down",
    "action_editor_camera_zoom_in",
    "action_editor_camera_zoom_out",
    "action_editor_camera_set_origin",
    "action_editor_rotate_x",
    "action_editor_rotate_y",
    "action_editor_rotate_z",
    "action_editor_flip_x",
    "action_editor_flip_y",
    "action_editor_flip_z",
    "action_editor_show_rotation_ui",
    "action_editor_toggle_eraser",
    "action_editor_show_hide_vehicle",
    "action_editor_spawn_vehicle",
};

// The 87 names above and the 48 hotkeys, action_hotkey_1 to action_hotkey_48, give 135; being a
// set, it would come out smaller if a name were listed twice.
std::set<std::string> known_action_names()
{
    std::set<std::string> names(std::begin(input_action_names), std::end(input_action_names));
    for (int n = 1; n <= 48; ++n)
    {
        names.insert("action_hotkey_" + std::to_string(n));
    }
    return names;
}

// The connection refusals the client shows; each stands under an id of the multiplayer topic.
const char* const connection_texts[] = {
    "Invalid password",
    "Incompatible game version",
    "server version",
    "Server is full",
    "Server is not open to multiplayer",
    "You are not whitelisted on this server",
    "You are banned from this server",
    "Server already has your account connected - please retry",
};

// Turns backslash n into a line break and drops the backslash before any other character, so an
// escaped backslash gives one backslash and an escaped t gives a plain t.
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// "<id><TAB><text>" lines, the text with C escapes.
std::map<text_id, std::string> read_text_list(const std::string& path)
{
    // A file that cannot be opened gives an empty map without an error, so callers have to check
    // the size. A line whose part before the tab is not a number makes std::stoi throw. If an id
    // occurs twice, the later line wins.
    std::map<text_id, std::string> texts;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
        {
            continue;
        }
        texts[std::stoi(line.substr(0, tab))] = unescape(std::string_view(line).substr(tab + 1));
    }
    return texts;
}

std::string get(text_id id)
{
    // The non-empty start value exposes a lookup that returns without writing to out.
    vx_string out("stale");
    return std::string(text_table_get(out, id).view());
}

vx_fair_mutex& file_lock()
{
    static vx_fair_mutex lock;
    return lock;
}

// The loader puts folder and file name together without a separator, so folder must end with a
// slash.
void fill_from(const std::string& folder)
{
    text_table_fill(file_lock(), vx_string(folder.c_str()));
}

// A key without an entry comes back as itself, so a test can tell a missing entry from one whose
// text is empty.
std::string by_key(const char* key)
{
    vx_string out;
    return std::string(text_table_get_by_key(out, vx_string(key)).view());
}

TEST(TextTable, LookupsBeforeTheFillGiveEmptyTextsAndKeysGiveThemselves)
{
    // Other tests of the process may have filled the table: start from a fresh one.
    text_table_get_instance() = text_table{};
    EXPECT_EQ(get(0), "");
    EXPECT_EQ(get(5), "");
    EXPECT_EQ(by_key("def_01_block_name"), "def_01_block_name");
}

TEST(TextCatalogue, HoldsEachIdExactlyOnce)
{
    std::vector<int> seen(text_id_count, 0);
    for (const text_catalogue_entry& entry : text_catalogue())
    {
        // Stops the test before an invalid id could index outside seen.
        ASSERT_TRUE(text_id_is_valid(entry.id)) << entry.id;
        ++seen[static_cast<std::size_t>(entry.id)];
    }
    for (text_id id = 0; id < text_id_count; ++id)
    {
        EXPECT_EQ(seen[static_cast<std::size_t>(id)], 1) << "id " << id;
    }
}

class FilledTextTable : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so changes another test made to the shared table are
    // gone.
    void SetUp() override { fill_from(text_rom_folder); }
};

TEST_F(FilledTextTable, ExactlyTheListedIdsAreEmpty)
{
    for (text_id id = 0; id < text_id_count; ++id)
    {
        // Comparing the two truth values checks both directions: a listed id that has text fails,
        // and so does an unlisted id without one.
        EXPECT_EQ(get(id).empty(), empty_ids.contains(id)) << "id " << id;
    }
}

TEST_F(FilledTextTable, EveryQuotedTextStandsUnderItsIdByteForByte)
{
    const auto quoted = read_text_list(text_source_dir + "/definitions/tests/text_catalogue_quoted.txt");
    // Without this a missing list would give an empty map, and the loop below would pass without
    // comparing anything.
    ASSERT_GT(quoted.size(), 1300u);
    for (const auto& [id, text] : quoted)
    {
        EXPECT_EQ(get(id), text) << "id " << id;
    }
}

TEST_F(FilledTextTable, ConnectionRefusalsStandUnderMultiplayerIds)
{
    for (const char* text : connection_texts)
    {
        bool found = false;
        for (text_id id = 0; id <= 26 && !found; ++id)
        {
            found = get(id) == text;
        }
        EXPECT_TRUE(found) << text;
    }
}

TEST_F(FilledTextTable, MarksAndKeyHintsOccurOnlyWhereListed)
{
    for (text_id id = 0; id < text_id_count; ++id)
    {
        const std::string text = get(id);
        // This also catches a mark lost from a listed text, which would make formatting drop its
        // argument without notice.
        EXPECT_EQ(text.find("###") != std::string::npos, marked_ids.contains(id)) << "id " << id;
        EXPECT_EQ(text.find("$[") != std::string::npos, hinted_ids.contains(id)) << "id " << id;
    }
}

TEST_F(FilledTextTable, KeyHintsNameInputActions)
{
    const std::set<std::string> actions = known_action_names();
    ASSERT_EQ(actions.size(), 135u);
    for (text_id id : hinted_ids)
    {
        const std::string text = get(id);
        for (std::size_t at = text.find("$["); at != std::string::npos; at = text.find("$[", at + 2))
        {
            const std::size_t end = text.find(']', at);
            // Ends the test here, because the length computed below would be meaningless without a
            // closing bracket.
            ASSERT_NE(end, std::string::npos) << "id " << id;
            // For "$[action_map]" at 0 the bracket closes at 12, so the ten characters from
            // position 2 are the name.
            const std::string name = text.substr(at + 2, end - at - 2);
            // action_missions is not in the list of input actions; text_expand_key_hints looks it
            // up as action_map, hence the exception.
            EXPECT_TRUE(actions.contains(name) || name == "action_missions") << "id " << id << ": " << name;
        }
    }
}

TEST_F(FilledTextTable, IdsOutsideTheTableGiveTheEmptyText)
{
    // text_id_count is the first id past the end, and the extreme int values would show a range
    // check that overflows.
    for (text_id id : {-1, text_id_count, INT_MIN, INT_MAX})
    {
        EXPECT_EQ(get(id), "") << id;
        vx_string out("stale");
        // Formatting starts from the cleared text, finds no mark in it and so drops both
        // arguments.
        EXPECT_EQ(text_table_format2(out, id, vx_string("a"), vx_string("b")).view(), "") << id;
    }
}

struct format_case
{
    text_id id;
    const char* first;
    const char* second; // null: one argument
    const char* expected;
};

TEST_F(FilledTextTable, FormattingReplacesMarksInOrder)
{
    // Text 972 has two marks. In the last case the first argument puts a mark back in the first
    // place, the second replaces that same mark, and the one in brackets stays.
    const format_case cases[] = {
        {1834, "anything", nullptr, "Vehicle editing is disabled by server settings."},
        {1834, "a", "b", "Vehicle editing is disabled by server settings."},
        {5, "Ada", nullptr, "Ada has joined the game"},
        {3, "", nullptr, "There are  players connected"},
        {972, "JUMP", "space", "JUMP is already bound to [space]"},
        // A single mark takes the first argument only.
        {7, "Ada", "Bo", "Ada has left the game"},
        // A mark brought in by the first argument is the one the second replaces.
        {972, "x ### y", "K", "x K y is already bound to [###]"},
        {972, "###", "###", "### is already bound to [###]"},
    };
    for (const format_case& c : cases)
    {
        vx_string out;
        // The second argument also selects the function under test: null calls text_table_format,
        // anything else text_table_format2.
        if (c.second == nullptr)
        {
            text_table_format(out, c.id, vx_string(c.first));
        }
        else
        {
            text_table_format2(out, c.id, vx_string(c.first), vx_string(c.second));
        }
        EXPECT_EQ(out.view(), c.expected) << c.id << " " << c.first;
    }
}

TEST_F(FilledTextTable, ASecondFillLeavesOneSetOfTexts)
{
    // The count is taken after the fixture's fill; a second fill that appended instead of
    // replacing would double it.
    const std::uint32_t count = text_table_get_instance().definition_texts.size();
    ASSERT_GT(count, 0u);
    fill_from(text_rom_folder);
    EXPECT_EQ(text_table_get_instance().definition_texts.size(), count);
    EXPECT_EQ(get(5), "### has joined the game");
    EXPECT_EQ(by_key("def_01_block_name"), "Block");
}

class DefinitionTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Seed and test name make the folder name differ between tests, so one does not read
        // another's files.
        folder = std::filesystem::temp_directory_path() /
                 ("mv_text_table_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before load reads it.
    void write(const char* name, const char* text) { std::ofstream(folder / name, std::ios::binary) << text; }

    void load() { fill_from(folder.string() + "/"); }

    std::filesystem::path folder;
};

TEST_F(DefinitionTexts, KeysFollowTheFileNameAndNodeOrder)
{
    write("a.xml", R"(<definition name="Alpha">
  <tooltip_properties/>
  <logic_nodes>
    <logic_node label="In" description="first"/>
    <note/>
    <logic_node label="Out"/>
    <other><logic_node label="nested"/></other>
    <logic_node description="third"/>
  </logic_nodes>
</definition>)");
    load();
    EXPECT_EQ(by_key("def_a_name"), "Alpha");
    // tooltip_properties is there without attributes, so the entry exists with an empty text, and
    // the lookup gives that rather than the key.
    EXPECT_EQ(by_key("def_a_desc"), "");
    EXPECT_EQ(by_key("def_a_s_desc"), "");
    EXPECT_EQ(by_key("def_a_node_0_label"), "In");
    EXPECT_EQ(by_key("def_a_node_0_desc"), "first");
    EXPECT_EQ(by_key("def_a_node_1_label"), "Out");
    EXPECT_EQ(by_key("def_a_node_1_desc"), "");
    EXPECT_EQ(by_key("def_a_node_2_label"), "");
    EXPECT_EQ(by_key("def_a_node_2_desc"), "third");
    EXPECT_EQ(by_key("def_a_node_3_label"), "def_a_node_3_label");
    // One name, two tooltip texts and two texts for each of three nodes make 9. The note and the
    // nested node take no number, because only direct logic_node children are counted.
    EXPECT_EQ(text_table_get_instance().definition_texts.size(), 9u);
}

TEST_F(DefinitionTexts, OnlyXmlFilesCountAndInByteOrder)
{
    const char* other = R"(<definition name="Other"><tooltip_properties description="d"/></definition>)";
    write("a.xml", R"(<definition name="From xml"/>)");
    write("a.bak", other);
    write(".hidden", other);
    write("a.txt", other);
    write("noext", other);
    write("B.xml", R"(<definition name="Upper"/>)");
    write("b.xml", R"(<definition name="Lower"/>)");
    load();
    EXPECT_EQ(by_key("def_a_name"), "From xml");
    EXPECT_EQ(by_key("def_a_desc"), "def_a_desc");
    // An entry under this key would mean that a file was taken with an empty base name.
    EXPECT_EQ(by_key("def__name"), "def__name");
    EXPECT_EQ(by_key("def_B_name"), "Upper");
    EXPECT_EQ(by_key("def_b_name"), "Lower");
    const auto& texts = text_table_get_instance().definition_texts;
    ASSERT_EQ(texts.size(), 3u);
    // Upper-case B (66) sorts before lower-case a (97) when bytes are compared.
    EXPECT_EQ(texts.at(0).key.view(), "def_B_name");
    EXPECT_EQ(texts.at(1).key.view(), "def_a_name");
}

TEST_F(DefinitionTexts, BrokenOrForeignFilesAddNothing)
{
    write("broken.xml", "<definition name=\"x\"");
    write("empty.xml", "");
    write("foreign.xml", R"(<component name="x"/>)");
    write("second.xml", R"(<other/><definition><tooltip_properties short_description="s"/>
<tooltip_properties description="ignored"/></definition><definition name="late"/>)");
    load();
    EXPECT_EQ(by_key("def_broken_name"), "def_broken_name");
    EXPECT_EQ(by_key("def_foreign_name"), "def_foreign_name");
    // The first definition has no name, so it adds none, and the tooltip and the definition that
    // follow are not looked at.
    EXPECT_EQ(by_key("def_second_name"), "def_second_name");
    EXPECT_EQ(by_key("def_second_desc"), "");
    EXPECT_EQ(by_key("def_second_s_desc"), "s");
    EXPECT_EQ(text_table_get_instance().definition_texts.size(), 2u);
}

TEST_F(DefinitionTexts, AMissingFolderLeavesNoTexts)
{
    load();
    // The missing folder must also leave the list empty, which text_table_fill ensures by clearing
    // it before it looks for files.
    fill_from(folder.string() + "/absent/");
    EXPECT_EQ(text_table_get_instance().definition_texts.size(), 0u);
    EXPECT_EQ(by_key("def_a_name"), "def_a_name");
}

} // namespace
