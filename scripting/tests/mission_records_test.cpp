// Mission locations and components in "playlist.xml": the keys of "l" and "c" in both archive
// modes, the kind that decides the tag key, the retired kind, the file defaults against the
// creation values, the string cut and the list counts.

#include "scripting/addon_playlist_elements.h"
#include "scripting/c_playlist.h"
#include "scripting/missions/addon_component_record.h"
#include "scripting/missions/addon_location_counters.h"
#include "scripting/missions/c_mission_location_descriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace
{

// Writes the location as the "l" element under the archive's root. The parameter is not const
// because the same serialise call also reads. The length is passed on explicitly, as the bytes are
// not taken to end in a zero.
std::string mission_xml_of(c_mission_location_descriptor& location)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(archive.root(), "l", location);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Returns false only when the text cannot be loaded, and then the location is left as it was. True
// does not say that an "l" element was found.
bool mission_read_xml(c_mission_location_descriptor& location, const std::string& text)
{
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    archive.serialise_child(archive.root(), "l", location);
    return true;
}

// Calls the record's serialise directly, with no enclosing element, so the first byte belongs to
// the record's first field. The fixed offset used for the component count further down depends on
// this.
template <typename Record>
std::vector<std::uint8_t> mission_binary_of(Record& record)
{
    vx_archive archive(e_archive_mode::binary, true);
    record.serialise(archive, nullptr);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return {bytes.data(), bytes.data() + bytes.size()};
}

template <typename Record>
bool mission_read_binary(Record& record, const std::vector<std::uint8_t>& bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    if (!archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())))
        return false;
    record.serialise(archive, nullptr);
    // Running past the end is known only after the fields have been read. When this returns false
    // the record may already be partly filled, so callers assert on the result before looking at
    // it.
    return !archive.overrun();
}

// Sets nothing but the kind, so the other fields keep the creation values that several cases below
// check. The location owns the record and the reference points into it.
addon_component_record& mission_add_component(c_mission_location_descriptor& location,
                                              e_mission_component_type type)
{
    addon_component_record& component =
        *location.components.emplace_back(vx_make_owned<addon_component_record>());
    component.component_type = type;
    return component;
}

// Lists the kinds in list order, so one comparison checks the number of components, their order
// and which of them were dropped.
std::vector<std::int32_t> mission_kinds(const c_mission_location_descriptor& location)
{
    std::vector<std::int32_t> kinds;
    for (const vx_owned_ptr<addon_component_record>& component : location.components)
        kinds.push_back(component->component_type);
    return kinds;
}

// ---- the file form, one table

// A location is read from `xml` when given, then changed by `build` when given, then written:
// the written text holds every `present` text and no `absent` one. Read back (from the text and,
// separately, from the binary form), it passes `expect`.
struct mission_form_case
{
    // Also becomes the name of the generated test, so it must be unique and made of characters
    // that googletest accepts in a test name.
    const char* name;
    // Null means starting from a newly created location, which holds creation values. Any text,
    // however short, means starting from what the reader makes of it.
    const char* xml;
    std::function<void(c_mission_location_descriptor&)> build;
    std::vector<const char*> present;
    std::vector<const char*> absent;
    // Must be set in each case, as it is called without a check, unlike `build`. It runs twice, so
    // it may state only what holds after both the text and the binary form.
    std::function<void(const c_mission_location_descriptor&)> expect;
};

// googletest finds this by overload lookup and prints the case by its name. Without it, a failure
// would show the raw bytes of the struct.
void PrintTo(const mission_form_case& c, std::ostream* out)
{
    *out << c.name;
}

class MissionFileForm : public ::testing::TestWithParam<mission_form_case>
{
};

TEST_P(MissionFileForm, WritesAndReadsTheKeysAsTheFileHasThem)
{
    const mission_form_case& c = GetParam();
    c_mission_location_descriptor location;
    if (c.xml != nullptr)
    {
        ASSERT_TRUE(mission_read_xml(location, c.xml));
    }
    if (c.build)
        c.build(location);
    const std::string text = mission_xml_of(location);
    // These are plain substring searches over the whole text, so a part needs enough around it to
    // be unique. The leading blank in " name=" keeps it from matching "display_name=" or
    // "vehicle_file_name=".
    for (const char* part : c.present)
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    for (const char* part : c.absent)
        EXPECT_EQ(text.find(part), std::string::npos) << part << " in\n" << text;

    // Each form is read into a fresh location, so a value that fails to arrive cannot be covered
    // by one left from before.
    c_mission_location_descriptor from_text;
    ASSERT_TRUE(mission_read_xml(from_text, text));
    c.expect(from_text);
    c_mission_location_descriptor from_binary;
    // The binary form is made from the first location and not from the one read back from text, so
    // a loss in one form does not affect the check of the other.
    ASSERT_TRUE(mission_read_binary(from_binary, mission_binary_of(location)));
    c.expect(from_binary);
}

// Returns the single component of a location. A wrong count is reported but does not stop the
// test, since googletest's fatal assertions cannot be used in a function that returns a value.
const addon_component_record& only_component(const c_mission_location_descriptor& location)
{
    EXPECT_EQ(location.components.size(), 1u);
    // Handed out for an empty list, so the caller's checks can go on without reading outside it.
    // It is static because it is returned by reference.
    static const addon_component_record none;
    return location.components.empty() ? none : *location.components.at(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissionFileForm,
    ::testing::Values(
        mission_form_case{"AbsentKeysReadTheFileDefaultsNotTheCreationValues",
                          "<l><components><c/></components></l>",
                          nullptr,
                          {},
                          {"dynamic_object_type", "character_outfit_category", "character_type",
                           "vehicle_file_store", "env_mod_spawn_num"},
                          [](const c_mission_location_descriptor& location)
                          {
                              // A new record starts these five fields at 1, 2, 11, 1 and 1, as the
                              // next case shows. Reading must put in the file default 0 for a
                              // missing key; merely skipping the key would leave the creation
                              // value. On writing, the zeros are left out again.
                              EXPECT_EQ(location.env_mod_spawn_num, 0u);
                              const addon_component_record& read = only_component(location);
                              EXPECT_EQ(read.dynamic_object_type, 0);
                              EXPECT_EQ(read.character_outfit_category, 0);
                              EXPECT_EQ(read.character_type, 0);
                              EXPECT_EQ(read.vehicle_file_store, 0);
                              // Keys whose file default is their creation value.
                              EXPECT_EQ(read.zone_radius, 2.5f);
                              EXPECT_TRUE(read.is_fire_lit);
                              EXPECT_TRUE(read.is_flare_lit);
                              EXPECT_EQ(read.ice_scale, 1.0f);
                              EXPECT_EQ(read.spawn_transform, vx_mat4());
                          }},
        mission_form_case{"ANewComponentKeepsItsCreationValuesThroughTheFile",
                          nullptr,
                          [](c_mission_location_descriptor& location)
                          { mission_add_component(location, addon_component_object); },
                          {"env_mod_spawn_num=\"1\"", "dynamic_object_type=\"2\"",
                           "character_outfit_category=\"11\"", "character_type=\"1\"",
                           "vehicle_file_store=\"1\""},
                          {},
                          [](const c_mission_location_descriptor& location)
                          {
                              // These values differ from the file defaults, so they have to be
                              // written even though nobody changed them. Left out,
                              // env_mod_spawn_num would come back as 0 instead of 1.
                              EXPECT_EQ(location.env_mod_spawn_num, 1u);
                              const addon_component_record& read = only_component(location);
                              EXPECT_EQ(read.dynamic_object_type, 2);
                              EXPECT_EQ(read.character_outfit_category, 11);
                              EXPECT_EQ(read.character_type, 1);
                              EXPECT_EQ(read.vehicle_file_store, 1);
                          }},
        mission_form_case{"ACargoZoneKeepsItsTypesUnderItsOwnKey",
                          nullptr,
                          [](c_mission_location_descriptor& location) {
                              // The tags of every kind live in the field `name`, but a cargo zone
                              // stores them under another key, so the kind must be known before
                              // the key is chosen. In the next case kind 5 is given both keys: it
                              // takes "camp" from "name" and ignores "oil".
                              mission_add_component(location, addon_component_cargo_zone).name =
                                  vx_string("fish,oil");
                          },
                          {"cargo_zone_import_cargo_type=\"fish,oil\""},
                          {" name="},
                          [](const c_mission_location_descriptor& location)
                          { EXPECT_EQ(only_component(location).name.view(), "fish,oil"); }},
        mission_form_case{"AnotherKindKeepsItsTagsUnderName",
                          "<l><components><c component_type=\"5\" name=\"camp\" "
                          "cargo_zone_import_cargo_type=\"oil\"/></components></l>",
                          nullptr,
                          {" name=\"camp\""},
                          {"cargo_zone_import_cargo_type"},
                          [](const c_mission_location_descriptor& location)
                          { EXPECT_EQ(only_component(location).name.view(), "camp"); }},
        mission_form_case{
            "TheRetiredKindIsDroppedOnReading",
            "<l><components><c component_type=\"0\" id=\"1\"/><c component_type=\"9\" id=\"2\"/>"
            "<c component_type=\"3\" id=\"3\"/></components></l>",
            nullptr,
            {"id=\"1\"", "id=\"3\""},
            {"id=\"2\"", "component_type=\"9\""},
            [](const c_mission_location_descriptor& location)
            {
                // Of the kinds 0, 9 and 3 the middle one goes, and the others keep their order.
                // The vehicle with id 3 moves from place 2 to place 1.
                EXPECT_EQ(mission_kinds(location), (std::vector<std::int32_t>{0, 3}));
                EXPECT_EQ(location.components.at(1)->id, 3u);
            }},
        mission_form_case{"TheRetiredKindIsDroppedAfterWritingToo",
                          nullptr,
                          [](c_mission_location_descriptor& location)
                          {
                              // This is kind 9. Writing does not filter it, so the text still
                              // holds it, and only the reader drops it. In the binary form the
                              // reader must still take in all of its fields, or the fire that
                              // follows would start at the wrong byte.
                              mission_add_component(location, addon_component_ice).id = 4;
                              mission_add_component(location, addon_component_fire).id = 5;
                          },
                          {"component_type=\"9\"", "id=\"5\""},
                          {},
                          [](const c_mission_location_descriptor& location)
                          { EXPECT_EQ(mission_kinds(location), (std::vector<std::int32_t>{5})); }},
        mission_form_case{
            "AZeroLocalOffsetIsLeftOut",
            nullptr,
            [](c_mission_location_descriptor& location)
            { mission_add_component(location, addon_component_vehicle); },
            {},
            {"spawn_local_offset"},
            [](const c_mission_location_descriptor& location) {
                // A missing element reads as zero on all axes, so leaving out a zero offset loses
                // nothing.
                EXPECT_EQ(only_component(location).spawn_local_offset, (vx_vec3{0.0f, 0.0f, 0.0f}));
            }},
        mission_form_case{
            "ALocalOffsetIsWrittenWithAllThreeAxes",
            nullptr,
            [](c_mission_location_descriptor& location) {
                // One axis away from zero is enough for the element to be written, and then the
                // two zero axes are written with it.
                mission_add_component(location, addon_component_vehicle).spawn_local_offset = {0.0f, 0.0f,
                                                                                               0.5f};
            },
            {"<spawn_local_offset x=\"0\" y=\"0\" z=\"0.5\"/>"},
            {},
            [](const c_mission_location_descriptor& location) {
                EXPECT_EQ(only_component(location).spawn_local_offset, (vx_vec3{0.0f, 0.0f, 0.5f}));
            }},
        mission_form_case{"LitFlagsAreLeftOutWhileTrue",
                          nullptr,
                          [](c_mission_location_descriptor& location)
                          { mission_add_component(location, addon_component_fire); },
                          {},
                          {"is_fire_lit", "is_flare_lit"},
                          [](const c_mission_location_descriptor& location)
                          {
                              // The file default of both flags is true, so a missing key has to
                              // read as lit.
                              EXPECT_TRUE(only_component(location).is_fire_lit);
                              EXPECT_TRUE(only_component(location).is_flare_lit);
                          }},
        mission_form_case{"LitFlagsAreWrittenWhenFalse",
                          nullptr,
                          [](c_mission_location_descriptor& location)
                          {
                              addon_component_record& flare =
                                  mission_add_component(location, addon_component_flare);
                              // False is the value that must be written, since a missing key reads
                              // as true. Both flags are stored whatever the kind: this flare also
                              // keeps is_fire_lit.
                              flare.is_fire_lit = false;
                              flare.is_flare_lit = false;
                          },
                          {"is_fire_lit=\"false\"", "is_flare_lit=\"false\""},
                          {},
                          [](const c_mission_location_descriptor& location)
                          {
                              EXPECT_FALSE(only_component(location).is_fire_lit);
                              EXPECT_FALSE(only_component(location).is_flare_lit);
                          }},
        mission_form_case{"ALocationWithoutComponentsStillHoldsTheList",
                          "<l id=\"4\" tile=\"island_b\"/>",
                          nullptr,
                          {"<components/>", "tile=\"island_b\""},
                          {},
                          [](const c_mission_location_descriptor& location)
                          {
                              // The list element is written even when it is empty, and reading it
                              // back gives no components rather than a default one.
                              EXPECT_TRUE(location.components.empty());
                              EXPECT_EQ(location.id, 4u);
                          }}),
    [](const ::testing::TestParamInfo<mission_form_case>& info) { return std::string(info.param.name); });

// The limit applies to the strings of the location and to those of its components alike. The
// binary trip then shows that a string of exactly 4096 bytes passes whole, so only the bytes
// beyond it are cut.
TEST(MissionStrings, ReadTextIsCutTo4096BytesAndKeepsThatLengthInBothModes)
{
    const std::string long_text(5000, 'k');
    c_mission_location_descriptor location;
    ASSERT_TRUE(mission_read_xml(location, "<l name=\"" + long_text + "\"><components><c display_name=\"" +
                                               long_text + "\"/></components></l>"));
    ASSERT_EQ(location.components.size(), 1u);
    EXPECT_EQ(location.name.length(), 4096u);
    EXPECT_EQ(location.components.at(0)->display_name.length(), 4096u);

    c_mission_location_descriptor from_binary;
    ASSERT_TRUE(mission_read_binary(from_binary, mission_binary_of(location)));
    // The content is compared and not just the length, so a string that was shifted or padded to
    // the right size would fail.
    EXPECT_EQ(from_binary.name.view(), location.name.view());
    ASSERT_EQ(from_binary.components.size(), 1u);
    EXPECT_EQ(from_binary.components.at(0)->display_name.view(),
              location.components.at(0)->display_name.view());
}

// The binary component count of a location stands after "id", two empty strings, "is_env_mod" and
// "env_mod_spawn_num".
constexpr std::size_t mission_component_count_at = 4 + 2 + 2 + 1 + 4;

TEST(MissionListCounts, ComponentCountsOutsideTheU16RangeReadNothing)
{
    c_mission_location_descriptor location;
    // The location's own strings must stay empty here. Any text in them would lengthen the bytes
    // before the count and move it away from the fixed offset 4 + 2 + 2 + 1 + 4 = 13.
    mission_add_component(location, addon_component_fire).id = 3;
    std::vector<std::uint8_t> bytes = mission_binary_of(location);
    // Checks the offset before anything is overwritten: one component was written, so the low byte
    // of the count must be 1. If a field is added before the list, the offset has to follow.
    ASSERT_EQ(bytes[mission_component_count_at], 1u);
    for (const std::uint16_t count : {std::uint16_t{0}, std::uint16_t{40000}})
    {
        // The count is stored low byte first. 40000 is 0x9C40, so 0x40 goes here and 0x9C into the
        // next byte. It still fits in two bytes, so it is refused by a limit on the count and not
        // through overflow.
        bytes[mission_component_count_at] = static_cast<std::uint8_t>(count & 0xFFu);
        bytes[mission_component_count_at + 1] = static_cast<std::uint8_t>(count >> 8);
        c_mission_location_descriptor target;
        // The target already holds a component, so an empty list afterwards shows that reading
        // cleared it. Starting from an empty target, a read that did nothing would pass as well.
        mission_add_component(target, addon_component_zone);
        vx_archive archive(e_archive_mode::binary, false);
        ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
        // Calls serialise directly because mission_read_binary would also judge overrun(), while
        // this test asks only what becomes of the list.
        target.serialise(archive, nullptr);
        EXPECT_TRUE(target.components.empty()) << count;
    }
}

TEST(MissionListCounts, GraphLinksBeyondTheListLimitAreCutWhenWritten)
{
    c_mission_location_descriptor location;
    addon_component_record& node = mission_add_component(location, addon_component_path_node);
    // Link number i holds i + 1, so each value tells its place. The 40000 links must stay above
    // binary_list_max; if that limit is ever raised past them, nothing would be cut and the size
    // check would fail.
    for (std::uint32_t i = 0; i < 40000; ++i)
        node.graph_links.push_back(i + 1);
    c_mission_location_descriptor back;
    // The written count and the number of links that follow it must both be cut. If they
    // disagreed, the fields after the list would be read from the wrong bytes.
    ASSERT_TRUE(mission_read_binary(back, mission_binary_of(location)));
    ASSERT_EQ(back.components.size(), 1u);
    const vx_ring_array<std::uint32_t>& links = back.components.at(0)->graph_links;
    ASSERT_EQ(links.size(), binary_list_max);
    EXPECT_EQ(links.at(0), 1u);
    // The last link kept has the value binary_list_max, which shows that the head of the list
    // survives and the tail is dropped.
    EXPECT_EQ(links.at(binary_list_max - 1), binary_list_max);
}

// Script names are a table apart from the editor labels: kind 7 is "button" here. Kinds 10 and 11
// share "zone" with kind 0, so a name cannot be turned back into a kind. Kind 9 and values outside
// the table give an empty name.
TEST(MissionComponentScriptName, NamesEachKindAndNothingOutsideThem)
{
    const struct
    {
        std::int32_t kind;
        const char* name;
    } cases[] = {{0, "zone"},  {1, "object"}, {2, "character"}, {3, "vehicle"}, {4, "flare"},
                 {5, "fire"},  {6, "loot"},   {7, "button"},    {8, "animal"},  {9, ""},
                 {10, "zone"}, {11, "zone"},  {12, "creature"}, {13, ""},       {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(addon_component_type_script_name(c.kind).view(), c.name) << c.kind;
}

// ---- a "playlist.xml" with every key away from its default

constexpr const char* every_key_playlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist folder_path="data/missions/every_key" file_store="4" name="Every key">
	<locations location_id_counter="2" component_id_counter="9">
		<locations>
			<l id="2" tile="data/tiles/island_b.xml" name="harbour" is_env_mod="true" env_mod_spawn_num="3">
				<components>
					<c component_type="3" id="7" vehicle_parent_id="3" name="boat,patrol" display_name="Patrol skiff" is_sea_floor_object="true" show_zone_on_map="true" zone_type="2" zone_radius="12" dynamic_object_type="5" loot_type="1" character_outfit_category="3" character_type="2" character_special_outfit="14" vehicle_file_name="data/missions/every_key/vehicle_7.xml" vehicle_file_store="4" vehicle_is_static="true" vehicle_is_no_sleep="true" vehicle_is_editable="true" vehicle_is_invulnerable="true" vehicle_is_show_on_map="true" vehicle_is_transponder_active="true" is_fire_lit="false" is_explosion="true" explosion_magnitude="2.5" flare_hue="0.75" is_flare_lit="false" vehicle_button_name="horn" ice_type="2" ice_scale="0.5" animal_type="4" creature_type="6">
						<spawn_transform 00="0.8" 02="-0.6" 20="0.6" 22="0.8" 30="12.5" 31="-3" 32="40.25"/>
						<spawn_bounds>
							<min x="-1.5" y="-2" z="-3"/>
							<max x="1.5" y="2" z="3.25"/>
						</spawn_bounds>
						<vehicle_parent_transform 31="1.5" 32="-2"/>
						<spawn_local_offset x="0.25" y="-1" z="2"/>
						<graph_links>
							<l value="8"/>
							<l value="9"/>
						</graph_links>
					</c>
					<c component_type="10" id="9" cargo_zone_import_cargo_type="fish,oil" dynamic_object_type="2" character_outfit_category="11" character_type="1" vehicle_file_store="1">
						<graph_links/>
					</c>
				</components>
			</l>
		</locations>
	</locations>
</playlist>

)";

// Writes the playlist under the archive's root and returns the whole document, header and closing
// line breaks included, so that it can be compared directly with the text above.
std::string mission_playlist_xml(c_playlist& playlist)
{
    vx_archive archive(e_archive_mode::xml, true);
    serialise_child_playlist(archive, archive.root(), playlist);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(archive.copy_output(bytes));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// This checks the sample text and not the reader. The two tests after it cover a key only if the
// text holds it, so a new key of a location or a component belongs both in this list and in the
// text.
TEST(MissionEveryKey, TheFileHoldsEveryKeyOfALocationAndAComponent)
{
    const std::string text = every_key_playlist;
    for (const char* key : {"location_id_counter",
                            "component_id_counter",
                            "id",
                            "tile",
                            "name",
                            "is_env_mod",
                            "env_mod_spawn_num",
                            "component_type",
                            "spawn_transform",
                            "spawn_bounds",
                            "vehicle_parent_id",
                            "vehicle_parent_transform",
                            "cargo_zone_import_cargo_type",
                            "display_name",
                            "is_sea_floor_object",
                            "show_zone_on_map",
                            "zone_type",
                            "zone_radius",
                            "dynamic_object_type",
                            "loot_type",
                            "character_outfit_category",
                            "character_type",
                            "character_special_outfit",
                            "spawn_local_offset",
                            "vehicle_file_name",
                            "vehicle_file_store",
                            "vehicle_is_static",
                            "vehicle_is_no_sleep",
                            "vehicle_is_editable",
                            "vehicle_is_invulnerable",
                            "vehicle_is_show_on_map",
                            "vehicle_is_transponder_active",
                            "is_fire_lit",
                            "is_explosion",
                            "explosion_magnitude",
                            "flare_hue",
                            "is_flare_lit",
                            "vehicle_button_name",
                            "ice_type",
                            "ice_scale",
                            "animal_type",
                            "creature_type",
                            "graph_links"})
    {
        // The blank before the key and the equals sign after it make the match exact: "id" is not
        // satisfied by "vehicle_parent_id", nor "name" by "display_name". Keys such as
        // "spawn_bounds" are child elements, so the element form is tried as well.
        const std::string attribute = std::string(" ") + key + "=\"";
        const std::string element = std::string("<") + key;
        EXPECT_TRUE(text.find(attribute) != std::string::npos || text.find(element) != std::string::npos)
            << key;
    }
}

TEST(MissionEveryKey, EachKeyReadsIntoItsOwnField)
{
    c_playlist playlist;
    // Takes the document's text itself, not a path.
    ASSERT_TRUE(playlist.load_file(every_key_playlist));
    EXPECT_EQ(playlist.location_id_counter, 2u);
    EXPECT_EQ(playlist.component_id_counter, 9u);
    // Fatal, because the reference taken next would otherwise reach into an empty list.
    ASSERT_EQ(playlist.locations.size(), 1u);
    const c_mission_location_descriptor& location = *playlist.locations.at(0);
    EXPECT_EQ(location.id, 2u);
    EXPECT_EQ(location.tile.view(), "data/tiles/island_b.xml");
    EXPECT_EQ(location.name.view(), "harbour");
    EXPECT_TRUE(location.is_env_mod);
    EXPECT_EQ(location.env_mod_spawn_num, 3u);
    ASSERT_EQ(location.components.size(), 2u);
    const addon_component_record& c = *location.components.at(0);
    EXPECT_EQ(c.component_type, addon_component_vehicle);
    EXPECT_EQ(c.spawn_transform.translation(), (vx_vec3{12.5f, -3.0f, 40.25f}));
    // The first digit of a matrix key is the column and the second the row, stored column by
    // column: "02" is index 2, and "30" to "32" are the translation. The sample has -0.6 under
    // "02" and 0.6 under "20", so swapping column and row would show as a wrong sign.
    EXPECT_EQ(c.spawn_transform[0], 0.8f);
    EXPECT_EQ(c.spawn_transform[2], -0.6f);
    EXPECT_EQ(c.spawn_bounds.min, (vx_vec3d{-1.5, -2.0, -3.0}));
    EXPECT_EQ(c.spawn_bounds.max, (vx_vec3d{1.5, 2.0, 3.25}));
    EXPECT_EQ(c.id, 7u);
    EXPECT_EQ(c.vehicle_parent_id, 3u);
    // The file gives only "31" and "32" here. The missing "30" reads as 0, so a matrix element may
    // be left out one by one.
    EXPECT_EQ(c.vehicle_parent_transform.translation(), (vx_vec3{0.0f, 1.5f, -2.0f}));
    EXPECT_EQ(c.name.view(), "boat,patrol");
    EXPECT_EQ(c.display_name.view(), "Patrol skiff");
    EXPECT_TRUE(c.is_sea_floor_object);
    EXPECT_TRUE(c.show_zone_on_map);
    ASSERT_EQ(c.graph_links.size(), 2u);
    EXPECT_EQ(c.graph_links.at(1), 9u);
    EXPECT_EQ(c.zone_type, mission_zone_radius);
    EXPECT_EQ(c.zone_radius, 12.0f);
    const std::int32_t numbers[] = {c.dynamic_object_type,
                                    c.loot_type,
                                    c.character_outfit_category,
                                    c.character_type,
                                    c.character_special_outfit,
                                    c.vehicle_file_store,
                                    c.animal_type,
                                    c.creature_type};
    // In the same order as the array above. A failure prints the index, which is then looked up in
    // both.
    const std::int32_t expected_numbers[] = {5, 1, 3, 2, 14, 4, 4, 6};
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(numbers[i], expected_numbers[i]) << i;
    EXPECT_EQ(c.spawn_local_offset, (vx_vec3{0.25f, -1.0f, 2.0f}));
    EXPECT_EQ(c.vehicle_file_name.view(), "data/missions/every_key/vehicle_7.xml");
    // The two lit flags are inverted because the sample sets them to false, away from their
    // default of true. The other flags listed here are true in the sample.
    for (const bool flag : {c.vehicle_is_static, c.vehicle_is_no_sleep, c.vehicle_is_editable,
                            c.vehicle_is_invulnerable, c.vehicle_is_show_on_map,
                            c.vehicle_is_transponder_active, c.is_explosion, !c.is_fire_lit, !c.is_flare_lit})
        EXPECT_TRUE(flag);
    EXPECT_EQ(c.explosion_magnitude, 2.5f);
    EXPECT_EQ(c.flare_hue, 0.75f);
    EXPECT_EQ(c.vehicle_button_name.view(), "horn");
    EXPECT_EQ(c.ice_type, 2u);
    EXPECT_EQ(c.ice_scale, 0.5f);
    const addon_component_record& cargo = *location.components.at(1);
    EXPECT_EQ(cargo.component_type, addon_component_cargo_zone);
    // Kind 10 has no "name" key in the sample, so this text can come only from
    // "cargo_zone_import_cargo_type".
    EXPECT_EQ(cargo.name.view(), "fish,oil");
}

TEST(MissionEveryKey, TheFileRoundTripsThroughXmlAndBinaryToTheSameText)
{
    c_playlist playlist;
    ASSERT_TRUE(playlist.load_file(every_key_playlist));
    // Compared character by character, so the sample must be exactly what the writer produces:
    // order of the keys, tabs, number format (-3 and not -3.0), no key at its default, and the
    // empty line at the end. Any edit to the sample has to keep to that form.
    EXPECT_EQ(mission_playlist_xml(playlist), every_key_playlist);

    vx_archive writer(e_archive_mode::binary, true);
    playlist.serialise(writer, nullptr);
    vx_array<std::uint8_t> bytes;
    ASSERT_TRUE(writer.copy_output(bytes));
    // A fresh playlist is filled from the bytes and then written as XML. Comparing that text
    // checks every key in the sample after the binary trip without listing the fields again.
    c_playlist back;
    vx_archive reader(e_archive_mode::binary, false);
    ASSERT_TRUE(reader.load_input(bytes));
    back.serialise(reader, nullptr);
    // Checked before the text, since a read past the end would point to reading and writing
    // disagreeing on the layout and not to a single wrong value.
    EXPECT_FALSE(reader.overrun());
    EXPECT_EQ(mission_playlist_xml(back), every_key_playlist);
}

} // namespace
