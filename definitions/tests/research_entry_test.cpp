/*
 * Sends lists of research entries through an archive as XML and as binary, and pins the exact text
 * and bytes that come out. The helpers fill a list, write or read it through
 * serialise_child_tech_tree, and flatten it to strings that can be compared in one expectation.
 * The last test joins this to the game rules: it saves the active research of one library, reads
 * it into a second one and ticks it there until it completes.
 */
#include "research_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using entry_list = vx_ring_array<vx_owned_ptr<research_entry>>;

void add_entry(entry_list& list, std::int32_t type, std::int32_t tech_id, const char* name,
               std::int32_t ticks)
{
    research_entry& entry = *list.emplace_back(vx_make_owned<research_entry>());
    entry.type = type;
    entry.tech_id = tech_id;
    entry.component_name = name;
    entry.ticks = ticks;
}

std::vector<std::string> describe(const entry_list& list)
{
    std::vector<std::string> out;
    for (const vx_owned_ptr<research_entry>& entry : list)
    {
        // An empty name leaves two slashes side by side, so tech 5 at 100 ticks becomes
        // "0/5//100".
        out.push_back(std::to_string(entry->type) + "/" + std::to_string(entry->tech_id) + "/" +
                      entry->component_name.c_str() + "/" + std::to_string(entry->ticks));
    }
    return out;
}

std::string write_xml(entry_list& list)
{
    vx_archive archive(e_archive_mode::xml, true);
    // Writing and reading share this call, and the archive's own mode decides the direction. That
    // is why the list is taken by non-const reference even here.
    serialise_child_tech_tree(archive, archive.root(), list);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    // Pointer and length are passed together, so the bytes need no terminating zero.
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

void read_xml(entry_list& list, const std::string& text)
{
    vx_archive archive(e_archive_mode::xml, false);
    // ASSERT_TRUE only returns from this helper and needs it to be void, hence the list as an out
    // parameter. After a failed load the calling test still runs on, with its list as it was.
    ASSERT_TRUE(
        archive.load_input(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    serialise_child_tech_tree(archive, archive.root(), list);
}

std::vector<std::uint8_t> write_binary(entry_list& list)
{
    vx_archive archive(e_archive_mode::binary, true);
    serialise_child_tech_tree(archive, archive.root(), list);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.data(), out.data() + out.size()};
}

void read_binary(entry_list& list, const std::vector<std::uint8_t>& bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(std::span(bytes.data(), bytes.size())));
    serialise_child_tech_tree(archive, archive.root(), list);
}

TEST(ResearchSave, XmlLeavesDefaultsOut)
{
    entry_list list;
    add_entry(list, 0, 5, "", 100);
    add_entry(list, 1, -1, "seat", 0);
    add_entry(list, 1, 0, "seat", 7);
    add_entry(list, 0, -1, "", 0);
    const std::string text = write_xml(list);

    // An attribute is left out when it equals its default: type 0, tech_id -1, empty name, ticks
    // 0. Tech id 0 is a real id, so the third element has to spell it out.
    const std::vector<std::string> elements = {
        "<r tech_id=\"5\" ticks=\"100\"/>",
        "<r type=\"1\" component_name=\"seat\"/>",
        "<r type=\"1\" tech_id=\"0\" component_name=\"seat\" ticks=\"7\"/>",
        "<r/>",
    };
    std::size_t at = text.find("<tech_tree>");
    ASSERT_NE(at, std::string::npos) << text;
    at = text.find("<active_research>", at);
    ASSERT_NE(at, std::string::npos) << text;
    for (const std::string& element : elements)
    {
        // Each search starts at the previous hit, which checks the order too. No element text is a
        // prefix of another, so one position cannot satisfy two of them.
        at = text.find(element, at);
        ASSERT_NE(at, std::string::npos) << element << "\n" << text;
    }

    entry_list back;
    read_xml(back, text);
    EXPECT_EQ(describe(back), (std::vector<std::string>{"0/5//100", "1/-1/seat/0", "1/0/seat/7", "0/-1//0"}));
}

TEST(ResearchSave, AnEmptyListStillWritesItsElement)
{
    entry_list list;
    EXPECT_NE(write_xml(list).find("active_research"), std::string::npos);
}

TEST(ResearchSave, XmlReadingAppendsAndTakesDefaultsForWhatIsMissing)
{
    entry_list list;
    // This entry must survive, since reading XML adds to the list, while reading binary replaces
    // its contents.
    add_entry(list, 1, 0, "kept", 1);
    // 4294967295 is 2^32 - 1 and lands in the signed ticks as -1. The x element is skipped
    // although it carries a ticks attribute.
    read_xml(list,
             "<tech_tree><active_research><r/><r type=\"1\" component_name=\"winch_a\" ticks=\"4294967295\"/>"
             "<x ticks=\"9\"/></active_research></tech_tree>");
    EXPECT_EQ(describe(list), (std::vector<std::string>{"1/0/kept/1", "0/-1//0", "1/-1/winch_a/-1"}));
}

TEST(ResearchSave, BinaryLayoutIsCountThenTypeIdNameAndTicks)
{
    entry_list list;
    add_entry(list, 1, 0, "seat", 5);
    add_entry(list, 0, 3, "", 0x01020304);
    // Numbers are little-endian: a 2-byte count, then for each entry a 4-byte type, a 4-byte tech
    // id, a 2-byte name length with the unterminated characters, and 4 bytes of ticks. 0x01020304,
    // or 16909060, is therefore stored as 4, 3, 2, 1.
    const std::vector<std::uint8_t> expected = {
        2,    0,                                      // count
        1,    0,    0,    0,    0,   0,   0, 0,       // type, tech id
        4,    0,    's',  'e',  'a', 't',             // name
        5,    0,    0,    0,                          // ticks
        0,    0,    0,    0,    3,   0,   0, 0, 0, 0, // type, tech id, empty name
        0x04, 0x03, 0x02, 0x01,                       // ticks
    };
    EXPECT_EQ(write_binary(list), expected);

    entry_list back;
    add_entry(back, 1, 0, "replaced", 0);
    read_binary(back, expected);
    EXPECT_EQ(describe(back), (std::vector<std::string>{"1/0/seat/5", "0/3//16909060"}));
}

TEST(ResearchSave, BinaryCountsOutsideTheLimitReadNothing)
{
    // The two leading bytes give counts of 0 and 0x8001, which is 32769. Both leave the list
    // empty, so the old entry goes as well.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}, std::vector<std::uint8_t>{0x01, 0x80, 1, 0, 0, 0}})
    {
        entry_list list;
        add_entry(list, 1, 0, "old", 0);
        read_binary(list, bytes);
        EXPECT_TRUE(list.empty());
    }
}

class SavedResearch : public research_folder
{
};

TEST_F(SavedResearch, AReloadedResearchContinuesFromItsTicks)
{
    write_definition("01_block");
    load();
    vx_ring_array<vx_string> unlocked_components;
    library.start_world_unlocks(unlocked_components, {});
    // 53000 is 1000 ticks short of the 54000 that a component directly under the root needs.
    add_entry(library.active_research, 1, 0, "01_block", 53000);
    const std::string text = write_xml(library.active_research);

    c_component_definition_library reloaded;
    reloaded.load_all(file_lock, nullptr, {}, bank, nullptr, folder_text());
    reloaded.link_tech_tree();
    read_xml(reloaded.active_research, text);
    ASSERT_EQ(reloaded.active_research.size(), 1u);
    // The item pointer is not part of the save. It stays null until the first tick looks the item
    // up by its name.
    EXPECT_EQ(reloaded.active_research.at(0)->item, nullptr);

    struct counting_listener final : c_research_listener
    {
        void add_local_research(const research_entry&) override {}
        void research_points_changed(std::int32_t) override {}
        void remove_local_research(const research_entry&) override { ++completed; }
        void unlock_research(const research_entry&) override {}
        int completed = 0;
    } listener;
    // 53000 + 1000 equals the requirement exactly, and that does not complete the research. The
    // single tick after it would reach 54001, so the entry is removed then.
    reloaded.tick_research(listener, 1000);
    ASSERT_EQ(reloaded.active_research.size(), 1u);
    EXPECT_EQ(reloaded.active_research.at(0)->ticks, 54000);
    EXPECT_EQ(reloaded.active_research.at(0)->item,
              reloaded.find_tech_by_component_name(vx_string("01_block")));
    reloaded.tick_research(listener, 1);
    EXPECT_TRUE(reloaded.active_research.empty());
    EXPECT_EQ(listener.completed, 1);
}

} // namespace
