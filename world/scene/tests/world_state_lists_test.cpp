/*
 * Pins down how the world's lists and scene elements are written to and read from XML and binary
 * archives, mostly at the edges: missing elements, omitted attributes, empty lists and odd counts.
 * Each check is a free function that builds a small value, passes it through the archive helpers
 * and compares text, bytes or the value read back. A table pairs the checks with names, and one
 * parameterised test runs them, so a new check runs only once it has a row there.
 */
#include "world/scene/scene_elements.h"
#include "world/scene/test_location_record.h"
#include "world/scene/tests/archive_helpers.h"
#include "world/scene/vehicle_registry.h"
#include "world/scene/world_state_lists.h"
#include "world/scene/world_state_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// A record of some owner, standing in for the records whose layout belongs elsewhere.
struct fixture_record
{
    // The starting value 7 differs from the archive default 0 on purpose of the checks: 7 means a
    // record was left untouched, 0 means it was read from an element without the attribute.
    std::uint32_t value = 7;
    void serialise(vx_archive& archive, vx_xml_node* node) { archive.serialise_u32(node, "value", value, 0); }
};

bool text_contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One edge case of the world's lists and scene elements: a named check.
struct list_case
{
    const char* name;
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves only the check
    // function, and the test body does nothing after it.
    void (*check)();
};

// One record is already in the list and the XML holds three, so appending gives 4, with the old
// record still first.
void xml_reading_appends()
{
    vx_ring_array<vx_owned_ptr<fixture_record>> list;
    list.push_back(vx_make_owned<fixture_record>());
    read_xml("<x><fish><f value=\"1\"/><f value=\"2\"/><f/></fish></x>", [&](vx_archive& a, vx_xml_node* root)
             { serialise_fish_list(a, vx_xml_document::first_child(root, "x"), list); });
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.at(0)->value, 7u);
    EXPECT_EQ(list.at(1)->value, 1u);
    // A new record read from an element without the attribute takes the attribute's default.
    EXPECT_EQ(list.at(3)->value, 0u);
}

void binary_reading_replaces_and_wire_count_40000_reads_empty()
{
    vx_ring_array<fixture_record> list;
    list.push_back({});
    // The first two bytes are the count, low byte first: 0x9C40 is 40000. Four bytes follow,
    // enough for a single value of 1. The list must end up empty, so neither the record it held
    // before nor one from those bytes may remain.
    read_archive(e_archive_mode::binary, {0x40, 0x9c, 1, 0, 0, 0},
                 [&](vx_archive& a, vx_xml_node* node) { serialise_volcano_list(a, node, list); });
    EXPECT_TRUE(list.empty());
}

// Coordinates equal to 0 are left out of the text, so tile (0, 0) becomes a bare element. It still
// counts as an entry and must not be dropped when read back.
void tile_zero_zero_is_an_empty_element()
{
    vx_ring_array<vx_vec2i> tiles;
    tiles.push_back({0, 0});
    tiles.push_back({3, -4});
    const std::string text = write_xml([&](vx_archive& a, vx_xml_node* root)
                                       { serialise_tile_list(a, root, "discovered_tiles", tiles); });
    EXPECT_TRUE(text_contains(text, "<tile/>"));
    vx_ring_array<vx_vec2i> back;
    read_xml(text, [&](vx_archive& a, vx_xml_node* root)
             { serialise_tile_list(a, root, "discovered_tiles", back); });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at(0), (vx_vec2i{0, 0}));
    EXPECT_EQ(back.at(1), (vx_vec2i{3, -4}));
}

void link_none_is_an_empty_element()
{
    addon_node node;
    // 0xFFFFFFFF is the default here and is omitted, while 0 is a real index and has to be written
    // out. Swapping the two would turn a link to node 0 into no link.
    node.links.push_back(0xFFFFFFFFu);
    node.links.push_back(0);
    const std::string text =
        write_xml([&](vx_archive& a, vx_xml_node* root) { a.serialise_child(root, "node", node); });
    EXPECT_TRUE(text_contains(text, "<l/>"));
    EXPECT_TRUE(text_contains(text, "<l index=\"0\"/>"));
    addon_node back;
    read_xml(text, [&](vx_archive& a, vx_xml_node* root) { a.serialise_child(root, "node", back); });
    ASSERT_EQ(back.links.size(), 2u);
    EXPECT_EQ(back.links.at(0), 0xFFFFFFFFu);
    EXPECT_EQ(back.links.at(1), 0u);
}

// The three lists are sibling elements with the same name, told apart only by position: vehicles,
// objects, zones. The empty object list must still write its element, or the zones would move up
// into second place and be read as objects.
void test_location_three_lists_in_order()
{
    test_location_record location;
    location.vehicle_ids.push_back(1);
    location.vehicle_ids.push_back(2);
    location.zone_ids.push_back(7);
    const std::string text = write_xml([&](vx_archive& a, vx_xml_node* root)
                                       { serialise_child_test_location(a, root, location); });
    EXPECT_TRUE(text_contains(text,
                              "<test_location>\n\t\t<vehicle value=\"1\"/>\n\t\t<vehicle value=\"2\"/>\n"
                              "\t</test_location>\n\t<test_location/>\n\t<test_location>\n"
                              "\t\t<zone value=\"7\"/>"))
        << text;
    test_location_record back;
    read_xml(text, [&](vx_archive& a, vx_xml_node* root) { serialise_child_test_location(a, root, back); });
    ASSERT_EQ(back.vehicle_ids.size(), 2u);
    EXPECT_EQ(back.vehicle_ids.at(1), 2u);
    EXPECT_TRUE(back.object_ids.empty());
    ASSERT_EQ(back.zone_ids.size(), 1u);
    EXPECT_EQ(back.zone_ids.at(0), 7u);
}

void new_mineral_rock_defaults()
{
    vx_ring_array<c_mineral_rock> rocks;
    // The rock element has no attributes, so what is checked below is purely what reading falls
    // back to. The count of 100 and cooldown of 120 are not zero, so a zero-filled record would
    // fail.
    read_xml("<m><minerals><r/></minerals></m>", [&](vx_archive& a, vx_xml_node* root)
             { serialise_minerals(a, vx_xml_document::first_child(root, "m"), rocks); });
    ASSERT_EQ(rocks.size(), 1u);
    EXPECT_EQ(rocks.at(0).transform, vx_mat4d{});
    EXPECT_EQ(rocks.at(0).type, 0);
    EXPECT_EQ(rocks.at(0).count, 100);
    EXPECT_EQ(rocks.at(0).cooldown, 120.0f);
}

void vehicle_without_transponders_keeps_its_own_and_empty_binary_list_is_two_zero_bytes()
{
    vehicle_registry_record record;
    // The element read below carries only an id. The transponder added here must survive, as a
    // missing list means no change, not an empty list.
    record.transponders.emplace_back().body_id = 3;
    read_xml("<vehicle id=\"5\"/>", [&](vx_archive& a, vx_xml_node* root)
             { record.serialise(a, vx_xml_document::first_child(root, "vehicle")); });
    EXPECT_EQ(record.id, 5u);
    ASSERT_EQ(record.transponders.size(), 1u);

    vx_ring_array<transponder_record> empty;
    // An empty binary list is just its 16-bit count of 0, with no further marker.
    EXPECT_EQ(write_archive(e_archive_mode::binary, [&](vx_archive& a, vx_xml_node* node)
                            { serialise_active_transponders(a, node, empty); }),
              (std::vector<std::uint8_t>{0, 0}));
}

void transponder_round_trips_and_a_new_one_transmits()
{
    transponder_record t;
    t.vehicle_global_id = 9;
    t.voxel_position = {1, 2, 3};
    // Set against the default of true, so the flag read back as false must have come from the
    // archive.
    t.is_transmitting = false;
    t.position = {4.5, 5.0, 6.0};
    vx_ring_array<transponder_record> list;
    list.push_back(t);
    list.emplace_back();
    const auto bytes = write_archive(e_archive_mode::binary, [&](vx_archive& a, vx_xml_node* node)
                                     { serialise_active_transponders(a, node, list); });
    // A two-byte count, then 45 bytes a record: two four-byte fields, three 32-bit voxel
    // coordinates, one byte for the flag and three doubles. Two records give 2 + 2 * 45 = 92.
    EXPECT_EQ(bytes.size(), 2u + 2u * (4 + 4 + 12 + 1 + 24));
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        vx_ring_array<transponder_record> back;
        read_archive(mode,
                     write_archive(mode, [&](vx_archive& a, vx_xml_node* node)
                                   { serialise_active_transponders(a, node, list); }),
                     [&](vx_archive& a, vx_xml_node* node) { serialise_active_transponders(a, node, back); });
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back.at(0).voxel_position, (vx_vec3i{1, 2, 3}));
        EXPECT_FALSE(back.at(0).is_transmitting);
        EXPECT_EQ(back.at(0).position, (vx_vec3d{4.5, 5.0, 6.0}));
        EXPECT_TRUE(back.at(1).is_transmitting);
    }
}

void vehicles_element_counter_and_missing_element()
{
    vehicle_registry registry;
    const std::string empty =
        write_xml([&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    // An empty registry still writes its vehicle_data element, while a counter of 0 is left out.
    EXPECT_TRUE(text_contains(empty, "<vehicles>\n\t<vehicle_data/>\n</vehicles>")) << empty;

    registry.records.push_back(vx_make_owned<vehicle_registry_record>());
    registry.records.at(0)->id = 4;
    const std::string one =
        write_xml([&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, registry); });
    EXPECT_FALSE(text_contains(one, "vehicle_counter"));

    vehicle_registry back;
    // The preset 12 tells two cases apart: without a vehicles element it stays 12, and with one it
    // is overwritten, ending at 4 and not at the larger old value.
    back.vehicle_counter = 12;
    read_xml("<other/>", [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, back); });
    EXPECT_EQ(back.vehicle_counter, 12u);
    read_xml(one, [&](vx_archive& a, vx_xml_node* root) { serialise_child_vehicles(a, root, back); });
    // A missing counter reads as 0, then rises to the largest id read.
    EXPECT_EQ(back.vehicle_counter, 4u);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records.at(0)->id, 4u);
}

void wildlife_reading_deletes_the_fish_first_unless_missing()
{
    std::uint32_t uid = 3;
    vx_ring_array<vx_owned_ptr<fixture_record>> fish;
    fish.push_back(vx_make_owned<fixture_record>());
    // Ignores both arguments, so the fish records keep their defaults and only their number is
    // checked.
    const auto body = [](fixture_record& f, vx_xml_node* node) { (void)f, (void)node; };
    read_xml("<none/>",
             [&](vx_archive& a, vx_xml_node* root) { serialise_child_wildlife(a, root, uid, fish, body); });
    EXPECT_EQ(fish.size(), 1u);
    EXPECT_EQ(uid, 3u);
    // The old fish goes before the two new ones are read, giving 2. Appending, as the plain fish
    // list does, would give 3.
    read_xml("<wildlife fish_uid=\"8\"><fish><f/><f/></fish></wildlife>",
             [&](vx_archive& a, vx_xml_node* root) { serialise_child_wildlife(a, root, uid, fish, body); });
    EXPECT_EQ(fish.size(), 2u);
    EXPECT_EQ(uid, 8u);
}

void rope_lists_take_the_callers_name()
{
    vx_ring_array<vx_owned_ptr<fixture_record>> active;
    vx_ring_array<vx_owned_ptr<fixture_record>> inactive;
    active.push_back(vx_make_owned<fixture_record>());
    const std::string text = write_xml(
        [&](vx_archive& a, vx_xml_node* root)
        {
            // One function serves both lists, with the element name passed in. The empty list
            // still writes its bare element.
            serialise_rope_list(a, root, "active_ropes", active);
            serialise_rope_list(a, root, "inactive_ropes", inactive);
        });
    EXPECT_TRUE(text_contains(text, "<active_ropes>\n\t<r value=\"7\"/>\n</active_ropes>\n<inactive_ropes/>"))
        << text;
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. The order of the rows carries no meaning.
const list_case list_cases[] = {
    {"XmlReadingAppends", xml_reading_appends},
    {"BinaryReadingReplacesAndWireCount40000ReadsEmpty",
     binary_reading_replaces_and_wire_count_40000_reads_empty},
    {"TileZeroZeroIsAnEmptyElement", tile_zero_zero_is_an_empty_element},
    {"LinkNoneIsAnEmptyElement", link_none_is_an_empty_element},
    {"TestLocationThreeListsInOrder", test_location_three_lists_in_order},
    {"NewMineralRockDefaults", new_mineral_rock_defaults},
    {"VehicleWithoutTranspondersKeepsThem",
     vehicle_without_transponders_keeps_its_own_and_empty_binary_list_is_two_zero_bytes},
    {"TransponderRoundTripsAndANewOneTransmits", transponder_round_trips_and_a_new_one_transmits},
    {"VehiclesElementCounterAndMissingElement", vehicles_element_counter_and_missing_element},
    {"WildlifeReadingDeletesTheFishFirst", wildlife_reading_deletes_the_fish_first_unless_missing},
    {"RopeListsTakeTheCallersName", rope_lists_take_the_callers_name},
};

class WorldStateLists : public testing::TestWithParam<list_case>
{
};

TEST_P(WorldStateLists, EdgeCase)
{
    GetParam().check();
}

// The first row runs as Cases/WorldStateLists.EdgeCase/XmlReadingAppends, so a single check can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, WorldStateLists, testing::ValuesIn(list_cases),
                         [](const testing::TestParamInfo<list_case>& info)
                         { return std::string(info.param.name); });

} // namespace
