/*
 * Reads texture atlas descriptions from XML files below a temporary "rom/" folder and checks which
 * values end up in the atlas. Most tests start from an atlas that already holds data, which shows
 * whether a load clears it, fills it or leaves it alone. Two entry points are told apart: load
 * resets the atlas before reading, while texture_atlas_load_file changes nothing unless it finds
 * an atlas element. The last test needs no files and sends a record through the XML writer and
 * reader.
 */
#include "engine/platform/gpu/vx_texture_atlas.h"

#include "rom_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class TextureAtlas : public rom_folder
{
protected:
    // An atlas holding values of an earlier load, so that a reset shows.
    static vx_texture_atlas stale_atlas()
    {
        // Each field set here differs from the cleared state that expect_cleared looks for, so a
        // field that a load failed to reset would show.
        vx_texture_atlas atlas;
        atlas.name = "graphics/old.txtr";
        atlas.width = 8;
        atlas.height = 8;
        atlas.regions.emplace_back().name = "old";
        return atlas;
    }

    // A cleared atlas measures 1 by 1, not 0 by 0.
    static void expect_cleared(const vx_texture_atlas& atlas)
    {
        EXPECT_TRUE(atlas.name.is_empty());
        EXPECT_EQ(atlas.width, 1u);
        EXPECT_EQ(atlas.height, 1u);
        EXPECT_TRUE(atlas.regions.empty());
    }

    vx_fair_mutex lock;
};

TEST_F(TextureAtlas, ReadsNameSizeAndRegionsInOrder)
{
    // The second region leaves out two edges, and a second atlas element follows the first. The
    // checks expect the values of the first atlas, so the later one must not overwrite them.
    put_rom("graphics/ui/atlas_box_icon.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<atlas name="graphics/ui/boxes/box_icon.txtr" width="256" height="128">
    <regions>
        <region name="corner" l="0" r="0.25" b="0.5" t="0.75"/>
        <region name="edge" r="1" t="1"/>
    </regions>
</atlas>
<atlas name="second.txtr"/>)");
    vx_texture_atlas atlas = stale_atlas();
    atlas.load(lock, "graphics/ui/atlas_box_icon.xml");
    EXPECT_TRUE(atlas.name.equals_text("graphics/ui/boxes/box_icon.txtr"));
    EXPECT_EQ(atlas.width, 256u);
    EXPECT_EQ(atlas.height, 128u);
    ASSERT_EQ(atlas.regions.size(), 2u);
    const vx_texture_atlas_region& corner = atlas.regions.at(0);
    EXPECT_TRUE(corner.name.equals_text("corner"));
    EXPECT_FLOAT_EQ(corner.r, 0.25f);
    EXPECT_FLOAT_EQ(corner.b, 0.5f);
    EXPECT_FLOAT_EQ(corner.t, 0.75f);
    // Missing edges read as 0.
    EXPECT_EQ(atlas.regions.at(1).l, 0.0f);
    EXPECT_EQ(atlas.regions.at(1).b, 0.0f);
    EXPECT_FLOAT_EQ(atlas.regions.at(1).r, 1.0f);
}

TEST_F(TextureAtlas, AnAtlasWithoutRegionsOrSizeKeepsWhatTheFileHas)
{
    put_rom("a.xml", R"(<atlas name="t.txtr" width="16"/>)");
    vx_texture_atlas atlas = stale_atlas();
    atlas.load(lock, "a.xml");
    EXPECT_TRUE(atlas.name.equals_text("t.txtr"));
    EXPECT_EQ(atlas.width, 16u);
    // A missing height reads as 0 and not as the 1 of a cleared atlas, because the atlas element
    // itself was found and its fields were read.
    EXPECT_EQ(atlas.height, 0u);
    EXPECT_TRUE(atlas.regions.empty());
}

TEST_F(TextureAtlas, FilesThatDoNotReadLeaveTheClearedAtlas)
{
    // This file ends with open elements and so does not parse. The next one parses but has no
    // atlas element; load must end in the same cleared state for both.
    put_rom("broken.xml", "<atlas name=\"x\"><regions>");
    put_rom("other.xml", "<font name=\"x\"/>");
    for (const char* path : {"missing.xml", "broken.xml", "../outside.xml", "other.xml"})
    {
        SCOPED_TRACE(path);
        vx_texture_atlas atlas = stale_atlas();
        atlas.load(lock, path);
        expect_cleared(atlas);
    }
}

TEST_F(TextureAtlas, LoadFileReportsReadingAndLeavesTheAtlasWithoutAnAtlasElement)
{
    put_rom("other.xml", "<font name=\"x\"/>");
    vx_texture_atlas atlas = stale_atlas();
    // True means that the file was read, even though it held no atlas. The old name and region
    // survive, so the clearing seen in the tests above is done by load and not here.
    EXPECT_TRUE(texture_atlas_load_file(lock, "other.xml", atlas));
    EXPECT_TRUE(atlas.name.equals_text("graphics/old.txtr"));
    EXPECT_EQ(atlas.regions.size(), 1u);
    EXPECT_FALSE(texture_atlas_load_file(lock, "missing.xml", atlas));
}

TEST(TextureAtlasRecord, WritesWhatItReadsBack)
{
    vx_texture_atlas written;
    written.name = "graphics/ui/icons.txtr";
    written.width = 64;
    written.height = 32;
    // The region is filled before the next emplace_back, since a container that grows may move its
    // elements and leave this reference dangling.
    vx_texture_atlas_region& region = written.regions.emplace_back();
    region.name = "arrow";
    region.l = 0.125f;
    region.t = 0.5f;
    written.regions.emplace_back();

    // The flag picks the direction, true for writing and false for reading. The same serialise
    // function serves both, so a field it handles is written and read under one name.
    vx_xml_document out(true);
    out.serialise_elem(out.root(), "atlas", [&](vx_xml_node* element) { written.serialise(out, element); });
    vx_xml_document in(false);
    ASSERT_TRUE(in.parse_text(out.print()));
    vx_texture_atlas read;
    in.serialise_elem(in.root(), "atlas", [&](vx_xml_node* element) { read.serialise(in, element); });

    EXPECT_TRUE(read.name.equals_text("graphics/ui/icons.txtr"));
    EXPECT_EQ(read.height, 32u);
    ASSERT_EQ(read.regions.size(), 2u);
    EXPECT_TRUE(read.regions.at(0).name.equals_text("arrow"));
    EXPECT_FLOAT_EQ(read.regions.at(0).l, 0.125f);
    EXPECT_FLOAT_EQ(read.regions.at(0).t, 0.5f);
    // The region left at its defaults must come back as well, with an empty name, rather than
    // being dropped.
    EXPECT_TRUE(read.regions.at(1).name.is_empty());
}

} // namespace
