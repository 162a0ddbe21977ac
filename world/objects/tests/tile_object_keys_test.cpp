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

#include <string>

namespace
{

// The object's element written alone.
std::string written(c_scene_object& object)
{
    vx_xml_document document(true);
    object.sync_tile_xml(document, document.append_element(document.root(), "item"));
    return document.print();
}

} // namespace

TEST(TileObjectConstruction, ValuesThatDifferFromTheFileDefaults)
{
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
    EXPECT_NE(written(ladder).find("<item height=\"1\"/>"), std::string::npos) << written(ladder);
    c_scene_object_tile_marker marker;
    // Only a fuel purchase marker writes its fluid.
    EXPECT_NE(written(marker).find("<item icon=\"1\"/>"), std::string::npos) << written(marker);
    // A mesh starts with the file's default factor 1, so it writes none.
    c_scene_object_static_mesh mesh;
    EXPECT_EQ(written(mesh).find("additive_factor"), std::string::npos) << written(mesh);
    c_scene_object_screen screen;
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
    c_scene_object_tile_zone zone;
    zone.sync_tile_xml(document, vx_xml_document::first_child(document.root(), "zone"));
    EXPECT_EQ(zone.zone_type, 4);
    EXPECT_DOUBLE_EQ(zone.inverse_transform[0], 0.5);
    EXPECT_DOUBLE_EQ(zone.inverse_transform[12], -5.0);
}
