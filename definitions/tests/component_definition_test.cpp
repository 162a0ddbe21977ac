/*
 * Writes short XML texts into a temporary folder, loads them into component records and checks the
 * fields, the return value and the log. Two sets of values matter throughout: those a record holds
 * after construction or reset, which survive a file that cannot be read, and those the loader puts
 * in for keys absent from a definition element. They can differ: mass is 1 in the first set and 0
 * in the second. The fixture gives each test its own folder, lock and log.
 */
#include "definitions/c_component_definition.h"
#include "definitions/definition_folder.h"
#include "definitions/tests/captured_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// A temporary folder removed with the fixture.
class DefinitionFiles : public testing::Test
{
protected:
    // The name joins the run's seed and the test's name, so tests do not share a folder. A seed
    // can repeat between runs, so anything left by a run that ended early is deleted first;
    // remove_all accepts a path that is not there.
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("mv_definitions_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    vx_string write_file(const std::string& file, const std::string& text) const
    {
        // The stream is a temporary and closes at the end of this statement, so the text is
        // written out before a loader opens the path. Binary mode keeps line ends as given.
        std::ofstream(folder / file, std::ios::binary) << text;
        return vx_string((folder / file).string().c_str());
    }

    // Loads the text as a definition file into a record fresh from reset.
    bool load(const std::string& text, c_component_definition& definition)
    {
        const vx_string path = write_file("d.xml", text);
        return component_definition_load_file(file_lock, path, definition, &log, 2);
    }

    std::filesystem::path folder;
    vx_fair_mutex file_lock;
    captured_log log;
};

// A valid but empty element loads with nothing logged, yet it changes the record: max_motor_speed
// goes from 10 to 5, and light_ies_map from a path to empty.
TEST_F(DefinitionFiles, EmptyDefinitionGivesEveryDefault)
{
    c_component_definition d;
    ASSERT_TRUE(load("<definition/>", d));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(d.mass, 0.0f);
    EXPECT_EQ(d.value, 0u);
    EXPECT_EQ(d.type, 0);
    EXPECT_EQ(d.max_motor_force, 0.0f);
    EXPECT_EQ(d.max_motor_speed, 5.0f);
    EXPECT_EQ(d.cable_radius, 0.02f);
    EXPECT_EQ(d.constraint_axis, 0);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(d.seat_front, (vx_vec3{0, 0, 1}));
    EXPECT_EQ(d.seat_up, (vx_vec3{0, 1, 0}));
    EXPECT_EQ(d.door_normal, (vx_vec3i{0, 0, 1}));
    EXPECT_EQ(d.door_side, (vx_vec3i{1, 0, 0}));
    EXPECT_EQ(d.door_up, (vx_vec3i{0, 1, 0}));
    EXPECT_EQ(d.door_size, (vx_vec3{0, 0, 0}));
    EXPECT_EQ(d.light_color, (vx_vec3{0, 0, 0}));
    EXPECT_EQ(d.button_type, 0);
    EXPECT_EQ(d.reward_tier, 1u);
    EXPECT_EQ(d.radar_range, 20000.0f);
    EXPECT_EQ(d.piston_len, 0.44f);
    EXPECT_EQ(d.piston_cam, 0.075f);
    EXPECT_EQ(d.pump_pressure, 0.0f);
    EXPECT_EQ(d.rocket_type, 1);
    EXPECT_EQ(d.wheel_wishbone_length, 1.25f);
    EXPECT_EQ(d.particle_bounds, (vx_vec3{0.2f, 0.2f, 0.2f}));
    EXPECT_TRUE(d.light_ies_map.is_empty());
    EXPECT_TRUE(d.voxels.empty());
    EXPECT_TRUE(d.surfaces.empty());
    EXPECT_TRUE(d.logic_nodes.empty());
    EXPECT_TRUE(d.sfx_datas.empty());
    EXPECT_EQ(d.is_unlocked, 1);
}

TEST_F(DefinitionFiles, UnreadableFileKeepsTheInitialValuesAndNamesTheFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"missing", nullptr},
        {"not well-formed", "<definition mass=\"3\"><voxels></definition>"},
    };
    for (const auto& [label, text] : cases)
    {
        SCOPED_TRACE(label);
        // The log gathers text over several loads, so it is emptied for the one-line count below
        // to hold.
        log.lines.clear();
        // A null text means that no file is written, so the path leads nowhere.
        vx_string path =
            text != nullptr ? write_file("bad.xml", text) : vx_string((folder / "none.xml").string().c_str());
        c_component_definition d;
        EXPECT_FALSE(component_definition_load_file(file_lock, path, d, &log, 2));
        // The malformed text gives mass 3 before its error, so a mass of 1 shows that this value
        // is not stored when parsing fails later on.
        EXPECT_EQ(d.mass, 1.0f);
        EXPECT_EQ(d.value, 100u);
        EXPECT_EQ(d.light_ies_map, "graphics/ies/ies_default.txtr");
        EXPECT_EQ(d.button_type, 1);
        EXPECT_EQ(d.constraint_axis, 1);
        EXPECT_EQ(d.light_color, (vx_vec3{1, 1, 1}));
        EXPECT_EQ(d.door_size, (vx_vec3{1, 1, 1}));
        EXPECT_EQ(d.door_lower_limit, -1.0f);
        EXPECT_EQ(d.door_upper_limit, 1.0f);
        EXPECT_EQ(d.dynamic_max_rotation, 3.1415927f);
        EXPECT_EQ(d.force_emitter_max_force, 1000.0f);
        EXPECT_EQ(d.engine_max_force, 1000.0f);
        EXPECT_EQ(d.pump_pressure, 0.01f);
        EXPECT_EQ(d.max_motor_speed, 10.0f);
        // One line, naming the file.
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), '\n'), 1);
        EXPECT_NE(log.lines.find(path.c_str()), std::string::npos);
    }

    // Parsed but without a "definition" element: true, record untouched, reported.
    log.lines.clear();
    c_component_definition d;
    EXPECT_TRUE(load("<component mass=\"7\"/>", d));
    // Neither the 7 on the foreign root nor the 0 used for an absent mass is taken over.
    EXPECT_EQ(d.mass, 1.0f);
    EXPECT_NE(log.lines.find("d.xml"), std::string::npos);
}

TEST_F(DefinitionFiles, ReadingRulesOfTheFormat)
{
    struct format_case
    {
        const char* label;
        const char* text;
        // Lambdas without captures convert to this plain function pointer. An ASSERT in one leaves
        // only that lambda, so it guards the element reads after it while the loop goes on to the
        // next case.
        void (*check)(const c_component_definition&);
    };
    const format_case cases[] = {
        {"attribute and child element read the same", "<definition><mass>2.5</mass></definition>",
         [](const c_component_definition& d) { EXPECT_EQ(d.mass, 2.5f); }},
        {"attribute beats child element", "<definition mass=\"4\"><mass>2.5</mass></definition>",
         [](const c_component_definition& d) { EXPECT_EQ(d.mass, 4.0f); }},
        {"vector with only x", "<definition><voxel_min x=\"2\"/></definition>",
         [](const c_component_definition& d)
         {
             EXPECT_EQ(d.voxel_min, (vx_vec3i{2, 0, 0}));
             EXPECT_EQ(d.voxel_max, (vx_vec3i{0, 0, 0}));
         }},
        {"flags in decimal", "<definition flags=\"1024\"/>",
         [](const c_component_definition& d) { EXPECT_EQ(d.flags, 0x400u); }},
        {"flags in hexadecimal read 0", "<definition flags=\"0x400\"/>",
         [](const c_component_definition& d) { EXPECT_EQ(d.flags, 0u); }},
        {"leading digits", "<definition value=\"12abc\" category=\"-2\"/>",
         [](const c_component_definition& d)
         {
             // Reading stops at the first character that does not belong to a decimal number:
             // 12abc gives 12, and 0x400 in the case above gives 0, since only its leading 0
             // counts.
             EXPECT_EQ(d.value, 12u);
             EXPECT_EQ(d.category, -2);
         }},
        {"weapon keys ignored for another kind",
         "<definition type=\"5\" weapon_class=\"3\" weapon_barrel_length_voxels=\"2\"><weapon_breech_normal "
         "z=\"1\"/></definition>",
         [](const c_component_definition& d)
         {
             // The loader does not take type 5 for a weapon, so class 3, length 2 and the normal's
             // z of 1 are all passed over.
             EXPECT_EQ(d.weapon_class, 1);
             EXPECT_EQ(d.weapon_barrel_length_voxels, 8u);
             EXPECT_EQ(d.weapon_breech_normal, (vx_vec3i{0, 0, -1}));
         }},
        {"weapon keys of a weapon",
         "<definition type=\"44\" weapon_class=\"3\" weapon_ammo_feed=\"true\"><weapon_breech_normal "
         "z=\"1\"/></definition>",
         [](const c_component_definition& d)
         {
             EXPECT_EQ(d.weapon_class, 3);
             EXPECT_TRUE(d.weapon_ammo_feed);
             EXPECT_EQ(d.weapon_barrel_length_voxels, 8u);
             EXPECT_EQ(d.weapon_breech_normal, (vx_vec3i{0, 0, 1}));
             EXPECT_EQ(d.weapon_cart_position, (vx_vec3{0.4f, 0, 0}));
             EXPECT_EQ(d.weapon_cart_velocity, (vx_vec3{4, 0, 0}));
         }},
        {"foreign children of a list are ignored",
         "<definition><surfaces><surface shape=\"1\"/><logic_node/><surface shape=\"2\" "
         "orientation=\"4\"/></surfaces></definition>",
         [](const c_component_definition& d)
         {
             ASSERT_EQ(d.surfaces.size(), 2u);
             EXPECT_EQ(d.surfaces.at(1)->shape, 2);
             // Orientation 4 is turned into a matrix on loading, and column 1 of that matrix
             // points to +z.
             EXPECT_EQ(d.surfaces.at(1)->matrix.column(1), (vx_vec3i{0, 0, 1}));
             // The stray logic_node is skipped, not moved to the list its name belongs to.
             EXPECT_TRUE(d.logic_nodes.empty());
         }},
        {"tooltip texts",
         "<definition><tooltip_properties description=\"Long\"><short_description>Short"
         "</short_description></tooltip_properties></definition>",
         [](const c_component_definition& d)
         {
             EXPECT_EQ(d.description, "Long");
             EXPECT_EQ(d.short_description, "Short");
         }},
        {"every list",
         "<definition><voxels><voxel flags=\"1\" buoy_pipes=\"9\"><position z=\"-1\"/>"
         "<physics_shape_rotation 01=\"1\"/></voxel></voxels><logic_nodes><logic_node mode=\"1\" "
         "type=\"4\"/></logic_nodes><couplings><coupling "
         "coupling_type=\"pipe\"/></couplings><buoyancy_surfaces>"
         "<surface shape=\"1\"/></buoyancy_surfaces><sfx_datas><sfx_data sfx_name=\"hum\"/></sfx_datas>"
         "<jet_engine_connections_next><j><pos x=\"1\"/></j></jet_engine_connections_next></definition>",
         [](const c_component_definition& d)
         {
             ASSERT_EQ(d.voxels.size(), 1u);
             EXPECT_EQ(d.voxels.at(0).position, (vx_vec3i{0, 0, -1}));
             EXPECT_EQ(d.voxels.at(0).flags, 1u);
             EXPECT_EQ(d.voxels.at(0).buoy_pipes, 9u);
             // Strict XML forbids names that begin with a digit, so the parser has to tolerate 01
             // as an attribute name; its value lands at index 1.
             EXPECT_EQ(d.voxels.at(0).physics_shape_rotation[1], 1);
             ASSERT_EQ(d.logic_nodes.size(), 1u);
             EXPECT_EQ(d.logic_nodes.at(0).type, e_logic_node_type::electric);
             EXPECT_TRUE(d.logic_nodes.at(0).label.is_empty());
             ASSERT_EQ(d.couplings.size(), 1u);
             EXPECT_EQ(d.couplings.at(0).coupling_type, "pipe");
             EXPECT_EQ(d.buoyancy_surfaces.size(), 1u);
             ASSERT_EQ(d.sfx_datas.size(), 1u);
             EXPECT_EQ(d.sfx_datas.at(0).name, "hum");
             ASSERT_EQ(d.jet_engine_connections_next.size(), 1u);
             EXPECT_EQ(d.jet_engine_connections_next.at(0).pos, (vx_vec3i{1, 0, 0}));
             EXPECT_TRUE(d.jet_engine_connections_prev.empty());
         }},
    };
    for (const format_case& c : cases)
    {
        SCOPED_TRACE(c.label);
        c_component_definition d;
        ASSERT_TRUE(load(c.text, d));
        c.check(d);
    }
}

TEST_F(DefinitionFiles, LongNameIsCutTo4096Bytes)
{
    const std::string name(5000, 'n');
    c_component_definition d;
    ASSERT_TRUE(load("<definition name=\"" + name + "\"/>", d));
    // The last 904 of the 5000 bytes are dropped without failing the load.
    EXPECT_EQ(d.name.length(), 4096u);
}

TEST_F(DefinitionFiles, ResetReturnsToTheInitialValues)
{
    c_component_definition d;
    ASSERT_TRUE(load("<definition mass=\"3\" type=\"9\"><voxels><voxel/></voxels></definition>", d));
    // These two are set from code here, not by the file, and reset has to cover them as well.
    d.mirror_flags = 5;
    d.is_unlocked = 0;
    d.reset();
    EXPECT_EQ(d.mass, 1.0f);
    EXPECT_EQ(d.type, 0);
    EXPECT_TRUE(d.voxels.empty());
    EXPECT_EQ(d.mirror_flags, 0);
    EXPECT_EQ(d.is_unlocked, 1);
}

// A name counts only if it ends in lower-case .xml with something before it, so .xml, c.XML and
// x.xml.bak are left out, as is the folder d.xml. Bytes decide the order: B (0x42) comes before a
// (0x61). The file system must tell case apart, or b.xml and B.xml are one file and the count is
// 2.
TEST_F(DefinitionFiles, FolderListsOnlyXmlNamesSortedByBytes)
{
    for (const char* file : {"b.xml", "a.xml", "B.xml", "x.txt", "x.xml.bak", ".xml", "c.XML"})
    {
        write_file(file, "<definition/>");
    }
    std::filesystem::create_directories(folder / "d.xml");
    const vx_ring_array<vx_string> names =
        definition_file_names(file_lock, vx_string((folder.string() + "/").c_str()));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.at(0), "B");
    EXPECT_EQ(names.at(1), "a");
    EXPECT_EQ(names.at(2), "b");

    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(definition_file_names(file_lock, vx_string((folder.string() + "/none/").c_str())).empty());
}

} // namespace
