/*
 * Checks how tile objects are written to and read from XML and archives through key tables, where
 * an entry ties a key name to a member and a default. A probe struct with its own table exercises
 * the walk itself: it is filled with marked values, written, read into a fresh probe and compared
 * member by member. The remaining tests use real scene objects and look at the exact text they
 * produce, which depends on how their constructed values differ from the defaults in their tables.
 * Writing and reading go through the same functions, with the direction fixed when the document or
 * archive is created.
 */
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/objects/tile/c_scene_object_fire.h"
#include "world/objects/tile/c_scene_object_ladder.h"
#include "world/objects/tile/c_scene_object_light_omni.h"
#include "world/objects/tile/c_scene_object_logic_light.h"
#include "world/objects/tile/c_scene_object_logic_multi_switch.h"
#include "world/objects/tile/c_scene_object_screen.h"
#include "world/objects/tile/c_scene_object_static_mesh.h"
#include "world/objects/tile/c_scene_object_tile_marker.h"
#include "world/objects/tile/c_scene_object_tile_zone.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace
{

// The object's element written alone.
std::string written(c_scene_object& object)
{
    // True opens the document for writing; the tests that parse text pass false. The same sync
    // call does both, so the object has to be passed as non-const even to be written.
    vx_xml_document document(true);
    object.sync_tile_xml(document, document.append_element(document.root(), "item"));
    return document.print();
}

// One member of every kind a key table binds.
struct key_probe
{
    vx_string text;
    vx_string path;
    bool flag = false;
    std::uint32_t count = 0;
    std::int32_t offset = 0;
    float scale = 0.0f;
    vx_vec3 position{};
    vx_vec4 color{};
    tile_text8 slots;

    // The table is a function-local static because the returned span just points at it. Defaults
    // of all kinds are given as up to four floats: 1 stands for a true flag, 7 for the count, and
    // a vector uses as many as it has components.
    static std::span<const tile_key<key_probe>> keys()
    {
        static const tile_key<key_probe> table[] = {
            {"text", &key_probe::text},
            {"path", &key_probe::path, {}, true},
            {"flag", &key_probe::flag, {1.0f, 0.0f, 0.0f, 0.0f}},
            {"count", &key_probe::count, {7.0f, 0.0f, 0.0f, 0.0f}},
            {"offset", &key_probe::offset, {-2.0f, 0.0f, 0.0f, 0.0f}, false, true},
            {"scale", &key_probe::scale, {0.5f, 0.0f, 0.0f, 0.0f}},
            {"position", &key_probe::position, {1.0f, 2.0f, 3.0f, 0.0f}},
            {"color", &key_probe::color, {0.0f, 0.0f, 0.0f, 1.0f}},
            // A path flag on one text of an array member is not applied.
            {"slot_1", tile_text_at<key_probe>{&key_probe::slots, 1}, {}, true},
            {"slot_6", tile_text_at<key_probe>{&key_probe::slots, 6}},
        };
        return table;
    }

    // Every member set apart from its default and from the others.
    static key_probe filled()
    {
        // The flag is false here because its default is true, and a value equal to its default
        // would be left out of the text. Both the path and slot 1 hold backslashes, so the test
        // can tell which of them is converted.
        key_probe probe;
        probe.text = "name";
        probe.path = "data\\meshes\\a.mesh";
        probe.flag = false;
        probe.count = 9;
        probe.offset = -5;
        probe.scale = 1.25f;
        probe.position = {4.0f, 5.0f, 6.0f};
        probe.color = {0.25f, 0.5f, 0.75f, 0.125f};
        probe.slots[1] = "data\\slot";
        probe.slots[6] = "six";
        return probe;
    }

    void expect_equal(const key_probe& other) const
    {
        EXPECT_EQ(text, other.text);
        EXPECT_EQ(path, other.path);
        EXPECT_EQ(flag, other.flag);
        EXPECT_EQ(count, other.count);
        EXPECT_EQ(offset, other.offset);
        EXPECT_FLOAT_EQ(scale, other.scale);
        EXPECT_EQ(position, other.position);
        EXPECT_EQ(color, other.color);
        // Compares the whole array, so a text that landed in the wrong slot is caught as well.
        EXPECT_EQ(slots, other.slots);
    }
};

} // namespace

TEST(TileKeyWalk, WritesEachKindAtItsKeyAndReadsItBackIntoTheSameMember)
{
    key_probe probe = key_probe::filled();
    vx_xml_document out(true);
    tile_sync_keys<key_probe>(out, out.append_element(out.root(), "item"), probe, key_probe::keys());
    const std::string text = out.print();
    // Plain values become attributes, while the position and the color become child elements,
    // hence the open tags. Slot 1 keeps its backslash although its entry carries the path flag.
    for (const char* expected :
         {"text=\"name\"", "path=\"data/meshes/a.mesh\"", "flag=\"false\"", "count=\"9\"", "offset=\"-5\"",
          "scale=\"1.25\"", "slot_1=\"data\\slot\"", "slot_6=\"six\"", "<position", "<color"})
    {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    }
    // Only the written text has its separators turned.
    EXPECT_EQ(probe.path, "data\\meshes\\a.mesh");

    vx_xml_document in(false);
    ASSERT_TRUE(in.parse_text(text));
    key_probe read;
    tile_sync_keys<key_probe>(in, vx_xml_document::first_child(in.root(), "item"), read, key_probe::keys());
    key_probe expected = key_probe::filled();
    // Reading does not turn the separators back, so the path returns with forward slashes and is
    // the one member that differs from what was filled in.
    expected.path = "data/meshes/a.mesh";
    read.expect_equal(expected);
}

TEST(TileKeyWalk, DefaultsAreLeftOutAndTakenOnRead)
{
    vx_xml_document in(false);
    ASSERT_TRUE(in.parse_text("<item/>"));
    // Starts from filled values and not from a fresh probe, so a missing key that merely left its
    // member alone would fail. The read has to overwrite with the default: the count goes from 9
    // to 7 and the offset from -5 to -2.
    key_probe read = key_probe::filled();
    tile_sync_keys<key_probe>(in, vx_xml_document::first_child(in.root(), "item"), read, key_probe::keys());
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.count, 7u);
    EXPECT_EQ(read.offset, -2);
    EXPECT_FLOAT_EQ(read.scale, 0.5f);
    EXPECT_EQ(read.position, (vx_vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(read.color, (vx_vec4{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(read.text, "");
    EXPECT_EQ(read.slots[1], "");
}

TEST(TileKeyWalk, ArchiveRoundTripsEveryKindInBothModes)
{
    for (const e_archive_mode mode : {e_archive_mode::binary, e_archive_mode::xml})
    {
        // Names the mode in any failure message, as both modes run through the same lines.
        SCOPED_TRACE(mode == e_archive_mode::binary ? "binary" : "xml");
        key_probe probe = key_probe::filled();
        // True makes the archive a writer. Its output is copied to a byte array and loaded by a
        // second archive of the same mode, so nothing but those bytes passes between the two.
        vx_archive out(mode, true);
        tile_archive_keys<key_probe>(out, out.child_node(out.root(), "item"), probe, key_probe::keys());
        vx_array<std::uint8_t> bytes;
        ASSERT_TRUE(out.copy_output(bytes));

        vx_archive in(mode, false);
        ASSERT_TRUE(in.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
        key_probe read;
        tile_archive_keys<key_probe>(in, in.child_node(in.root(), "item"), read, key_probe::keys());
        key_probe expected = key_probe::filled();
        // The path is converted on writing in the binary mode too, not just in the text form.
        expected.path = "data/meshes/a.mesh";
        read.expect_equal(expected);
    }
}

TEST(TileObjectConstruction, ValuesThatDifferFromTheFileDefaults)
{
    // These are the values an object has before any file is read. They need not match the defaults
    // of the key table, and where they differ an untouched object writes the key.
    EXPECT_FLOAT_EQ(c_scene_object_ladder{}.height, 1.0f);
    EXPECT_FLOAT_EQ(c_scene_object_fire{}.size, 1.0f);
    EXPECT_FLOAT_EQ(c_scene_object_fire{}.magnitude, 0.0f);
    const c_scene_object_tile_marker marker;
    EXPECT_EQ(marker.icon, 1u);
    EXPECT_EQ(marker.fluid_type, 1u);
    EXPECT_FLOAT_EQ(marker.marker_scale, 0.75f);
    const c_scene_object_logic_light logic;
    EXPECT_TRUE(logic.is_on);
    EXPECT_EQ(logic.flash_on_duration, 30u);
    EXPECT_EQ(logic.flash_off_duration, 30u);
    EXPECT_EQ(c_scene_object_screen{}.background_color, (vx_vec4{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(c_scene_object_static_mesh{}.additive_factor, 1.0f);
    EXPECT_TRUE(c_scene_object_light_omni{}.is_on);
    const c_scene_object_ladder ladder;
    EXPECT_EQ(ladder.transform, vx_mat4d{});
    EXPECT_EQ(ladder.seasonal_flags, 0u);
    EXPECT_EQ(ladder.index, 0);
}

TEST(TileObjectKeys, ConstructedObjectsWriteWhatDiffersFromTheBinderDefaults)
{
    c_scene_object_ladder ladder;
    // The match includes the closing of the tag, so height is the sole key written. It appears
    // because the constructed 1 is not the default that a file without the key would give.
    EXPECT_NE(written(ladder).find("<item height=\"1\"/>"), std::string::npos) << written(ladder);
    c_scene_object_tile_marker marker;
    // Only a fuel purchase marker writes its fluid.
    EXPECT_NE(written(marker).find("<item icon=\"1\"/>"), std::string::npos) << written(marker);
    // A mesh starts with the file's default factor 1, so it writes none.
    c_scene_object_static_mesh mesh;
    EXPECT_EQ(written(mesh).find("additive_factor"), std::string::npos) << written(mesh);
    c_scene_object_screen screen;
    // The element is present but carries no attributes: the constructed color is enough to have it
    // written, while none of its components is spelled out.
    EXPECT_NE(written(screen).find("<background_color/>"), std::string::npos) << written(screen);
}

TEST(TileObjectKeys, SharedKeysComeFirstThenTheClassTable)
{
    c_scene_object_logic_multi_switch node;
    node.id = "switch";
    node.parent_id = "hangar";
    node.purchase_interactable_id = "desk";
    node.seasonal_flags = 1;
    node.targets[0] = "a";
    node.targets[5] = "f";
    node.trigger_on_delay = 4;
    // One string checks three things together: the keys shared by scene objects precede those of
    // the class, the order inside both groups is fixed, and unset targets 1 to 4 leave no trace.
    // Reordering a table would change the written files and fail here.
    EXPECT_NE(written(node).find(
                  "<item id=\"switch\" parent_id=\"hangar\" purchase_interactable_id=\"desk\" "
                  "seasonal_flags=\"1\" target_id_0=\"a\" target_id_5=\"f\" trigger_on_delay=\"4\"/>"),
              std::string::npos)
        << written(node);
}

TEST(TileObjectKeys, ZoneDerivesItsInverseTransformOnRead)
{
    vx_xml_document document(false);
    ASSERT_TRUE(document.parse_text(
        "<zone zone_type=\"4\"><transform 00=\"2\" 11=\"2\" 22=\"2\" 30=\"10\"/></zone>"));
    // The inverse is not in the text, so the read has to work it out. The transform maps p to 2p +
    // 10 along x, which inverts to 0.5p - 5. Key 30 is row 3, column 0, and so element 3 * 4 + 0 =
    // 12 of the flat matrix.
    c_scene_object_tile_zone zone;
    zone.sync_tile_xml(document, vx_xml_document::first_child(document.root(), "zone"));
    EXPECT_EQ(zone.zone_type, 4);
    EXPECT_DOUBLE_EQ(zone.inverse_transform[0], 0.5);
    EXPECT_DOUBLE_EQ(zone.inverse_transform[12], -5.0);
}
