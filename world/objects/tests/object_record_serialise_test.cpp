/*
 * Checks that an object record survives its stored forms: XML text, the binary block of
 * write_binary_snapshot, and an archive in the snapshot format. Helpers turn a record into text or
 * bytes and back; the tests then compare keys and values in the text, single fields, or whole byte
 * strings. Fixed XML and shortened blocks show what a reader leaves in fields it does not find.
 * The ore test sets the two binary forms side by side, since they carry different rows for the
 * same record.
 */
#include "world/objects/c_object_record.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Shared by the XML and snapshot-format helpers, so that writing and reading visit the rows under
// the same flags.
const vx_serialise_context full_context(nullptr, nullptr, serialise_flags_full);

// The record as the "object" element of a document, printed.
std::string record_xml(c_object_record& record)
{
    vx_archive archive(e_archive_mode::xml, true);
    archive.serialise_child(full_context, archive.root(), "object", record, false);
    vx_array<std::uint8_t> out;
    // EXPECT and not ASSERT, because a fatal check returns without a value and so cannot stand in
    // a function that returns one.
    EXPECT_TRUE(archive.copy_output(out));
    return {out.begin(), out.end()};
}

// Returns void so that it can use ASSERT. A failure there leaves only this helper; the caller
// carries on with a record that was not read.
void read_record_xml(const std::string& text, c_object_record& record)
{
    vx_archive archive(e_archive_mode::xml, false);
    ASSERT_TRUE(archive.load_input(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    vx_xml_node* element = vx_xml_document::first_child(archive.root(), "object");
    ASSERT_NE(element, nullptr);
    record.serialise(full_context, archive, element);
}

// Serves as a fingerprint of a record: two records with the same bytes agree in the rows their
// type writes. A field that has no row for that type is not compared, so it needs a check of its
// own.
std::vector<std::uint8_t> bytes_of(c_object_record& record)
{
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(record.write_binary_snapshot(bytes));
    return {bytes.begin(), bytes.end()};
}

// The names of the attributes, then of the child elements, of the first "object" element.
std::vector<std::string> keys_of(const std::string& text)
{
    // Attributes come first and child elements second, each group in document order, so comparing
    // with an expected list also pins the order of the rows within a group.
    std::vector<std::string> keys;
    vx_xml_document document(false);
    EXPECT_TRUE(document.parse_text(text));
    const vx_xml_node* element = vx_xml_document::first_child(document.root(), "object");
    if (element == nullptr)
        return keys;
    for (const vx_xml_attribute* a = element->first_attribute(); a != nullptr; a = a->next_attribute())
        keys.emplace_back(a->name(), a->name_size());
    for (const vx_xml_node* child = element->first_node(); child != nullptr; child = child->next_sibling())
        keys.emplace_back(child->name(), child->name_size());
    return keys;
}

// The text of attribute `name` of the first "object" element; "(none)" when absent.
std::string attribute_of(const std::string& text, const char* name)
{
    vx_xml_document document(false);
    EXPECT_TRUE(document.parse_text(text));
    const vx_xml_node* element = vx_xml_document::first_child(document.root(), "object");
    const vx_xml_attribute* attribute = vx_xml_document::first_attribute(element, name);
    return attribute != nullptr ? std::string(vx_xml_document::value_of(attribute)) : "(none)";
}

bool has_key(const std::string& text, const char* key)
{
    const std::vector<std::string> keys = keys_of(text);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

vx_mat4d at_position(double x, double y, double z)
{
    // Elements 12 to 14 are the translation, as the checks on position() show; the others keep the
    // values of a new matrix.
    vx_mat4d transform;
    transform[12] = x;
    transform[13] = y;
    transform[14] = z;
    return transform;
}

// A character with every stored row away from its default.
void fill_character(c_object_record& r)
{
    r.char_network_peer_id = 3;
    r.bounds = vx_aabbd({-1.0, -2.0, -0.5}, {1.0, 2.0, 0.5});
    r.is_mission = true;
    r.char_steam_id = 76561190000000777ull;
    r.parent_mission_path = vx_string("missions/harbour");
    r.parent_mission_component_id = 12;
    r.is_discard = true;
    r.pseudo_health = 42.5f;
    r.pseudo_max_health = 120.0f;
    r.pseudo_health_factor = 0.25f;
    r.pseudo_oxygen = 60.0f;
    r.pseudo_dryness = 10.0f;
    r.pseudo_radiation = 3.0f;
    r.pseudo_temp = 30.0f;
    r.pseudo_incapacitated_ticks = 1200;
    r.pseudo_damaged = true;
    r.pseudo_debuffs = 6;
    r.attach_state.carrying_object.scene_object_id = 8;
    r.attach_state.carrying_object.is_attached = true;
    r.char_outfit = 4;
    r.char_color_seed = -9;
    r.char_tail_offset = {0.0f, 0.0f, -1.0f};
    r.visual_data.is_male = true;
    r.visual_data.hair_mesh = 5;
    r.char_orientation = {1.5f, -0.25f};
    // A new character has type 1, so 0 is the value that differs here, even though it is also what
    // the XML form assumes when the key is absent.
    r.char_type = 0;
    r.inventory_data.active_index = 2;
    r.inventory_data.slots[2].item = 15;
    r.inventory_data.slots[2].uses = 3;
    r.char_render_mode = 2;
    r.is_parachute_open = true;
    r.is_parachute_active = true;
    r.parachute_factor = 0.75f;
    r.is_flashlight = true;
    r.network_name = vx_string("Ann");
    r.is_ai = true;
    r.survivor_discovered = true;
    // The fractions used in this function, such as 0.25 and 42.5, are sums of powers of two. They
    // are exact in float and double, so the round-trip checks can ask for equality.
    r.transform = at_position(100.0, -2.0, 3000.25);
    r.on_map = true;
    r.fire_size = 2.0f;
    r.fire_magnitude = 0.5f;
    r.flare_color = {10, 20, 30, 40};
    r.flare_smoke = false;
    r.flare_parachute = true;
    r.flare_infrared = true;
    r.flare_state = 5;
    r.is_fire_lit = false;
    r.is_explosion = true;
    r.fire_vehicle_parent_id = 77;
    r.parent_relative_transform[12] = 4.0f;
    r.explosion_ignition_point = 0.5f;
    r.is_explosion_detonated = true;
    r.explosion_magnitude = 3.0f;
    r.time_alive = 300;
    r.lifespan = 9000;
    // Lies inside the range a reader keeps, above 0 and at most 10, so it comes back unchanged.
    r.movable_scale = 1.5f;
    r.movable_velocity = {2.0f, 0.0f, -1.0f};
}

TEST(ObjectRecordXml, NewCrateWritesOnlyItsTypeIdPlayerIdAndFlareColour)
{
    c_object_record crate(1, vx_mat4d{}, dynamic_object_type_crate);
    const std::string text = record_xml(crate);
    // Rows equal to the default of the stored form are left out, and that default is not the value
    // of a new record. A new record's player id is char_steam_id_none, printed as -1, against a
    // stored default of 0, and its flare colour is red against white, so both show up on an
    // untouched crate.
    EXPECT_EQ(keys_of(text), (std::vector<std::string>{"type", "id", "char_steam_id", "flare_color"}))
        << text;
    EXPECT_EQ(attribute_of(text, "type"), "2");
    EXPECT_EQ(attribute_of(text, "char_steam_id"), "-1");
    // Red and alpha are 255 in the stored default too; only green and blue differ, so just these
    // two channels are written.
    EXPECT_NE(text.find("<flare_color g=\"0\" b=\"0\"/>"), std::string::npos) << text;

    c_object_record back;
    read_record_xml(text, back);
    EXPECT_EQ(bytes_of(back), bytes_of(crate));
    EXPECT_EQ(back.char_steam_id, char_steam_id_none);
    EXPECT_EQ(back.flare_color, (vx_color{255, 0, 0, 255}));
}

TEST(ObjectRecordXml, DefaultsOfTheStoredFormDifferFromThoseOfANewRecord)
{
    c_object_record character(2, vx_mat4d{}, dynamic_object_type_character);
    const std::string text = record_xml(character);
    // The two sets of defaults must not be mixed up: leaving out 15 and 1 because a new character
    // holds them would bring back 37 and 0.
    EXPECT_EQ(attribute_of(text, "pseudo_temp"), "15");
    EXPECT_EQ(attribute_of(text, "char_type"), "1");

    // A character element without those keys reads the stored form's defaults.
    c_object_record bare;
    read_record_xml("<object type=\"1\" id=\"2\"/>", bare);
    EXPECT_EQ(bare.pseudo_temp, 37.0f);
    EXPECT_EQ(bare.char_type, 0);
    EXPECT_EQ(bare.char_steam_id, 0u);
    EXPECT_EQ(bare.flare_color, (vx_color{255, 255, 255, 255}));
    EXPECT_EQ(bare.char_network_peer_id, 0xFFFFu);

    c_object_record creature(3, vx_mat4d{}, dynamic_object_type_creature);
    const std::string creature_text = record_xml(creature);
    EXPECT_EQ(attribute_of(creature_text, "creature_type"), "28");
    EXPECT_EQ(attribute_of(creature_text, "creature_scale"), "1");
    c_object_record creature_back;
    read_record_xml(creature_text, creature_back);
    EXPECT_EQ(creature_back.creature_type, 28);
    EXPECT_EQ(creature_back.creature_scale, 1.0f);
}

TEST(ObjectRecordXml, RowsBelongToTheirTypes)
{
    c_object_record animal(1, vx_mat4d{}, dynamic_object_type_animal);
    // Set away from its default, because a row at its default would be left out anyway and its
    // absence would prove nothing.
    animal.char_outfit = 3;
    animal.pseudo_health = 50.0f;
    const std::string animal_text = record_xml(animal);
    EXPECT_FALSE(has_key(animal_text, "char_outfit")) << animal_text;
    EXPECT_TRUE(has_key(animal_text, "pseudo_health")) << animal_text;

    c_object_record crate(2, vx_mat4d{}, dynamic_object_type_crate);
    crate.pseudo_health = 50.0f;
    crate.animal_type = 2;
    crate.item_data.item = 7;
    const std::string crate_text = record_xml(crate);
    EXPECT_FALSE(has_key(crate_text, "pseudo_health")) << crate_text;
    EXPECT_FALSE(has_key(crate_text, "animal_type")) << crate_text;
    EXPECT_FALSE(has_key(crate_text, "item_data")) << crate_text;

    c_object_record bomb(3, vx_mat4d{}, dynamic_object_type_bomb);
    bomb.item_data.item = 7;
    bomb.bomb_component_voxel = {1, -2, 3};
    const std::string bomb_text = record_xml(bomb);
    EXPECT_TRUE(has_key(bomb_text, "item_data")) << bomb_text;
    EXPECT_TRUE(has_key(bomb_text, "bomb_component_voxel")) << bomb_text;
}

// How values print and read back: reals without trailing zeros, integers by their row's rule.
struct printing_case
{
    // Becomes part of the test's name, so googletest wants letters, digits and underscores only,
    // and no name twice.
    const char* name;
    e_dynamic_object_type type;
    std::function<void(c_object_record&)> set;
    const char* key;
    const char* text;
    std::function<bool(const c_object_record&)> read_back;
};

class ObjectRecordPrinting : public ::testing::TestWithParam<printing_case>
{
};

TEST_P(ObjectRecordPrinting, WritesTheTextAndReadsTheValueBack)
{
    // The type has to be right from the start, since it decides which rows are written:
    // char_outfit shows up for a character but not for an animal.
    c_object_record record(5, vx_mat4d{}, GetParam().type);
    GetParam().set(record);
    const std::string text = record_xml(record);
    EXPECT_EQ(attribute_of(text, GetParam().key), GetParam().text) << text;
    c_object_record back;
    read_record_xml(text, back);
    EXPECT_TRUE(GetParam().read_back(back)) << text;
}

// Signed and unsigned rows differ in their text. -2 in a plain 32-bit row prints as 4294967296 - 2
// = 4294967294 and must wrap back to -2 when read, while char_outfit keeps its minus sign. The
// player id is an unsigned 64-bit value printed as signed, so the largest value but one gives -2.
// For the bomb id, -1 is the stored default: the key is left out, and a missing key reads as -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRecordPrinting,
    ::testing::Values(
        printing_case{"HalfFloat", dynamic_object_type_crate,
                      [](c_object_record& r) { r.movable_scale = 2.5f; }, "movable_scale", "2.5",
                      [](const c_object_record& r) { return r.movable_scale == 2.5f; }},
        printing_case{"WholeFloat", dynamic_object_type_crate,
                      [](c_object_record& r) { r.fire_size = 100.0f; }, "fire_size", "100",
                      [](const c_object_record& r) { return r.fire_size == 100.0f; }},
        printing_case{"PlainRowPrintsUnsigned", dynamic_object_type_crate,
                      [](c_object_record& r) { r.parent_mission_component_id = -2; },
                      "parent_mission_component_id", "4294967294",
                      [](const c_object_record& r) { return r.parent_mission_component_id == -2; }},
        printing_case{"SignedRowPrintsSigned", dynamic_object_type_character,
                      [](c_object_record& r) { r.char_outfit = -3; }, "char_outfit", "-3",
                      [](const c_object_record& r) { return r.char_outfit == -3; }},
        printing_case{"PeerIdIsSixteenBits", dynamic_object_type_crate,
                      [](c_object_record& r) { r.char_network_peer_id = 7; }, "char_network_peer_id", "7",
                      [](const c_object_record& r) { return r.char_network_peer_id == 7; }},
        printing_case{"PlayerIdPrintsSigned", dynamic_object_type_crate,
                      [](c_object_record& r) { r.char_steam_id = 0xFFFFFFFFFFFFFFFEull; }, "char_steam_id",
                      "-2",
                      [](const c_object_record& r) { return r.char_steam_id == 0xFFFFFFFFFFFFFFFEull; }},
        printing_case{"UnstuckBombIdsAreLeftOut", dynamic_object_type_bomb,
                      [](c_object_record& r) { r.bomb_unique_id = -1; }, "bomb_unique_id", "(none)",
                      [](const c_object_record& r) { return r.bomb_unique_id == -1; }},
        printing_case{"StuckBombId", dynamic_object_type_bomb,
                      [](c_object_record& r) { r.bomb_unique_id = 40; }, "bomb_unique_id", "40",
                      [](const c_object_record& r) { return r.bomb_unique_id == 40; }}),
    [](const ::testing::TestParamInfo<printing_case>& info) { return std::string(info.param.name); });

TEST(ObjectRecordXml, BoundsAreFoundBesideTheOtherKeysWhenTheirElementIsMissing)
{
    c_object_record record;
    // min and max stand directly in the object element and still land in bounds. Components that
    // are left out read as 0, so min becomes (-1, 0, 0).
    read_record_xml("<object type=\"2\" id=\"4\"><min x=\"-1\"/><max y=\"2.5\"/></object>", record);
    EXPECT_EQ(record.bounds.min, (vx_vec3d{-1.0, 0.0, 0.0}));
    EXPECT_EQ(record.bounds.max, (vx_vec3d{0.0, 2.5, 0.0}));

    // An element without attributes is a type-0 record with id 0.
    c_object_record empty(9, at_position(1.0, 2.0, 3.0), dynamic_object_type_crate);
    // The record starts with an id, a type and a position, so the read has to reset them; leaving
    // fields with absent keys alone would keep 9 and (1, 2, 3).
    read_record_xml("<object/>", empty);
    EXPECT_EQ(empty.type, dynamic_object_type_none);
    EXPECT_EQ(empty.id, 0u);
    EXPECT_EQ(empty.position(), (vx_vec3d{0.0, 0.0, 0.0}));
}

TEST(ObjectRecordRoundTrip, FullCharacterSurvivesBinaryAndXml)
{
    c_object_record character(11, vx_mat4d{}, dynamic_object_type_character);
    fill_character(character);
    const std::vector<std::uint8_t> bytes = bytes_of(character);

    c_object_record back;
    ASSERT_TRUE(back.read_binary_snapshot(bytes));
    EXPECT_EQ(back.type, dynamic_object_type_character);
    EXPECT_EQ(back.id, 11u);
    EXPECT_EQ(back.char_steam_id, 76561190000000777ull);
    EXPECT_STREQ(back.network_name.c_str(), "Ann");
    EXPECT_STREQ(back.parent_mission_path.c_str(), "missions/harbour");
    EXPECT_EQ(back.inventory_data, character.inventory_data);
    EXPECT_EQ(back.visual_data, character.visual_data);
    EXPECT_EQ(back.attach_state, character.attach_state);
    EXPECT_EQ(back.pseudo_health, 42.5f);
    EXPECT_EQ(back.pseudo_temp, 30.0f);
    EXPECT_EQ(back.char_color_seed, -9);
    EXPECT_EQ(back.char_orientation, (vx_vec2{1.5f, -0.25f}));
    EXPECT_EQ(back.position(), (vx_vec3d{100.0, -2.0, 3000.25}));
    EXPECT_EQ(back.parent_relative_transform[12], 4.0f);
    EXPECT_EQ(back.bounds.max, (vx_vec3d{1.0, 2.0, 0.5}));
    EXPECT_EQ(back.flare_color, (vx_color{10, 20, 30, 40}));
    EXPECT_EQ(back.movable_velocity, (vx_vec3{2.0f, 0.0f, -1.0f}));
    // The field checks above tell which value went wrong; this one also covers the rows that have
    // no check of their own.
    EXPECT_EQ(bytes_of(back), bytes);

    c_object_record from_xml;
    read_record_xml(record_xml(character), from_xml);
    // The record goes through text and is then compared in binary, so a value that loses precision
    // in printing shows up here.
    EXPECT_EQ(bytes_of(from_xml), bytes);
}

TEST(ObjectRecordRoundTrip, KindRowsSurviveBinary)
{
    c_object_record bomb(3, vx_mat4d{}, dynamic_object_type_bomb);
    bomb.item_data.item = 7;
    bomb.bomb_vehicle_id = 12;
    bomb.bomb_body_offset = {0.5f, 0.0f, 0.25f};
    bomb.bomb_component = true;
    bomb.bomb_component_voxel = {1, -2, 3};
    c_object_record animal(4, vx_mat4d{}, dynamic_object_type_animal);
    animal.animal_type = 4;
    animal.animal_scale = 2.0f;
    animal.is_animal_perch = true;
    for (c_object_record* record : {&bomb, &animal})
    {
        const std::vector<std::uint8_t> bytes = bytes_of(*record);
        c_object_record back;
        ASSERT_TRUE(back.read_binary_snapshot(bytes));
        EXPECT_EQ(bytes_of(back), bytes);
        c_object_record from_xml;
        read_record_xml(record_xml(*record), from_xml);
        EXPECT_EQ(bytes_of(from_xml), bytes);
    }
}

// A binary block cut short: the fields it does not reach keep their values, except the 32-bit
// rows that a short read sets to 0. Rows 1 to 9 of a record with an empty mission path take 50
// bytes and rows 10 to 20 another 136, so a character's own rows start at byte 186.
struct truncation_case
{
    const char* name;
    // Bytes kept, counted back from the end when negative.
    std::int32_t length;
    e_dynamic_object_type type;
    std::uint32_t id;
    float pseudo_health;
    std::int32_t char_outfit;
    std::int32_t char_type;
    std::int32_t flare_state;
    std::int32_t time_alive;
    float velocity_x;
    // A plain 32-bit row: kept when not reached.
    std::int32_t char_color_seed;
};

class ObjectRecordTruncated : public ::testing::TestWithParam<truncation_case>
{
};

TEST_P(ObjectRecordTruncated, KeepsOrZeroesTheFieldsItDoesNotReach)
{
    const truncation_case& c = GetParam();
    // The values set here differ from 0 and from the target's, so the three outcomes can be told
    // apart: a char_outfit of 4 was read, 0 was zeroed and 55 was kept.
    c_object_record source(5, vx_mat4d{}, dynamic_object_type_character);
    source.pseudo_health = 50.0f;
    source.char_outfit = 4;
    source.char_type = 2;
    source.flare_state = 5;
    source.time_alive = 300;
    source.movable_velocity.x = 2.0f;
    source.char_color_seed = 12;
    std::vector<std::uint8_t> bytes = bytes_of(source);
    // The full block has 814 bytes: -12 keeps 802 and ends just before the three floats of the
    // velocity, and -1 keeps 813.
    bytes.resize(c.length >= 0 ? static_cast<std::size_t>(c.length)
                               : bytes.size() - static_cast<std::size_t>(-c.length));

    c_object_record target(999, vx_mat4d{}, dynamic_object_type_crate);
    target.pseudo_health = 1.0f;
    target.char_outfit = 55;
    target.char_type = 1;
    target.flare_state = 3;
    target.time_alive = 88;
    target.movable_velocity.x = 9.0f;
    target.char_color_seed = 66;
    // Each of these cuts, even the one of a single byte, makes the read report failure, although
    // the fields already read stay in the target.
    EXPECT_FALSE(target.read_binary_snapshot(bytes));

    EXPECT_EQ(target.type, c.type);
    EXPECT_EQ(target.id, c.id);
    EXPECT_EQ(target.pseudo_health, c.pseudo_health);
    EXPECT_EQ(target.char_outfit, c.char_outfit);
    EXPECT_EQ(target.char_type, c.char_type);
    EXPECT_EQ(target.flare_state, c.flare_state);
    EXPECT_EQ(target.time_alive, c.time_alive);
    EXPECT_EQ(target.movable_velocity.x, c.velocity_x);
    EXPECT_EQ(target.char_color_seed, c.char_color_seed);
}

// With four bytes the type is known, so the character's rows are visited: char_outfit and
// char_type go to 0 while char_color_seed keeps 66. With fewer, the type falls to 0, those rows
// are skipped and 55 and 1 stay; flare_state, a row of every record, is still zeroed. In the last
// case the bytes of velocity x are all present, yet it keeps 9: the vector is taken whole or not
// at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRecordTruncated,
    ::testing::Values(
        // No type: read as 0, so only the rows of every record are visited.
        truncation_case{"Empty", 0, dynamic_object_type_none, 999, 1.0f, 55, 1, 0, 88, 9.0f, 66},
        truncation_case{"HalfAType", 2, dynamic_object_type_none, 999, 1.0f, 55, 1, 0, 88, 9.0f, 66},
        truncation_case{"TypeOnly", 4, dynamic_object_type_character, 999, 1.0f, 0, 0, 0, 88, 9.0f, 66},
        truncation_case{"UpToTheCharacterRows", 186, dynamic_object_type_character, 5, 50.0f, 0, 0, 0, 88,
                        9.0f, 66},
        truncation_case{"AllButTheVelocity", -12, dynamic_object_type_character, 5, 50.0f, 4, 2, 5, 300, 9.0f,
                        12},
        truncation_case{"OneByteShort", -1, dynamic_object_type_character, 5, 50.0f, 4, 2, 5, 300, 9.0f, 12}),
    [](const ::testing::TestParamInfo<truncation_case>& info) { return std::string(info.param.name); });

TEST(ObjectRecordBinary, CharacterRowsStartWhereTheLayoutSays)
{
    // Pins the widths the truncation cases count on: a character is rows 1 to 9, the health
    // rows, its own rows (4+4+12+106+8+4+224+4+1+1+4+1+2+1+1) and the rows of every record
    // (128+1+4+4+4+1+1+1+4+1+1+4+64+4+1+4+4+4+4+12).
    c_object_record character(1, vx_mat4d{}, dynamic_object_type_character);
    // The sum is 814. A crate has neither health rows nor rows of its own, which leaves 50 + 251 =
    // 301. Both records have an empty mission path; a longer one would widen the first nine rows
    // and shift what follows.
    EXPECT_EQ(bytes_of(character).size(), 186u + 377u + 251u);
    c_object_record crate(1, vx_mat4d{}, dynamic_object_type_crate);
    EXPECT_EQ(bytes_of(crate).size(), 50u + 251u);
}

} // namespace

namespace
{

// Writes through an archive in the snapshot format instead of write_binary_snapshot; this form
// carries the ore's item, the other does not. The element is null because a binary archive has no
// XML node to work on.
std::vector<std::uint8_t> snapshot_format_bytes(c_object_record& record)
{
    vx_archive archive(e_archive_mode::binary, true, e_binary_format::snapshot);
    record.serialise(full_context, archive, nullptr);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.begin(), out.end()};
}

} // namespace

// An ore lump keeps its ore type (the item's "uses") in saves, while the wire form keeps the
// rows of its type: a crate's length.
TEST(ObjectRecordOre, KeepsItsOreTypeInSavesAndTheTableRowsOnTheWire)
{
    c_object_record ore(5, vx_mat4d{}, dynamic_object_type_ore);
    ore.item_data.item = 28;
    ore.item_data.uses = 5;

    const std::string text = record_xml(ore);
    EXPECT_TRUE(has_key(text, "item_data")) << text;
    c_object_record from_xml;
    read_record_xml(text, from_xml);
    EXPECT_EQ(from_xml.item_data.uses, 5);
    EXPECT_EQ(from_xml.item_data.item, 28);

    const std::vector<std::uint8_t> saved = snapshot_format_bytes(ore);
    c_object_record from_snapshot;
    vx_archive reading(e_archive_mode::binary, false, e_binary_format::snapshot);
    ASSERT_TRUE(reading.load_input({saved.data(), saved.size()}));
    from_snapshot.serialise(full_context, reading, nullptr);
    // The reader must ask for no more bytes than the writer put out; a row visited only when
    // reading could break that.
    EXPECT_FALSE(reading.overrun());
    EXPECT_EQ(from_snapshot.item_data.uses, 5);

    c_object_record crate(5, vx_mat4d{}, dynamic_object_type_crate);
    const std::vector<std::uint8_t> wire = bytes_of(ore);
    EXPECT_EQ(wire.size(), bytes_of(crate).size()) << "no item rows on the wire";
    c_object_record from_wire;
    ASSERT_TRUE(from_wire.read_binary_snapshot(wire));
    EXPECT_EQ(from_wire.type, dynamic_object_type_ore);
    // The item was not in the block, so the receiving record still has the 0 it was created with.
    EXPECT_EQ(from_wire.item_data.uses, 0);
}

TEST(ObjectRecordXml, APropsScaleAndVelocityAreSaneWhenReadAndWritten)
{
    struct scale_case
    {
        const char* text;
        float read;
    };
    // A scale that is not a number, infinite, zero or negative falls back to 1, while a finite one
    // that is too large is cut to the limit, 1e9 to 10.
    const scale_case cases[] = {{"nan", 1.0f}, {"-2", 1.0f},   {"0", 1.0f},
                                {"inf", 1.0f}, {"1e9", 10.0f}, {"3", 3.0f}};
    for (const scale_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        c_object_record back;
        read_record_xml(std::string("<object type=\"2\" id=\"5\" movable_scale=\"") + c.text +
                            "\"><movable_velocity x=\"nan\" y=\"1\" z=\"2\"/></object>",
                        back);
        EXPECT_EQ(back.movable_scale, c.read);
        // One bad component resets the whole vector: y and z are usable here, but they are dropped
        // together with x.
        EXPECT_EQ(back.movable_velocity, vx_vec3());
    }
    c_object_record crate(1, vx_mat4d{}, dynamic_object_type_crate);
    // These values do not pass through a reader, so the writing side has to replace them itself.
    crate.movable_scale = std::numeric_limits<float>::quiet_NaN();
    crate.movable_velocity = {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
    const std::string text = record_xml(crate);
    // The search covers the entire text, keys included, so a crate key containing either run of
    // letters would fail here as well.
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}
