/*
 * Checks how a tile definition is read, written and filtered by season. Island files from a test
 * folder go through load_from_file, which resets the definition first, while plain text goes
 * through an XML document and serialise_child_definition, which adds to what is there. That one
 * function serves both directions, and the flag given to the document chooses between reading and
 * writing. Most tests read something, look at the fields, and then compare the text written back,
 * so they pin down both the defaults on reading and the keys left out on writing.
 */
#include "engine/serialise/vx_xml_document.h"
#include "tile_folder.h"
#include "world/tiles/c_scene_tile_definition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace
{

const vx_string island12_path("data/tiles/island12.xml");

// Reads definition text into `definition` (appending to its lists).
bool read_text(c_scene_tile_definition& definition, const std::string& text)
{
    // False makes a reading document, true a writing one. Text that does not parse returns before
    // the definition is touched.
    vx_xml_document document(false);
    if (!document.parse_text(text))
    {
        return false;
    }
    serialise_child_definition(document, document.root(), definition);
    return true;
}

// The definition is not const because the function that writes it here is the same one that fills
// it when reading.
std::string write_text(c_scene_tile_definition& definition)
{
    vx_xml_document document(true);
    serialise_child_definition(document, document.root(), definition);
    return document.print();
}

std::string wrap(const std::string& attributes, const std::string& content)
{
    return "<definition " + attributes + ">" + content + "</definition>";
}

// The first "definition" line of a written text.
std::string definition_line(const std::string& text)
{
    // The text must hold a definition element, since substr throws when the start is npos. The cut
    // ends before the line break, so an expected line carries none.
    const std::size_t start = text.find("<definition");
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

using TileDefinitionFile = tile_folder;

TEST_F(TileDefinitionFile, ProjectIslandReadsAsAuthored)
{
    c_scene_tile_definition definition;
    // The 2 is the set of active season events. It keeps the winter tree, whose flags are 2, and
    // so the table below expects six meshes and not five.
    definition.load_from_file(file_lock, vx_string(), island12_path, tile_load_settings{2, false});

    EXPECT_TRUE(definition.is_island);
    EXPECT_FALSE(definition.is_volcanic);
    EXPECT_TRUE(definition.is_purchasable);
    EXPECT_EQ(definition.purchase_cost, 25000u);
    EXPECT_FLOAT_EQ(definition.sea_floor_height, -8.5f);
    EXPECT_EQ(definition.tile_type, e_tile_type::player);

    // Expected size of each list by its name in the file. The volcano markers have no row, so an
    // object there shows up in the total alone.
    const std::pair<const char*, std::uint32_t> counts[] = {
        {"meshes", 6},
        {"physics_objects", 1},
        {"physics_meshes", 1},
        {"physics_dynamics", 1},
        {"lights_omni", 1},
        {"lights_spot", 1},
        {"lights_tube", 1},
        {"screens", 1},
        {"edit_areas", 3},
        {"interactables", 4},
        {"door_logic_nodes", 2},
        {"light_logic_nodes", 1},
        {"rotation_logic_nodes", 1},
        {"hangar_door_logic_nodes", 1},
        {"audio_logic_nodes", 1},
        {"tile_markers", 4},
        {"mission_zones", 2},
        {"dynamic_markers", 5},
        {"ladders", 1},
        {"perches", 1},
        {"fires", 1},
        {"train_tracks", 3},
        {"mineral_rocks", 2},
    };
    std::uint32_t expected_total = 0;
    for (const auto& [name, count] : counts)
    {
        expected_total += count;
    }
    // The total is taken over every list visited, named in the table or not. With 45 expected, an
    // object that lands in a wrong or unlisted list cannot go unnoticed.
    std::uint32_t total = 0;
    // The lambda is generic because each list holds its own object type, so its body is compiled
    // once for each of them.
    definition.for_each_list(
        [&](const char* list_name, const char*, auto& list)
        {
            total += list.size();
            for (const auto& [name, count] : counts)
            {
                // Turning the name into a string compares the characters; two plain pointers would
                // compare addresses.
                if (std::string(name) == list_name)
                {
                    EXPECT_EQ(list.size(), count) << list_name;
                }
            }
        });
    EXPECT_EQ(total, expected_total);

    // The spawn point lies inside the tile's square.
    const c_scene_object_tile_marker& spawn = *definition.tile_markers.at(0);
    EXPECT_EQ(spawn.marker_type, 5u);
    // Elements 12 and 14 of the transform are the x and z of the position. The square is 1000 m
    // wide around the tile's centre, so both must stay below 500 in size.
    EXPECT_LT(std::abs(spawn.transform[12]), 500.0);
    EXPECT_LT(std::abs(spawn.transform[14]), 500.0);
    EXPECT_EQ(definition.tile_markers.at(1)->loot_type, 1u);
    EXPECT_EQ(definition.tile_markers.at(2)->marker_type, 13u);
    EXPECT_EQ(definition.tile_markers.at(2)->string_data, "Marlin Key");
    EXPECT_EQ(definition.tile_markers.at(2)->icon, 4u);
    EXPECT_EQ(definition.tile_markers.at(3)->marker_type, 14u);

    // Objects name each other by text id.
    EXPECT_EQ(definition.interactables.at(0)->interact_type, 2);
    // References are compared with the id of the object they should name, not with a literal, so
    // the test holds if the file renames both ends together.
    EXPECT_EQ(definition.interactables.at(0)->target_object_id, definition.edit_areas.at(0)->id);
    EXPECT_EQ(definition.interactables.at(1)->interact_type, 3);
    EXPECT_EQ(definition.meshes.at(1)->parent_id, definition.interactables.at(1)->id);
    // The door names three objects from two other lists: the third mesh as the part that moves,
    // and the first two dynamic markers as its a and b ends.
    const c_scene_object_logic_two_pos& door = *definition.door_logic_nodes.at(0);
    EXPECT_EQ(door.target_movable, definition.meshes.at(2)->id);
    EXPECT_EQ(door.target_a, definition.dynamic_markers.at(0)->id);
    EXPECT_EQ(door.target_b, definition.dynamic_markers.at(1)->id);
    EXPECT_EQ(definition.light_logic_nodes.at(0)->target, definition.lights_omni.at(0)->id);
    EXPECT_FLOAT_EQ(definition.lights_omni.at(0)->radius, 12.0f);
    EXPECT_EQ(definition.dynamic_markers.at(4)->item_type, 60);
    EXPECT_FLOAT_EQ(definition.fires.at(0)->magnitude, 2.0f);
    EXPECT_FLOAT_EQ(definition.physics_dynamics.at(0)->mass, 40.0f);
    EXPECT_TRUE(definition.interactables.at(3)->is_purchased);
    EXPECT_EQ(definition.mission_zones.at(0)->zone_type, 4u);
    EXPECT_EQ(definition.mineral_rocks.at(1)->ore_type, 5);
    // Read, the tracks are linked: the first of the two "track_east" is renamed, so the west track
    // joins the third, whose link to a missing id is gone.
    ASSERT_EQ(definition.train_tracks.at(0)->links.size(), 1u);
    // The new id begins with the ten characters of duplicate_ and the rest is left open, so the
    // test does not depend on how the ending is made.
    EXPECT_EQ(definition.train_tracks.at(1)->id.view().substr(0, 10), "duplicate_");
    // Links are resolved to track pointers after the rename. The id track_east then belongs to the
    // third track alone, and the west track's link leads there and not to the second.
    EXPECT_EQ(definition.train_tracks.at(0)->links.at(0).track, definition.train_tracks.at(2).get());
    EXPECT_EQ(definition.train_tracks.at(1)->links.at(0).id, definition.train_tracks.at(0)->id);
    EXPECT_EQ(definition.train_tracks.at(2)->links.size(), 0u);
    EXPECT_EQ(definition.meshes.at(3)->seasonal_flags, 2u);
    EXPECT_EQ(definition.meshes.at(3)->file_name, "data/meshes/island12_winter_tree.mesh");
}

namespace
{

// The text without its "train_tracks" element.
std::string without_tracks(const std::string& text)
{
    // Cuts from the opening tag up to the closing tag and keeps the closing tag itself. Both texts
    // compared go through the same cut, so what stays behind is equal. A text without the pair of
    // tags, such as one with an empty element, comes back unchanged.
    const std::size_t from = text.find("<train_tracks>");
    const std::size_t to = text.find("</train_tracks>");
    if (from == std::string::npos || to == std::string::npos)
        return text;
    return text.substr(0, from) + text.substr(to);
}

} // namespace

TEST_F(TileDefinitionFile, ProjectIslandsWriteBackEqual)
{
    for (const char* path : {"data/tiles/island12.xml", "data/tiles/island11.xml"})
    {
        // Opened in binary so that line ends are compared as they stand in the file, with no
        // translation on the way in.
        std::ifstream file(std::string("rom/") + path, std::ios::binary);
        const std::string authored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

        c_scene_tile_definition first;
        // All event bits are set, so an object with any season flag survives the load. With fewer
        // bits the filter would delete seasonal objects and the written text would lack them.
        first.load_from_file(file_lock, vx_string(), vx_string(path), tile_load_settings{~0u, false});
        // Stops here when the island did not load, as the comparisons below would then say nothing
        // about its objects.
        ASSERT_GT(first.object_count(), 0u) << path;
        const std::string written = write_text(first);
        // The authored file is the writer's text, but for the writer's closing empty line and the
        // tracks, whose duplicate ids and dangling links were resolved by the read.
        EXPECT_EQ(without_tracks(written), without_tracks(authored + "\n")) << path;

        // A second trip through text must change nothing: the same number of objects, and the same
        // text character for character, tracks included, as they were already resolved in the
        // first.
        c_scene_tile_definition second;
        ASSERT_TRUE(read_text(second, written));
        EXPECT_EQ(second.object_count(), first.object_count()) << path;
        EXPECT_EQ(write_text(second), written) << path;
    }
}

TEST_F(TileDefinitionFile, PlainIslandHoldsOneFire)
{
    c_scene_tile_definition definition;
    definition.load_from_file(file_lock, vx_string(), vx_string("data/tiles/island11.xml"), {});
    EXPECT_TRUE(definition.is_island);
    EXPECT_FALSE(definition.is_purchasable);
    EXPECT_EQ(definition.fires.size(), 1u);
    // The fire and one object from another list.
    EXPECT_EQ(definition.object_count(), 2u);
}

TEST_F(TileDefinitionFile, LoadingTwiceResetsFirst)
{
    c_scene_tile_definition definition;
    definition.load_from_file(file_lock, vx_string(), island12_path, {});
    const std::uint32_t once = definition.object_count();
    // The same object is loaded again on purpose. Without the reset its lists would hold every
    // object twice.
    definition.load_from_file(file_lock, vx_string(), island12_path, {});
    EXPECT_EQ(definition.object_count(), once);

    // The document reader itself appends.
    const std::string text = write_text(definition);
    ASSERT_TRUE(read_text(definition, text));
    EXPECT_EQ(definition.object_count(), 2 * once);
}

TEST_F(TileDefinitionFile, RefusedPathsReadAsMissing)
{
    // Decoys with the island flag set. Two of them, the one in data/other and the one ending in
    // .txt, stand exactly where a path in the loop points, so for those a false flag means the
    // path was refused, not that nothing was there.
    put_rom("island12.xml", std::string("<definition is_island=\"true\"/>"));
    put_rom("data/other/island12.xml", std::string("<definition is_island=\"true\"/>"));
    put_rom("data/tiles/island12.txt", std::string("<definition is_island=\"true\"/>"));
    // The refused forms climb out of the folder, start with a slash, lie in another folder, have
    // another ending, have no name before the ending, use backslashes, or are empty. The last path
    // is well formed but has no file, and must look the same to the caller.
    for (const char* path : {"data/tiles/../island12.xml", "data/tiles/../../rom/island12.xml",
                             "/data/tiles/island12.xml", "data/other/island12.xml", "data/tiles/island12.txt",
                             "data/tiles/.xml", "data\\tiles\\island12.xml", "", "data/tiles/missing.xml"})
    {
        c_scene_tile_definition definition;
        definition.load_from_file(file_lock, vx_string(), vx_string(path), {});
        EXPECT_FALSE(definition.is_island) << path;
        EXPECT_EQ(definition.object_count(), 0u) << path;
    }
}

TEST_F(TileDefinitionFile, BrokenFileLeavesDefinitionReset)
{
    // The first text never closes its elements and fails to parse. The second is well formed, but
    // its top element is not a definition, so its flag and its mesh must be ignored.
    put_rom("data/tiles/broken.xml", std::string("<definition is_island=\"true\"><meshes><mesh/>"));
    put_rom("data/tiles/other_top.xml",
            std::string("<tile is_island=\"true\"><meshes><mesh/></meshes></tile>"));
    for (const char* path : {"data/tiles/broken.xml", "data/tiles/other_top.xml"})
    {
        c_scene_tile_definition definition;
        // A good island is loaded first so that leftovers would show: it is an island, has objects
        // and a sea floor at -8.5, while a reset definition has none of these and stands at -6.
        definition.load_from_file(file_lock, vx_string(), island12_path, {});
        definition.load_from_file(file_lock, vx_string(), vx_string(path), {});
        EXPECT_FALSE(definition.is_island) << path;
        EXPECT_EQ(definition.object_count(), 0u) << path;
        EXPECT_FLOAT_EQ(definition.sea_floor_height, -6.0f) << path;
    }
}

TEST(TileDefinitionWriting, DefaultWritesEveryListEmptyInFileOrder)
{
    // Every attribute of a new definition is at its default, so the top element carries none, yet
    // each empty list is still written as an element. The order of the lists is part of the
    // expected text, and a list added or moved in the definition changes this test.
    c_scene_tile_definition definition;
    EXPECT_EQ(write_text(definition), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<definition>\n"
                                      "\t<meshes/>\n"
                                      "\t<physics_objects/>\n"
                                      "\t<physics_meshes/>\n"
                                      "\t<physics_dynamics/>\n"
                                      "\t<lights_omni/>\n"
                                      "\t<lights_spot/>\n"
                                      "\t<lights_tube/>\n"
                                      "\t<screens/>\n"
                                      "\t<edit_areas/>\n"
                                      "\t<interactables/>\n"
                                      "\t<door_logic_nodes/>\n"
                                      "\t<light_logic_nodes/>\n"
                                      "\t<rotation_logic_nodes/>\n"
                                      "\t<hangar_door_logic_nodes/>\n"
                                      "\t<audio_logic_nodes/>\n"
                                      "\t<tile_markers/>\n"
                                      "\t<mission_zones/>\n"
                                      "\t<dynamic_markers/>\n"
                                      "\t<ladders/>\n"
                                      "\t<perches/>\n"
                                      "\t<fires/>\n"
                                      "\t<train_tracks/>\n"
                                      "\t<volcano_markers/>\n"
                                      "\t<mineral_rocks/>\n"
                                      "</definition>\n\n");
}

TEST(TileDefinitionWriting, TransformIsWrittenRelativeToTheTile)
{
    c_scene_tile_definition definition;
    auto& ladder = *definition.ladders.emplace_back(vx_make_owned<c_scene_object_ladder>());
    // The tile's origin is its index times 1000 m, so x is written as 2010 - 2000 = 10 and z as
    // -1020 + 1000 = -20. The height 5 has no origin to subtract.
    ladder.tile_x = 2;
    ladder.tile_z = -1;
    ladder.transform[12] = 2010.0;
    ladder.transform[13] = 5.0;
    ladder.transform[14] = -1020.0;
    const std::string text = write_text(definition);
    // A key is the row and column of the matrix: element 12 is row 3, column 0, hence 30. The
    // rotation part is still the identity and is left out.
    EXPECT_NE(text.find("<transform 30=\"10\" 31=\"5\" 32=\"-20\"/>"), std::string::npos) << text;
    // The constructed height 1 differs from the binder default 0, so it is written.
    EXPECT_NE(text.find("<ladder height=\"1\">"), std::string::npos) << text;

    // This ladder is read for no particular tile, its indices stay at zero, and so the relative
    // values come back as they are, without the 2000 and -1000 of the first one.
    c_scene_tile_definition read;
    ASSERT_TRUE(read_text(read, text));
    EXPECT_DOUBLE_EQ(read.ladders.at(0)->transform[12], 10.0);
    EXPECT_DOUBLE_EQ(read.ladders.at(0)->transform[14], -20.0);
}

TEST(TileDefinitionWriting, MeshPathsAreWrittenWithForwardSlashes)
{
    c_scene_tile_definition definition;
    auto& mesh = *definition.meshes.emplace_back(vx_make_owned<c_scene_object_static_mesh>());
    mesh.file_name = "data\\meshes\\rock.mesh";
    const std::string text = write_text(definition);
    EXPECT_NE(text.find("file_name=\"data/meshes/rock.mesh\""), std::string::npos) << text;
    // The slashes are turned in the text alone; writing must leave the object's own path
    // untouched.
    EXPECT_EQ(mesh.file_name, "data\\meshes\\rock.mesh");
}

// One case per key rule: the definition text read, then a check of what was read and of the text
// written back.
struct key_case
{
    const char* name;
    std::string text;
    // Takes the definition by plain reference, so a check can also change a field and write it
    // again to see a key disappear.
    std::function<void(c_scene_tile_definition&, const std::string& written)> check;
};

class TileDefinitionKeys : public ::testing::TestWithParam<key_case>
{
};

TEST_P(TileDefinitionKeys, ReadAndWrite)
{
    c_scene_tile_definition definition;
    ASSERT_TRUE(read_text(definition, GetParam().text));
    // The text is written before the check begins to run, so it shows the definition as read,
    // whatever the check then changes.
    GetParam().check(definition, write_text(definition));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileDefinitionKeys,
    ::testing::Values(
        key_case{
            "AbsentKeysReadBinderDefaults",
            wrap("",
                 "<ladders><ladder/></ladders><fires><fire/></fires><tile_markers><markers/></tile_markers>"
                 "<screens><screen/></screens><meshes><mesh/></meshes>"
                 "<light_logic_nodes><logic/></light_logic_nodes>"),
            [](c_scene_tile_definition& d, const std::string&)
            {
                // A new ladder has height 1, yet an element without the key sets 0: on reading,
                // the default of the key wins over the value the object was built with.
                EXPECT_FLOAT_EQ(d.ladders.at(0)->height, 0.0f);
                EXPECT_FLOAT_EQ(d.fires.at(0)->size, 0.0f);
                EXPECT_EQ(d.tile_markers.at(0)->icon, 0u);
                // Not a fuel purchase marker: its fluid stays Diesel.
                EXPECT_EQ(d.tile_markers.at(0)->fluid_type, 1u);
                // Not every default is zero: the colour's alpha, the mesh's additive factor and
                // the diagonal of the transform all read as one.
                EXPECT_EQ(d.screens.at(0)->background_color, (vx_vec4{0.0f, 0.0f, 0.0f, 1.0f}));
                EXPECT_FLOAT_EQ(d.meshes.at(0)->additive_factor, 1.0f);
                EXPECT_FALSE(d.light_logic_nodes.at(0)->is_on);
                EXPECT_EQ(d.light_logic_nodes.at(0)->flash_on_duration, 0u);
                EXPECT_DOUBLE_EQ(d.ladders.at(0)->transform[0], 1.0);
            }},
        key_case{"PhysicsObjectClassFollowsItsList",
                 wrap("",
                      "<physics_dynamics><physics_object id=\"d\" mass=\"5\"><size x=\"2\"/></physics_object>"
                      "</physics_dynamics><physics_objects><physics_object id=\"s\" is_kinematic=\"true\"/>"
                      "</physics_objects>"),
                 [](c_scene_tile_definition& d, const std::string&)
                 {
                     // Both lists use the same element name, so the enclosing list decides which
                     // class is made. The dynamic ones stand first in this text, against the
                     // writer's order, to show that the order of the lists does not matter when
                     // reading.
                     ASSERT_EQ(d.physics_dynamics.size(), 1u);
                     ASSERT_EQ(d.physics_objects.size(), 1u);
                     EXPECT_EQ(d.physics_dynamics.at(0)->id, "d");
                     EXPECT_FLOAT_EQ(d.physics_dynamics.at(0)->mass, 5.0f);
                     // The size element gives x alone; the components left out read as zero.
                     EXPECT_EQ(d.physics_dynamics.at(0)->size, (vx_vec3{2.0f, 0.0f, 0.0f}));
                     EXPECT_EQ(d.physics_objects.at(0)->id, "s");
                     EXPECT_TRUE(d.physics_objects.at(0)->is_kinematic);
                 }},
        key_case{"LogicItemsFollowTheirLists",
                 wrap("", "<door_logic_nodes><logic id=\"a\" behavior=\"2\"/></door_logic_nodes>"
                          "<light_logic_nodes><logic id=\"b\" is_flashing=\"true\"/></light_logic_nodes>"
                          "<rotation_logic_nodes><logic id=\"c\"><delta_rotation y=\"0.5\"/></logic>"
                          "</rotation_logic_nodes><hangar_door_logic_nodes><logic id=\"d\" target_id_7=\"h\" "
                          "cooldown_time=\"9\"/></hangar_door_logic_nodes><audio_logic_nodes><logic id=\"e\" "
                          "loop_filename=\"loop.wav\"/><logic/></audio_logic_nodes>"),
                 [](c_scene_tile_definition& d, const std::string& written)
                 {
                     // Five lists share the element name logic, and each reads the keys of its own
                     // class.
                     EXPECT_EQ(d.door_logic_nodes.at(0)->behavior, 2);
                     EXPECT_TRUE(d.light_logic_nodes.at(0)->is_flashing);
                     EXPECT_FLOAT_EQ(d.rotation_logic_nodes.at(0)->delta_rotation.y, 0.5f);
                     // The number in the key is the index in the array, counted from zero, so
                     // target_id_7 fills targets[7] and leaves the ones before it empty.
                     EXPECT_EQ(d.hangar_door_logic_nodes.at(0)->targets[7], "h");
                     EXPECT_EQ(d.hangar_door_logic_nodes.at(0)->cooldown_time, 9u);
                     // An element with no attributes still makes an object.
                     EXPECT_EQ(d.audio_logic_nodes.size(), 2u);
                     EXPECT_EQ(d.audio_logic_nodes.at(0)->loop_filename, "loop.wav");
                     // The seven empty targets are not written, and the keys come out in the order
                     // in which the class binds them.
                     EXPECT_NE(written.find("<logic id=\"d\" target_id_7=\"h\" cooldown_time=\"9\"/>"),
                               std::string::npos)
                         << written;
                 }},
        key_case{
            "MarkersAreTheItemsOfTileMarkers",
            wrap("",
                 "<tile_markers><marker id=\"no\"/><markers id=\"yes\" marker_type=\"5\"/></tile_markers>"),
            [](c_scene_tile_definition& d, const std::string& written)
            {
                // The item name in this list is the plural markers. The singular marker element is
                // skipped without an error, which is why one object is left and it is the second.
                ASSERT_EQ(d.tile_markers.size(), 1u);
                EXPECT_EQ(d.tile_markers.at(0)->id, "yes");
                EXPECT_NE(written.find("<markers id=\"yes\" marker_type=\"5\"/>"), std::string::npos);
            }},
        key_case{"SeaFloorHeightWrittenOnlyWhenNotDefault", wrap("sea_floor_height=\"-6.5\"", ""),
                 [](c_scene_tile_definition& d, const std::string& written)
                 {
                     // The height is read at a value other than the default and must be written
                     // back; set to -6, the default, the key goes away on the next write.
                     EXPECT_FLOAT_EQ(d.sea_floor_height, -6.5f);
                     EXPECT_EQ(definition_line(written), "<definition sea_floor_height=\"-6.5\">");
                     d.sea_floor_height = -6.0f;
                     EXPECT_EQ(definition_line(write_text(d)), "<definition>");
                 }},
        key_case{"TileTypeWrittenOnlyWhenNotZero", wrap("tile_type=\"7\"", ""),
                 [](c_scene_tile_definition& d, const std::string& written)
                 {
                     // The number 7 in the file stands for the oil rig value of the enumeration,
                     // so renumbering it would change the meaning of stored files.
                     EXPECT_EQ(d.tile_type, e_tile_type::oil_rig);
                     EXPECT_EQ(definition_line(written), "<definition tile_type=\"7\">");
                     d.tile_type = e_tile_type::none;
                     EXPECT_EQ(definition_line(write_text(d)), "<definition>");
                 }},
        key_case{"FlagsReadFromChildElements",
                 "<definition><is_volcanic>true</is_volcanic><purchase_cost>12</purchase_cost>"
                 "<lights_omni><light><radius>3.5</radius></light></lights_omni></definition>",
                 [](c_scene_tile_definition& d, const std::string& written)
                 {
                     // A value can be given as a child element in place of an attribute, at the
                     // top and inside a list item alike. On writing, it comes out as an attribute.
                     EXPECT_TRUE(d.is_volcanic);
                     EXPECT_EQ(d.purchase_cost, 12u);
                     EXPECT_FLOAT_EQ(d.lights_omni.at(0)->radius, 3.5f);
                     EXPECT_EQ(definition_line(written),
                               "<definition is_volcanic=\"true\" purchase_cost=\"12\">");
                 }},
        key_case{"OnlyExactTrueIsTrue", wrap("is_island=\"True\" is_purchasable=\"1\"", ""),
                 [](c_scene_tile_definition& d, const std::string&)
                 {
                     // The comparison is exact, in case as well, so neither True nor 1 counts and
                     // both flags read as false.
                     EXPECT_FALSE(d.is_island);
                     EXPECT_FALSE(d.is_purchasable);
                 }},
        key_case{"LinkWithoutIdIsEmpty",
                 wrap("", "<train_tracks><track id=\"t\"><links><link/><link "
                          "id=\"u\"/></links></track></train_tracks>"),
                 [](c_scene_tile_definition& d, const std::string& written)
                 {
                     // A link without an id keeps its place in the list with an empty id and no
                     // track, and it is written back as an empty element.
                     ASSERT_EQ(d.train_tracks.at(0)->links.size(), 2u);
                     EXPECT_EQ(d.train_tracks.at(0)->links.at(0).id, "");
                     EXPECT_EQ(d.train_tracks.at(0)->links.at(0).track, nullptr);
                     // Reading text does not resolve tracks, so the link to u stays although no
                     // such track exists. After loading from a file such a link would be gone.
                     EXPECT_EQ(d.train_tracks.at(0)->links.at(1).id, "u");
                     EXPECT_NE(written.find("<link/>"), std::string::npos) << written;
                 }},
        key_case{"UnparsableIntegerReadsZero",
                 wrap("purchase_cost=\"lots\"", "<mineral_rocks><rock ore_type=\"x\"/></mineral_rocks>"),
                 [](c_scene_tile_definition& d, const std::string&)
                 {
                     // Text that is not a number gives 0 and does not make the read fail, for the
                     // signed and the unsigned field alike.
                     EXPECT_EQ(d.purchase_cost, 0u);
                     EXPECT_EQ(d.mineral_rocks.at(0)->ore_type, 0);
                 }},
        key_case{"OtherElementsAreIgnored",
                 wrap("", "<meshes><light/><mesh id=\"m\"/><!-- note --><mesh "
                          "id=\"n\"/></meshes><lamps><light/></lamps>"),
                 [](c_scene_tile_definition& d, const std::string&)
                 {
                     // The light inside meshes, the comment between the items and the unknown
                     // lamps list are all passed over. The mesh after the comment is still found,
                     // so skipping does not end the list.
                     ASSERT_EQ(d.meshes.size(), 2u);
                     EXPECT_EQ(d.meshes.at(1)->id, "n");
                     EXPECT_EQ(d.object_count(), 2u);
                 }}),
    [](const ::testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

struct season_case
{
    const char* name;
    std::uint32_t object_flags;
    std::uint32_t event_flags;
    bool kept;
};

class TileSeasonFilter : public ::testing::TestWithParam<season_case>
{
};

TEST_P(TileSeasonFilter, KeepsOrDeletes)
{
    // Three fires with ids 0, 1 and 2; the middle one carries the flags under test and its
    // neighbours carry none, so they must stay in every case.
    c_scene_tile_definition definition;
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        auto& fire = *definition.fires.emplace_back(vx_make_owned<c_scene_object_fire>());
        fire.id = vx_string(std::to_string(i));
        fire.seasonal_flags = i == 1 ? GetParam().object_flags : 0;
    }
    definition.apply_season_filter(GetParam().event_flags);
    // Checked with an assertion because the lines below index into the list. The first and last
    // ids show that the right fire was deleted and that the order held.
    ASSERT_EQ(definition.fires.size(), GetParam().kept ? 3u : 2u);
    EXPECT_EQ(definition.fires.at(0)->id, "0");
    EXPECT_EQ(definition.fires.back()->id, "2");
}

// An object stays when its flags are zero or share at least one bit with the events. Flags 3 with
// events 2 share bit 2 and stay; flags 4 with events 3 share nothing and go, although events are
// active.
INSTANTIATE_TEST_SUITE_P(Cases, TileSeasonFilter,
                         ::testing::Values(season_case{"AlwaysPresentWithoutEvents", 0, 0, true},
                                           season_case{"AlwaysPresentWithEvents", 0, 3, true},
                                           season_case{"ChristmasWithoutEvents", 2, 0, false},
                                           season_case{"ChristmasAtHalloween", 2, 1, false},
                                           season_case{"ChristmasAtChristmas", 2, 2, true},
                                           season_case{"HalloweenAtHalloween", 1, 1, true},
                                           season_case{"BitTwoWithBitTwo", 4, 4, true},
                                           season_case{"BitTwoWithBothSeasons", 4, 3, false},
                                           season_case{"EitherSeasonAtChristmas", 3, 2, true}),
                         [](const ::testing::TestParamInfo<season_case>& info)
                         { return std::string(info.param.name); });

TEST_F(TileDefinitionFile, SeasonalMeshOfTheIslandFollowsTheEvents)
{
    c_scene_tile_definition definition;
    // No events at all, so the winter tree with flags 2 is deleted during the load and can no
    // longer be found by its id.
    definition.load_from_file(file_lock, vx_string(), island12_path, tile_load_settings{0, false});
    EXPECT_EQ(definition.meshes.size(), 5u);
    EXPECT_EQ(definition.find_object("winter_tree"), nullptr);
    // The filter deletes from the definition and not from the file, so loading again with the
    // event set brings the tree back, at its place in the file's order.
    definition.load_from_file(file_lock, vx_string(), island12_path, tile_load_settings{2, false});
    EXPECT_EQ(definition.meshes.size(), 6u);
    EXPECT_EQ(definition.meshes.at(3)->id, "winter_tree");
}
