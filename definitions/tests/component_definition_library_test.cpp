/*
 * Tests how the component library turns a folder of definition files into definitions, mirror
 * variants, category lists, research items and texts. The fixture tests write small files into a
 * temporary folder, load it and look at the library and at the captured log. The tests at the end
 * load the project's own definitions instead, comparing the variants with ones built separately
 * and checking that the load logs nothing. The item table and the text table are shared by the
 * whole process, so the fixture sets or resets them around each test.
 */
#include "definitions/c_component_definition_library.h"
#include "definitions/inventory_item_table.h"
#include "definitions/testing/source_definitions.h"
#include "definitions/tests/captured_log.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/physics/vx_bullet.h"
#include "engine/serialise/vx_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Items of the built-in research tree: 59 techs and 653 components.
constexpr std::uint32_t builtin_research_items = 712;

// Wraps the attributes and an optional body in a complete file that has one voxel, so a test
// spells out just what it is about.
std::string definition_text(const std::string& attributes, const std::string& body = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition " + attributes + ">\n" + body +
           "<voxels><voxel flags=\"1\"/></voxels>\n</definition>\n";
}

// A temporary definition folder, a library loaded from it and the log of the load.
class DefinitionLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the path, which keeps the folders of different tests apart.
        folder = std::filesystem::temp_directory_path() /
                 ("mv_library_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was stopped before its TearDown may have left files here, and they would be
        // loaded along with the new ones.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        text_table_fill(file_lock, folder_text());
    }
    void TearDown() override
    {
        // The rows of the shared item table may point into this fixture's library, which is
        // destroyed right after this. Resolving against an empty library sets them to null first.
        inventory_item_table_resolve_definitions(c_component_definition_library());
        std::filesystem::remove_all(folder);
    }

    void write_file(const std::string& file, const std::string& text) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load reads it.
        std::ofstream(folder / file, std::ios::binary) << text;
    }
    [[nodiscard]] vx_string folder_text() const { return vx_string((folder.string() + "/").c_str()); }

    void load(const vx_ring_array<vx_string>& unlocked = {})
    {
        library.load_all(file_lock, nullptr, unlocked, bank, &log, folder_text());
    }

    [[nodiscard]] const c_component_definition& found(const char* name) const
    {
        const c_component_definition* definition = library.find_by_name(vx_string(name));
        EXPECT_NE(definition, nullptr) << name;
        // Returned in place of a missing definition, so the test reports the failure and goes on
        // with default values instead of following a null pointer. It is static because the caller
        // gets a reference.
        static const c_component_definition none;
        return definition != nullptr ? *definition : none;
    }

    std::filesystem::path folder;
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    captured_log log;
    c_component_definition_library library;
};

TEST_F(DefinitionLibrary, EveryFileGivesEightVariantsSharingOneSet)
{
    write_file("01_block.xml", definition_text("category=\"0\""));
    write_file("seat.xml", definition_text("category=\"1\" type=\"1\""));
    load();

    ASSERT_EQ(library.definitions.size(), 2u);
    // The variants of one file lie next to each other: variant v of file f is at f * 8 + v, so two
    // files fill 16 places. The definitions list holds variant 0 of each file, and a variant's
    // mirror_flags is its number within the set.
    ASSERT_EQ(library.all_definitions.size(), 16u);
    for (std::uint32_t file = 0; file < 2; ++file)
    {
        c_component_definition* first = library.all_definitions.at(file * 8).get();
        EXPECT_EQ(library.definitions.at(file), first);
        for (std::uint8_t v = 0; v < 8; ++v)
        {
            const c_component_definition& variant = *library.all_definitions.at(file * 8 + v);
            EXPECT_EQ(variant.mirror_flags, v);
            EXPECT_EQ(variant.mirror_variants, first->mirror_variants);
            EXPECT_EQ(variant.mirror_variants[v], &variant);
            EXPECT_EQ(variant.file_name, first->file_name);
        }
    }
    // Lookup ignores case and takes the name without its extension; an empty name finds nothing.
    EXPECT_EQ(library.find_by_name(vx_string("01_BLOCK")), library.definitions.at(0));
    EXPECT_EQ(library.find_by_name(vx_string("Seat")), library.definitions.at(1));
    EXPECT_EQ(library.find_by_name(vx_string("01_block.xml")), nullptr);
    EXPECT_EQ(library.find_by_name(vx_string("")), nullptr);
    EXPECT_TRUE(log.lines.empty()) << log.lines;
}

// Needs a file system that keeps names apart when they differ only in case; elsewhere the three
// writes would land in one file.
TEST_F(DefinitionLibrary, ANameEqualToAnEarlierOneIgnoringCaseIsRefused)
{
    write_file("Foo.xml", definition_text("category=\"1\""));
    write_file("foo.xml", definition_text("category=\"2\""));
    write_file("FOO.xml", definition_text("category=\"3\""));
    load();

    // Byte order: "FOO" < "Foo" < "foo"; the first one stays.
    ASSERT_EQ(library.definitions.size(), 1u);
    EXPECT_EQ(library.all_definitions.size(), 8u);
    EXPECT_EQ(found("foo").file_name, "FOO");
    // The category shows that the contents kept are those of FOO.xml too, not just its name.
    EXPECT_EQ(found("foo").category, 3);
    EXPECT_EQ(log.count("refused"), 2u) << log.lines;
    // The two refused files must not leave research items behind: 712 built in plus one.
    EXPECT_EQ(library.tech_tree_items.size(), builtin_research_items + 1);
}

TEST_F(DefinitionLibrary, HiddenAndOutOfRangeCategoriesStayOutOfTheLists)
{
    write_file("a_listed.xml", definition_text("category=\"3\""));
    // 536870912 is bit 29, the flag that hides a definition.
    write_file("b_hidden.xml", definition_text("category=\"3\" flags=\"536870912\""));
    write_file("c_sixteen.xml", definition_text("category=\"16\""));
    write_file("d_negative.xml", definition_text("category=\"-1\""));
    write_file("e_last.xml", definition_text("category=\"15\""));
    load();

    ASSERT_EQ(library.definitions.size(), 5u);
    for (std::int32_t c = 0; c < component_category_count; ++c)
    {
        // Category 3 expects one entry although two files name it, because the hidden one is left
        // out.
        const std::uint32_t expected = c == 3 || c == 15 ? 1u : 0u;
        EXPECT_EQ(library.category_list(c).size(), expected) << c;
    }
    EXPECT_EQ(library.category_list(3).at(0), &found("a_listed"));
    EXPECT_EQ(library.category_list(15).at(0), &found("e_last"));
    // The number from the file is kept as it was read, even though no list takes the definition.
    // Both such files are logged once, while a hidden one is a normal case and is not logged.
    EXPECT_EQ(found("c_sixteen").category, 16);
    EXPECT_EQ(found("d_negative").category, -1);
    EXPECT_EQ(log.count("c_sixteen"), 1u) << log.lines;
    EXPECT_EQ(log.count("d_negative"), 1u) << log.lines;
    EXPECT_EQ(log.count("b_hidden"), 0u) << log.lines;

    // The hidden definition is found and its research item is hidden.
    ASSERT_NE(library.find_tech_by_component_name(vx_string("b_hidden")), nullptr);
    EXPECT_TRUE(library.find_tech_by_component_name(vx_string("b_hidden"))->is_hidden);
    EXPECT_FALSE(library.find_tech_by_component_name(vx_string("a_listed"))->is_hidden);

    // A rebuild neither duplicates nor loses entries.
    library.rebuild_category_lists();
    EXPECT_EQ(library.category_list(3).size(), 1u);
    EXPECT_EQ(library.category_list(15).size(), 1u);
}

TEST_F(DefinitionLibrary, RewardTierIsTheResearchDepthUnlessBit7Or11)
{
    // 128 is bit 7 and 2048 is bit 11. Definitions with either flag keep the tier from their file
    // and get no research item of their own.
    write_file("child.xml", definition_text("flags=\"128\" reward_tier=\"7\""));
    write_file("plain.xml", definition_text("reward_tier=\"5\""));
    write_file("special.xml", definition_text("flags=\"2048\" reward_tier=\"9\""));
    load();

    EXPECT_EQ(found("child").reward_tier, 7u);
    EXPECT_EQ(found("special").reward_tier, 9u);
    // The 5 from the file is replaced by the depth of the research item, which is 0 directly under
    // the root.
    EXPECT_EQ(found("plain").reward_tier, 0u);
    ASSERT_EQ(library.tech_tree_items.size(), builtin_research_items + 1);
    // The built-in items take indexes 0 to 711, so the one item added for a loaded file is at 712.
    const research_item& item = *library.tech_tree_items.at(builtin_research_items);
    EXPECT_EQ(item.name, "plain");
    EXPECT_EQ(item.parent, &library.tech_tree_root);
    EXPECT_EQ(item.depth, 0);
    // Unlike find_by_name, this lookup does not ignore case.
    EXPECT_EQ(library.find_tech_by_component_name(vx_string("PLAIN")), nullptr);
    EXPECT_EQ(library.active_research.size(), 0u);
    EXPECT_EQ(library.local_research.size(), 0u);
}

TEST_F(DefinitionLibrary, TagsAreTheSplitTextThenEachNodeTypeOnce)
{
    write_file("ports.xml", definition_text("tags=\"basic,,logic\"", "<logic_nodes>"
                                                                     "<logic_node mode=\"1\" type=\"0\"/>"
                                                                     "<logic_node type=\"2\"/>"
                                                                     "<logic_node mode=\"1\" type=\"0\"/>"
                                                                     "<logic_node type=\"1\"/>"
                                                                     "<logic_node type=\"2\"/>"
                                                                     "</logic_nodes>"));
    load();

    // The empty piece between the two commas stays as a tag. The node types follow in the order
    // they first appear, 0, 2 and 1, and the repeated 0 and 2 add nothing.
    const char* expected[] = {"basic", "", "logic", "on/off", "power", "number"};
    for (std::uint8_t v = 0; v < 8; ++v)
    {
        const c_component_definition& variant = *found("ports").mirror_variants[v];
        ASSERT_EQ(variant.tag_list.size(), std::size(expected)) << int(v);
        for (std::uint32_t i = 0; i < variant.tag_list.size(); ++i)
        {
            EXPECT_EQ(variant.tag_list.at(i), expected[i]) << i;
        }
    }
}

TEST_F(DefinitionLibrary, AFileThatDoesNotParseStillGivesDefaultsAndIsLogged)
{
    // The element is never closed, so the category of 4 must not be taken over; the definition
    // keeps the default 0.
    write_file("broken.xml", "<definition category=\"4\"");
    write_file("fine.xml", definition_text("category=\"4\""));
    load();

    ASSERT_EQ(library.definitions.size(), 2u);
    EXPECT_EQ(library.all_definitions.size(), 16u);
    const c_component_definition& broken = found("broken");
    EXPECT_EQ(broken.category, 0);
    EXPECT_EQ(broken.mirror_variants[7]->file_name, "broken");
    // One message for the file, not one for each of its eight variants.
    EXPECT_EQ(log.count("broken"), 1u) << log.lines;
    EXPECT_EQ(log.count("fine"), 0u) << log.lines;
}

TEST_F(DefinitionLibrary, UnlocksFollowTheUnlockListIgnoringCase)
{
    write_file("engine.xml", definition_text(""));
    write_file("pump.xml", definition_text(""));
    vx_ring_array<vx_string> unlocked;
    unlocked.push_back(vx_string("ENGINE"));
    load(unlocked);

    EXPECT_EQ(found("engine").is_unlocked, 1);
    EXPECT_EQ(found("pump").is_unlocked, 0);
    for (std::uint8_t v = 1; v < 8; ++v)
    {
        // Loading marks variant 0 alone, whereas refresh_unlocks below marks the whole set.
        EXPECT_EQ(found("engine").mirror_variants[v]->is_unlocked, 0) << int(v);
    }

    unlocked.push_back(vx_string("pump"));
    // Leaves "pump" as the sole entry, so the refresh has to take the engine's unlock away as well
    // as grant a new one.
    unlocked.erase_at(0);
    library.refresh_unlocks(unlocked, {});
    EXPECT_EQ(found("engine").is_unlocked, 0);
    for (std::uint8_t v = 0; v < 8; ++v)
    {
        EXPECT_EQ(found("pump").mirror_variants[v]->is_unlocked, 1) << int(v);
    }
}

TEST_F(DefinitionLibrary, ItemRowsResolveByNameAndAbsentFilesStayNull)
{
    write_file("inventory_equipment_radio.xml", definition_text(""));
    // The file name is in capitals while the lookup below uses small letters, so the row has to be
    // resolved without regard to case.
    write_file("INVENTORY_OUTFIT_DIVING.xml", definition_text(""));
    load();
    inventory_item_table_resolve_definitions(library);

    // A view of the shared table, not a copy: the last check sees the reset rows without fetching
    // them again.
    const auto rows = inventory_item_table();
    EXPECT_EQ(rows[19].definition, &found("inventory_equipment_radio"));
    EXPECT_EQ(rows[1].definition, &found("inventory_outfit_diving"));
    for (std::int32_t kind = 0; kind < inventory_item_count; ++kind)
    {
        if (kind != 1 && kind != 19)
        {
            EXPECT_EQ(rows[static_cast<std::size_t>(kind)].definition, nullptr) << kind;
        }
    }
    // A row without a definition keeps working.
    EXPECT_EQ(inventory_item_get_name(12), "Flare");

    inventory_item_table_resolve_definitions(c_component_definition_library());
    EXPECT_EQ(rows[19].definition, nullptr);
}

// The library gathers the texts of the files it reads: the same entries, in the same order, as
// the text table's own reading of the folder, odd files included.
TEST_F(DefinitionLibrary, FileTextsAreThoseOfTheTextTablesOwnReading)
{
    write_file("a.xml", R"(<definition name="Alpha" category="0">
  <tooltip_properties description="long" short_description="short"/>
  <logic_nodes>
    <logic_node label="In" description="first"/>
    <note/>
    <logic_node description="no label"/>
  </logic_nodes>
</definition>)");
    write_file("B.xml", definition_text("name=\"Upper\""));
    // Refused as a definition, because B.xml has the same name when case is ignored, but still
    // part of the comparison of the texts.
    write_file("b.xml", definition_text("name=\"Lower, refused\""));
    write_file("broken.xml", "<definition name=\"x\"");
    write_file("foreign.xml", R"(<component name="x"/>)");
    write_file("no_name.xml",
               R"(<other/><definition><tooltip_properties short_description="s"/></definition>)");
    // Has the content of a definition but not the extension.
    write_file("notes.txt", definition_text("name=\"Not a definition file\""));

    text_table_load_definition_texts(file_lock, folder_text());
    // Copied before the library loads, so nothing the load does to the shared table can change
    // what is expected.
    const vx_ring_array<struct definition_text> expected = text_table_get_instance().definition_texts;
    // Pins the number of entries, since two empty lists would otherwise pass as equal.
    ASSERT_EQ(expected.size(), 11u);

    load();
    vx_ring_array<struct definition_text> texts;
    ASSERT_TRUE(library.take_file_texts(texts));
    ASSERT_EQ(texts.size(), expected.size());
    for (std::uint32_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(texts.at(i).key, expected.at(i).key) << i;
        EXPECT_EQ(texts.at(i).text, expected.at(i).text) << i;
        EXPECT_EQ(texts.at(i).translation, expected.at(i).translation) << i;
    }
    // Once per load: a second take finds nothing and leaves the list alone.
    EXPECT_FALSE(library.take_file_texts(texts));
    EXPECT_EQ(texts.size(), expected.size());
}

// Every value of one variant, as the binary form of its record writes it.
std::vector<std::uint8_t> record_bytes(c_component_definition& definition)
{
    // Comparing the bytes covers the fields the record stores without naming them, so a field
    // added to serialise is covered as well. Values worked out by the build and not stored need
    // checks of their own.
    vx_archive archive(e_archive_mode::binary, true);
    definition.serialise(archive, archive.root());
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return {bytes.data(), bytes.data() + bytes.size()};
}

std::uint32_t mesh_vertices(const vx_ring_array<vx_owned_ptr<c_definition_surface>>& surfaces)
{
    std::uint32_t count = 0;
    for (const vx_owned_ptr<c_definition_surface>& surface : surfaces)
    {
        // Adds up both meshes of each surface. Equal totals show that the same amount of geometry
        // was built, not that the vertices are at the same places.
        count += surface->meshes[0].vertices.size() + surface->meshes[1].vertices.size();
    }
    return count;
}

// The mirror variants start as copies of one reading of the file; each must come out of its build
// exactly as a variant read from the file on its own and built the same way.
TEST(RomDefinitionLibrary, MirrorVariantsEqualVariantsReadOnTheirOwn)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    c_component_definition_library library;
    load_source_definitions(library, file_lock, bank, nullptr, MV_SOURCE_DIR);
    ASSERT_EQ(library.all_definitions.size(), 8u * library.definitions.size());

    // The references are built with a bank of their own, so building them does not touch the one
    // the library was loaded with.
    c_sound_bank reference_bank;
    // File names are appended directly below, so the folder path has to end in a slash.
    const std::string folder = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    std::uint32_t mirrored_surfaces = 0;
    for (const vx_owned_ptr<c_component_definition>& variant : library.all_definitions)
    {
        const std::string name(variant->file_name.view());
        c_component_definition reference;
        // Reads the file anew for each variant, eight times per definition, so that no reference
        // shares anything with another.
        ASSERT_TRUE(component_definition_load_file(file_lock, vx_string((folder + name + ".xml").c_str()),
                                                   reference, nullptr, 2))
            << name;
        // Has to be set before build, because it is what makes this reference the same mirror
        // variant; the file itself says nothing about it.
        reference.mirror_flags = variant->mirror_flags;
        reference.file_name = variant->file_name;
        reference.build(file_lock, nullptr, reference_bank, nullptr, true);
        // The library sets variant 0's tier from the research tree.
        if (variant->mirror_flags == 0)
        {
            // A reference built alone has no research tree to take the tier from. Without this
            // line the byte comparison would fail wherever the tree's depth differs from the
            // number in the file.
            reference.reward_tier = variant->reward_tier;
        }

        const std::string where = name + " variant " + std::to_string(variant->mirror_flags);
        EXPECT_EQ(record_bytes(*variant), record_bytes(reference)) << where;
        EXPECT_EQ(variant->physics_centre, reference.physics_centre) << where;
        EXPECT_EQ(variant->part_matrix, reference.part_matrix) << where;
        EXPECT_EQ(variant->mirror_parity, reference.mirror_parity) << where;
        EXPECT_EQ(variant->registered_audio, reference.registered_audio) << where;
        // The two shapes are separate objects, so the pointers cannot be compared; both must be
        // present or both absent, and then of the same type.
        EXPECT_EQ(variant->physics_shape == nullptr, reference.physics_shape == nullptr) << where;
        if (variant->physics_shape != nullptr && reference.physics_shape != nullptr)
        {
            EXPECT_EQ(variant->physics_shape->getShapeType(), reference.physics_shape->getShapeType())
                << where;
        }
        // Fatal, because the loop below indexes both lists by the size of the first.
        ASSERT_EQ(variant->couplings.size(), reference.couplings.size()) << where;
        for (std::uint32_t i = 0; i < variant->couplings.size(); ++i)
        {
            EXPECT_EQ(variant->couplings.at(i).matrix, reference.couplings.at(i).matrix) << where;
        }
        EXPECT_EQ(mesh_vertices(variant->surfaces), mesh_vertices(reference.surfaces)) << where;
        EXPECT_EQ(mesh_vertices(variant->buoyancy_surfaces), mesh_vertices(reference.buoyancy_surfaces))
            << where;
        if (variant->mirror_flags != 0)
        {
            mirrored_surfaces += variant->surfaces.size();
        }
    }
    // The set has mirrored surfaces, so a copy sharing its base's surfaces would show above.
    EXPECT_GT(mirrored_surfaces, 0u);
}

TEST(RomDefinitionLibrary, TheProjectSetLoadsQuietly)
{
    vx_fair_mutex file_lock;
    c_sound_bank bank;
    captured_log log;
    c_component_definition_library library;
    // The log is passed in here, so any complaint about a project file fails the test and its text
    // is printed.
    load_source_definitions(library, file_lock, bank, &log, MV_SOURCE_DIR);

    // A fixed count, to be changed together with the set of definition files. With eight variants
    // each, 187 definitions give 1496 entries.
    EXPECT_EQ(library.definitions.size(), 187u);
    EXPECT_EQ(library.all_definitions.size(), 8u * library.definitions.size());
    EXPECT_TRUE(log.lines.empty()) << log.lines;
    ASSERT_NE(library.find_by_name(vx_string("01_BLOCK")), nullptr);
    EXPECT_EQ(library.find_by_name(vx_string("01_BLOCK"))->file_name, "01_block");
    std::uint32_t listed = 0;
    for (std::int32_t c = 0; c < component_category_count; ++c)
    {
        listed += library.category_list(c).size();
    }
    // The sum is not compared with the number of definitions, because hidden ones are in no list.
    EXPECT_GT(listed, 0u);
}

} // namespace
