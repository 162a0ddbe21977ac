// The world's add-on zone records: their "zone" element, what a save may not hand them, the
// relinking after a load, the transform on a moving parent and the table scripts receive.

#include "engine/core/math/vx_mat.h"
#include "world/objects/c_object_registry.h"
#include "world/scene/addon_zone_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/scene_elements.h"
#include "world/scene/tests/archive_helpers.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

vx_mat4d translated(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// A record with every key away from its file default.
addon_zone_record full_record()
{
    addon_zone_record zone;
    addon_zone_record_init(zone);
    zone.unique_id = 41;
    // Reaches the XML as component_type 10. The script test that wants a plain zone overwrites it
    // after calling this function.
    zone.component_type = addon_zone_kind_cargo_zone;
    zone.vehicle_parent_id = 7;
    zone.parent_relative_transform.set_translation({1.0f, 2.0f, 3.0f});
    zone.display_name = vx_string("Quay");
    // One call fills both the joined text and the list: "oil,,fish" becomes "oil", "" and "fish".
    // The empty middle piece is there to catch code that drops empty tags.
    zone.set_tags("oil,,fish");
    // 100.5 and 200.25, like the 12.5 radius below, are exact in binary floating point and short
    // in decimal, so a trip through text can be checked for equality and not just nearness.
    zone.spawn_position_world = {100.5, -2.0, 200.25};
    zone.transform = translated(100.5, -2.0, 200.25);
    // A quarter turn about y, exact in every form.
    zone.transform.m[0] = 0.0;
    zone.transform.m[2] = -1.0;
    zone.transform.m[8] = 1.0;
    zone.transform.m[10] = 0.0;
    zone.zone_type = 2;
    zone.zone_box = vx_aabbd({-5.0, -2.5, -1.0}, {5.0, 2.5, 1.0});
    zone.zone_radius = 12.5f;
    zone.dynamic_object_id = 9;
    zone.global_vehicle_id = 11;
    zone.vehicle_button_name = vx_string("horn");
    zone.vehicle_button_position = {1, -2, 3};
    zone.show_zone_on_map = true;
    return zone;
}

// Compares the values that travel through an archive. The live pointers and tags_cut are left out,
// so a test that cares about those checks them itself.
void expect_same_saved_fields(const addon_zone_record& a, const addon_zone_record& b)
{
    EXPECT_EQ(a.unique_id, b.unique_id);
    EXPECT_EQ(a.component_type, b.component_type);
    EXPECT_EQ(a.vehicle_parent_id, b.vehicle_parent_id);
    EXPECT_EQ(a.parent_relative_transform, b.parent_relative_transform);
    EXPECT_EQ(a.display_name.view(), b.display_name.view());
    EXPECT_EQ(a.tags.view(), b.tags.view());
    EXPECT_EQ(a.spawn_position_world, b.spawn_position_world);
    EXPECT_EQ(a.transform, b.transform);
    EXPECT_EQ(a.zone_type, b.zone_type);
    EXPECT_EQ(a.zone_box.min, b.zone_box.min);
    EXPECT_EQ(a.zone_box.max, b.zone_box.max);
    EXPECT_EQ(a.zone_radius, b.zone_radius);
    EXPECT_EQ(a.dynamic_object_id, b.dynamic_object_id);
    EXPECT_EQ(a.global_vehicle_id, b.global_vehicle_id);
    EXPECT_EQ(a.vehicle_button_name.view(), b.vehicle_button_name.view());
    EXPECT_EQ(a.vehicle_button_position, b.vehicle_button_position);
    // Stops this helper before the loop can index past the end of the shorter list. It returns
    // from the helper only; the calling test carries on with its failure recorded.
    ASSERT_EQ(a.tag_list.size(), b.tag_list.size());
    for (std::uint32_t i = 0; i < a.tag_list.size(); ++i)
        EXPECT_EQ(a.tag_list.at(i).view(), b.tag_list.at(i).view());
    EXPECT_EQ(a.show_zone_on_map, b.show_zone_on_map);
}

// The same body serves writing and reading, as the archive decides the direction. It captures the
// zone by reference, so the zone must outlive the returned body.
archive_body zone_body(addon_zone_record& zone)
{
    return [&zone](vx_archive& archive, vx_xml_node* root) { archive.serialise_child(root, "zone", zone); };
}

addon_zone_record read_zone_xml(const std::string& element)
{
    addon_zone_record zone;
    // Initialised before the read, so the record starts with its radius of 10. A test can then
    // tell a key that was read as its default from one that was left alone.
    addon_zone_record_init(zone);
    read_xml(element, zone_body(zone));
    return zone;
}

TEST(AddonZoneRecordSave, EveryKeyComesBackInBothModes)
{
    // Both modes run the same body on a fresh record, so a key handled in just one of them shows
    // up as a difference under that mode's trace.
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        addon_zone_record zone = full_record();
        const std::vector<std::uint8_t> bytes = write_archive(mode, zone_body(zone));
        addon_zone_record back;
        addon_zone_record_init(back);
        read_archive(mode, bytes, zone_body(back));
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        expect_same_saved_fields(zone, back);
        // Three short tags lie within both limits, so reading them back must not raise the flag.
        EXPECT_FALSE(back.tags_cut);
    }
}

TEST(AddonZoneRecordSave, TheXmlFormNamesEachKeyAndAnEmptyTagKeepsItsPlace)
{
    addon_zone_record zone = full_record();
    const std::string text = write_xml(zone_body(zone));
    // Entries with a quoted value are attributes and have to match in full. Those starting with
    // "<" are child elements, matched by the start of their tag alone because their contents
    // follow it.
    for (const char* key :
         {"unique_id=\"41\"", "component_type=\"10\"", "vehicle_parent_id=\"7\"", "display_name=\"Quay\"",
          "tags=\"oil,,fish\"", "<spawn_position_world", "<parent_relative_transform", "<transform",
          "zone_type=\"2\"", "<zone_box", "zone_radius=\"12.5\"", "dynamic_object_id=\"9\"",
          "global_vehicle_id=\"11\"", "vehicle_button_name=\"horn\"", "<vehicle_button_position",
          "<cargo_zone_import_cargo_type_string", "show_zone_on_map=\"true\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    // Three "s" entries, the middle one empty.
    std::size_t entries = 0;
    // "<s" also begins "<spawn_position_world", so a hit counts only when a space or a slash
    // follows. Accepting the slash lets an entry written without attributes count too. The search
    // resumes one character on, which keeps it moving after a rejected hit.
    for (std::size_t at = text.find("<s"); at != std::string::npos; at = text.find("<s", at + 1))
        entries += text.compare(at, 3, "<s ") == 0 || text.compare(at, 3, "<s/") == 0 ? 1 : 0;
    EXPECT_EQ(entries, 3u) << text;
}

TEST(AddonZoneRecordSave, AbsentKeysReadTheirFileDefaultsNotTheNewRecordsRadius)
{
    // With unique_id as the one key present, the other values checked here can come only from the
    // defaults used for absent keys.
    const addon_zone_record zone = read_zone_xml("<zone unique_id=\"3\"/>");
    EXPECT_EQ(zone.unique_id, 3u);
    EXPECT_EQ(zone.zone_radius, 0.0f) << "a new record starts at 10, an absent key reads 0";
    EXPECT_EQ(zone.transform, vx_mat4d());
    EXPECT_EQ(zone.parent_relative_transform, vx_mat4());
    EXPECT_TRUE(zone.tag_list.empty());
    // The contrast to the record above: initialising alone gives a radius of 10, so the 0 there
    // was put in place by the read.
    addon_zone_record fresh;
    addon_zone_record_init(fresh);
    EXPECT_EQ(fresh.zone_radius, 10.0f);
}

// One damaged element and the check its record must pass after reading; the name only labels a
// failure.
struct bad_value_case
{
    const char* name;
    std::string element;
    std::function<void(const addon_zone_record&)> check;
};

TEST(AddonZoneRecordSave, ValuesNoWorldMayHoldReadTheirDefaults)
{
    // The first three cases ask only for finite numbers, while the radius and the box also pin the
    // value that replaces a bad one.
    const std::vector<bad_value_case> cases{
        {"transform", "<zone><transform 03=\"nan\" 30=\"nan\"/></zone>",
         [](const addon_zone_record& z) { EXPECT_TRUE(transform_is_finite(z.transform)); }},
        {"parent transform", "<zone><parent_relative_transform 00=\"inf\"/></zone>",
         [](const addon_zone_record& z) { EXPECT_TRUE(transform_is_finite(z.parent_relative_transform)); }},
        {"position", "<zone><spawn_position_world x=\"nan\" y=\"1\"/></zone>",
         [](const addon_zone_record& z) { EXPECT_TRUE(std::isfinite(z.spawn_position_world.x)); }},
        {"radius", "<zone zone_radius=\"nan\"/>",
         [](const addon_zone_record& z) { EXPECT_EQ(z.zone_radius, 0.0f); }},
        {"box order and non-finite",
         "<zone><zone_box><min x=\"4\" y=\"nan\" z=\"-1\"/><max x=\"-4\" y=\"2\" "
         "z=\"inf\"/></zone_box></zone>",
         [](const addon_zone_record& z)
         {
             // Worked per axis: x arrives as 4 to -4 and is put in order as -4 to 4; y has nan for
             // its minimum, which becomes 0 below the valid 2; z has inf for its maximum, which
             // becomes 0 above the valid -1.
             EXPECT_EQ(z.zone_box.min, (vx_vec3d{-4.0, 0.0, -1.0}));
             EXPECT_EQ(z.zone_box.max, (vx_vec3d{4.0, 2.0, 0.0}));
         }},
    };
    for (const bad_value_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check(read_zone_xml(c.element));
    }
}

// A list count read from damaged bytes may promise more entries than follow. The read has to
// notice the end of the input and report it, not trust the count.
TEST(AddonZoneRecordSave, BinaryCountsBeyondTheBytesStopTheRead)
{
    addon_zone_record zone = full_record();
    std::vector<std::uint8_t> bytes = write_archive(e_archive_mode::binary, zone_body(zone));
    // Cut inside the tag list: the read stops without taking more than the bytes hold.
    bytes.resize(bytes.size() - 6);
    addon_zone_record back;
    addon_zone_record_init(back);
    // Built by hand here, since the test has to ask this archive for overrun() once the read is
    // done.
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    archive.serialise_child(archive.root(), "zone", back);
    EXPECT_TRUE(archive.overrun());
    // How many tags survive depends on where the cut falls, so only the upper bound is fixed: the
    // three that were written.
    EXPECT_LE(back.tag_list.size(), 3u);
}

TEST(AddonZoneRecordTags, SplitKeepsEmptyPiecesAndCutsAtItsLimits)
{
    struct tag_case
    {
        std::string text;
        std::uint32_t count;
        std::uint32_t text_length;
        bool cut;
    };
    // Pieces number one more than the commas, so empty text still gives one empty tag and ","
    // gives two. The last two cases reach one limit each: 5000 characters without a comma stay one
    // piece but lose text, while 299 commas would make 300 pieces and lose pieces with the text
    // kept whole.
    const std::vector<tag_case> cases{
        {"", 1, 0, false},
        {"a,,b", 3, 4, false},
        {",", 2, 1, false},
        {std::string(5000, 'x'), 1, addon_zone_tag_text_limit, true},
        {std::string(299, ','), addon_zone_tag_count_limit, 299, true},
    };
    for (const tag_case& c : cases)
    {
        // Only the first eight characters go into the trace, which keeps the 5000-character case
        // readable in a failure.
        SCOPED_TRACE(c.text.substr(0, 8));
        addon_zone_record zone;
        zone.set_tags(c.text);
        EXPECT_EQ(zone.tag_list.size(), c.count);
        EXPECT_EQ(zone.tags.length(), c.text_length);
        EXPECT_EQ(zone.tags_cut, c.cut);
    }
    addon_zone_record zone;
    zone.set_tags("a,,b");
    EXPECT_EQ(zone.tag_list.at(1).view(), "");
    EXPECT_TRUE(zone.has_tag("b"));
    // Tags are compared as whole pieces. "a," does occur in the joined text "a,,b", so a plain
    // substring search would wrongly find it.
    EXPECT_FALSE(zone.has_tag("a,"));
}

TEST(AddonZoneRecordTags, ASaveWithTooManyOrTooLongTagsIsCutOnReading)
{
    // The attribute and the entry list are oversized separately. The attribute holds no comma and
    // would split into a single tag, so a full list after reading shows that the entries are read
    // from their own elements.
    std::string element =
        "<zone tags=\"" + std::string(5000, 'y') + "\"><cargo_zone_import_cargo_type_string>";
    // Only the first entry is too long, the other 299 hold one character. One element thus
    // exercises both the length limit of a single tag and the limit on their number.
    for (int i = 0; i < 300; ++i)
        element += "<s value=\"" + std::string(i == 0 ? 5000 : 1, 'z') + "\"/>";
    element += "</cargo_zone_import_cargo_type_string></zone>";
    const addon_zone_record zone = read_zone_xml(element);
    EXPECT_TRUE(zone.tags_cut);
    EXPECT_EQ(zone.tags.length(), addon_zone_tag_text_limit);
    EXPECT_EQ(zone.tag_list.size(), addon_zone_tag_count_limit);
    EXPECT_EQ(zone.tag_list.at(0).length(), addon_zone_tag_text_limit);
}

// ---- in the world's save

const vx_serialise_context zone_save_context(nullptr, nullptr, serialise_flags_full);

// Captures the scene by reference, so the scene must outlive the returned body. Saving and loading
// share it, which keeps the two in step.
archive_body scene_body(c_scene& scene)
{
    return [&scene](vx_archive& archive, vx_xml_node* root)
    { serialise_child_scene(archive, zone_save_context, root, "scene", scene); };
}

// The list takes ownership and the caller gets a reference to fill in further fields. That
// reference is good only while the list holds the record.
addon_zone_record& add_zone(c_scene& scene, std::int32_t kind)
{
    auto zone = vx_make_owned<addon_zone_record>();
    addon_zone_record_init(*zone);
    zone->component_type = kind;
    return *scene.addon_zones.push_back(std::move(zone));
}

// Holds one zone for each kind of link a load has to restore, plus one whose target does not
// exist. The tests address the zones by position, so the order in which SetUp adds them matters.
class AddonZonesInTheSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<c_scene>(c_scene::without_workers);
        vehicle_registry_record& raft = scene->vehicle_registry.add_record(translated(50.0, 0.0, 60.0));
        raft_id = raft.id;
        c_object_record& crate =
            scene->objects.create_object_record(translated(1.0, 2.0, 3.0), dynamic_object_type_crate);
        crate_id = crate.id;
        c_object_record& fire =
            scene->objects.create_object_record(translated(4.0, 0.0, 4.0), dynamic_object_type_fire);
        fire_id = fire.id;

        addon_zone_record& zone = add_zone(*scene, addon_zone_kind_zone);
        zone.unique_id = 1;
        // Only ids are set in this scene, never the live pointers. A pointer found after loading
        // must therefore have been looked up from its id.
        zone.vehicle_parent_id = raft_id;
        addon_zone_record& object = add_zone(*scene, addon_zone_kind_object);
        object.dynamic_object_id = crate_id;
        addon_zone_record& vehicle = add_zone(*scene, addon_zone_kind_vehicle);
        vehicle.global_vehicle_id = raft_id;
        // Carries two ids at once: its fire object and the raft that object burns on. The load has
        // to resolve both and also pass the raft's id on to the fire object.
        addon_zone_record& burning = add_zone(*scene, addon_zone_kind_fire);
        burning.dynamic_object_id = fire_id;
        burning.vehicle_parent_id = raft_id;
        addon_zone_record& lost = add_zone(*scene, addon_zone_kind_object);
        // No object made here has this id, so looking it up must find nothing.
        lost.dynamic_object_id = 999;
    }

    std::unique_ptr<c_scene> scene;
    std::uint32_t raft_id = 0;
    std::uint32_t crate_id = 0;
    std::uint32_t fire_id = 0;
};

TEST_F(AddonZonesInTheSave, ReadingRelinksObjectsVehiclesParentsAndFireParents)
{
    for (const e_archive_mode mode : {e_archive_mode::xml, e_archive_mode::binary})
    {
        SCOPED_TRACE(mode == e_archive_mode::xml ? "xml" : "binary");
        const std::vector<std::uint8_t> bytes =
            write_archive(mode, scene_body(*scene), e_binary_format::snapshot);
        auto back = std::make_unique<c_scene>(c_scene::without_workers);
        read_archive(mode, bytes, scene_body(*back), e_binary_format::snapshot);
        // Guards the fixed positions 0 to 4 used below.
        ASSERT_EQ(back->addon_zones.size(), 5u);
        const vehicle_registry_record* raft = back->vehicle_registry.find(raft_id);
        ASSERT_NE(raft, nullptr);
        // The expected pointer comes from the loaded scene's own registry. A link that still
        // pointed into the source scene would fail here even though the ids agree.
        EXPECT_EQ(back->addon_zones.at(0)->parent_vehicle, raft);
        EXPECT_EQ(back->addon_zones.at(1)->live_object, back->objects.find_record(crate_id));
        // Needed beside the line above: if the crate had not been loaded, both sides there would
        // be null and compare equal.
        EXPECT_NE(back->addon_zones.at(1)->live_object, nullptr);
        EXPECT_EQ(back->addon_zones.at(2)->live_vehicle, raft);
        const c_object_record* fire = back->objects.find_record(fire_id);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(back->addon_zones.at(3)->live_object, fire);
        EXPECT_EQ(back->addon_zones.at(3)->parent_vehicle, raft);
        // SetUp never sets this field on the fire object, so the value can only come from the
        // zone's vehicle_parent_id during the load. The cast is there because the field is signed
        // while registry ids are not.
        EXPECT_EQ(fire->fire_vehicle_parent_id, static_cast<std::int32_t>(raft_id));
        EXPECT_EQ(back->addon_zones.at(4)->live_object, nullptr) << "an id that is gone links nothing";
    }
}

TEST_F(AddonZonesInTheSave, ASaveBeyondTheListLimitKeepsTheFirstRecords)
{
    // Clears the fixture's five zones so that each new unique_id equals its position in the list.
    scene->addon_zones.destroy();
    for (std::uint32_t i = 0; i < addon_zone_list_limit + 3; ++i)
        add_zone(*scene, addon_zone_kind_zone).unique_id = i;
    const std::vector<std::uint8_t> bytes = write_archive(e_archive_mode::xml, scene_body(*scene));
    auto back = std::make_unique<c_scene>(c_scene::without_workers);
    read_archive(e_archive_mode::xml, bytes, scene_body(*back));
    ASSERT_EQ(back->addon_zones.size(), addon_zone_list_limit);
    // The last kept id being the limit minus one shows that the three surplus records were dropped
    // from the end and not from the front.
    EXPECT_EQ(back->addon_zones.at(addon_zone_list_limit - 1)->unique_id, addon_zone_list_limit - 1);
}

// ---- the current transform

TEST(AddonZoneRecordTransform, AZoneFollowsItsParentUntilTheParentIsMarkedForRemoval)
{
    vehicle_registry registry;
    vehicle_registry_record& parent = registry.add_record(translated(10.0, 0.0, 0.0));
    addon_zone_record zone;
    addon_zone_record_init(zone);
    // Deliberately far from the parent, so an answer taken from the zone's own transform cannot
    // pass for one worked out from the parent.
    zone.transform = translated(-1.0, -1.0, -1.0);
    zone.vehicle_parent_id = parent.id;
    zone.parent_vehicle = &parent;
    zone.parent_relative_transform.set_translation({0.0f, 3.0f, 0.0f});

    // The parent at (10, 0, 0) plus the offset (0, 3, 0).
    EXPECT_EQ(zone.get_world_transform().translation(), (vx_vec3d{10.0, 3.0, 0.0}));
    parent.transform = translated(20.0, 0.0, 5.0);
    // The offset lies on the y axis, so turning the parent about y does not move it and the zone
    // lands at (20, 3, 5). The angle is a rounded quarter turn, hence the tolerance in the checks
    // below.
    parent.transform.set_rotation_y(3.14159265358979 / 2.0);
    const vx_vec3d moved = zone.get_world_transform().translation();
    EXPECT_NEAR(moved.x, 20.0, 1e-9);
    EXPECT_NEAR(moved.y, 3.0, 1e-9);
    EXPECT_NEAR(moved.z, 5.0, 1e-9);
    // The getter also writes: each followed position is stored in the zone, and that stored copy
    // is what remains once the parent is gone.
    EXPECT_EQ(zone.transform.translation(), moved) << "the transform it was moved to is kept";

    parent.mark_despawn();
    // This call must come before the two checks below, because it is while answering that the zone
    // sees the mark and drops its pointer and id.
    EXPECT_EQ(zone.get_world_transform().translation(), moved);
    EXPECT_EQ(zone.parent_vehicle, nullptr);
    EXPECT_EQ(zone.vehicle_parent_id, 0u);
    // The link is gone for good: the parent moving on leaves the zone where it was.
    parent.pending_removal = 0;
    // The mark is cleared again, so a zone that still held its link would now answer (99, 3, 0).
    parent.transform = translated(99.0, 0.0, 0.0);
    EXPECT_EQ(zone.get_world_transform().translation(), moved);
}

TEST(AddonZoneRecordTransform, ALiveObjectOrVehicleGivesItsOwnTransform)
{
    c_object_record object;
    object.transform = translated(1.0, 2.0, 3.0);
    vehicle_registry_record vehicle;
    vehicle.transform = translated(4.0, 5.0, 6.0);
    addon_zone_record zone;
    zone.transform = translated(7.0, 8.0, 9.0);
    // The three checks build up the order of preference: with no link the zone's own transform
    // counts, a live vehicle replaces it, and a live object wins even while the vehicle is still
    // set.
    EXPECT_EQ(zone.get_world_transform().translation(), (vx_vec3d{7.0, 8.0, 9.0}));
    zone.live_vehicle = &vehicle;
    EXPECT_EQ(zone.get_world_transform().translation(), (vx_vec3d{4.0, 5.0, 6.0}));
    zone.live_object = &object;
    EXPECT_EQ(zone.get_world_transform().translation(), (vx_vec3d{1.0, 2.0, 3.0}));
}

// ---- the script table

struct lua_state_deleter
{
    // Run by unique_ptr, so the state is closed even when a failed ASSERT leaves the test early.
    void operator()(lua_State* state) const { lua_close(state); }
};

// The table's keys in the order they were set, as Lua's "next" cannot tell: read by name.
std::vector<std::string> present_keys(lua_State* state, const std::vector<const char*>& keys)
{
    // Expects the table on top of the stack and leaves it there. The result follows the order of
    // the keys argument, so an expected list has to be written in that same order.
    std::vector<std::string> present;
    for (const char* key : keys)
    {
        lua_getfield(state, -1, key);
        if (!lua_isnil(state, -1))
            present.emplace_back(key);
        // Removes the value, nil included, so that index -1 means the table again for the next
        // key.
        lua_pop(state, 1);
    }
    return present;
}

TEST(AddonZoneRecordScriptTable, ZonesAndCargoZonesAloneCarryTheirShape)
{
    const std::vector<const char*> keys{"name", "transform",         "size",      "radius",
                                        "type", "parent_vehicle_id", "tags_full", "parent_relative_transform",
                                        "tags"};
    const std::vector<std::string> shaped{
        "name", "transform",         "size",      "radius",
        "type", "parent_vehicle_id", "tags_full", "parent_relative_transform",
        "tags"};
    // The full list without size, radius and type.
    const std::vector<std::string> plain{
        "name", "transform", "parent_vehicle_id", "tags_full", "parent_relative_transform", "tags"};
    struct kind_case
    {
        std::int32_t kind;
        const std::vector<std::string>* expected;
    };
    for (const kind_case& c :
         {kind_case{addon_zone_kind_zone, &shaped}, kind_case{addon_zone_kind_cargo_zone, &shaped},
          kind_case{addon_zone_kind_object, &plain}, kind_case{addon_zone_kind_button, &plain}})
    {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<lua_State, lua_state_deleter> state(luaL_newstate());
        addon_zone_record zone;
        addon_zone_record_init(zone);
        zone.component_type = c.kind;
        // push_lua_table fills a table the caller has already put on the stack. Despite its name
        // it must leave nothing extra behind, which the height of 1 checked at the end confirms.
        lua_newtable(state.get());
        zone.push_lua_table(state.get());
        EXPECT_EQ(present_keys(state.get(), keys), *c.expected);
        EXPECT_EQ(lua_gettop(state.get()), 1);
    }
}

TEST(AddonZoneRecordScriptTable, ValuesOfAZoneOnItsParent)
{
    std::unique_ptr<lua_State, lua_state_deleter> state(luaL_newstate());
    addon_zone_record zone = full_record();
    // full_record makes a cargo zone; the plain zone kind carries the shape fields as well.
    zone.component_type = addon_zone_kind_zone;
    lua_newtable(state.get());
    zone.push_lua_table(state.get());
    lua_State* L = state.get();
    lua_getfield(L, -1, "tags_full");
    EXPECT_STREQ(lua_tostring(L, -1), "oil,,fish");
    lua_pop(L, 1);
    lua_getfield(L, -1, "tags");
    ASSERT_TRUE(lua_istable(L, -1));
    // The empty tag is stored as an empty string and not as nil, so the sequence has no hole and
    // its length stays 3.
    EXPECT_EQ(luaL_len(L, -1), 3);
    lua_rawgeti(L, -1, 2);
    EXPECT_STREQ(lua_tostring(L, -1), "");
    // Drops the string and the tags table, leaving the zone's table on top for the next field.
    lua_pop(L, 2);
    lua_getfield(L, -1, "size");
    lua_getfield(L, -1, "x");
    // Size is the full extent of the box and not half of it: x runs from -5 to 5.
    EXPECT_EQ(lua_tonumber(L, -1), 10.0);
    lua_pop(L, 2);
    lua_getfield(L, -1, "type");
    // Checks the number's subtype, since a float 2.0 would pass the value check below and yet
    // print differently in a script.
    EXPECT_TRUE(lua_isinteger(L, -1));
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_pop(L, 1);
    lua_getfield(L, -1, "parent_vehicle_id");
    // The id is reported although full_record sets no parent_vehicle pointer.
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_pop(L, 1);
    lua_getfield(L, -1, "transform");
    // Lua counts from 1, so entry 13 is m[12], the x of the translation. With no live parent
    // linked it is the record's own 100.5.
    lua_rawgeti(L, -1, 13);
    EXPECT_EQ(lua_tonumber(L, -1), 100.5);
    lua_pop(L, 2);
}

} // namespace
