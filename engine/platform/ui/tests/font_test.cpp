/*
 * Checks how a font is read from XML text and from the project's own files. The first tests feed
 * small descriptions to read_xml_text and look at the sorted glyphs, the kerning lookups, the
 * limits and the handling of bad input. The last two need the source tree: one loads the committed
 * fonts, the other runs the generator and compares its output with them.
 */
#include "engine/core/file_lock.h"
#include "engine/platform/ui/tests/font_fixture.h"
#include "engine/platform/ui/vx_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

TEST(Font, ReadsGlyphsSortedWithTextureRectanglesAndSkipsRepeatedIds)
{
    vx_font font;
    // Out of order, and 'a' twice: the second 'a' is skipped.
    font.read_xml_text("<font><common lineHeight=\"12\" base=\"9\" scaleW=\"64\" scaleH=\"32\"/><chars>"
                       "<char id=\"98\" x=\"8\" y=\"4\" width=\"4\" height=\"6\" xoffset=\"1\" yoffset=\"2\" "
                       "xadvance=\"5\"/>"
                       "<char id=\"97\" x=\"0\" y=\"0\" width=\"4\" height=\"8\" xadvance=\"5\"/>"
                       "<char id=\"97\" x=\"40\" y=\"0\" width=\"9\" height=\"9\" xadvance=\"9\"/>"
                       "</chars></font>");
    EXPECT_EQ(font.line_height, 12);
    EXPECT_EQ(font.base, 9);
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.glyphs.at(0).id, 97u);
    // Width 4 comes from the first 'a'; the repeated one has width 9.
    EXPECT_EQ(font.glyphs.at(0).width, 4);
    const vx_glyph* b = font.find_glyph('b');
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->u_left, 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->u_right, 12.0f / 64.0f);
    // The file measures y from the top and v runs from the bottom. 'b' starts at y 4 and is 6 high
    // in a texture of 32, so its bottom is 1 - 10/32 = 0.6875 and its top 1 - 4/32 = 0.875.
    EXPECT_FLOAT_EQ(b->v_bottom, 1.0f - 10.0f / 32.0f);
    EXPECT_FLOAT_EQ(b->v_top, 1.0f - 4.0f / 32.0f);
    EXPECT_EQ(font.find_glyph('c'), nullptr);
}

TEST(Font, KerningPairsAreFoundByBothCharactersAndARepeatedPairKeepsOneAmount)
{
    vx_font font;
    font.read_xml_text(font_xml({{'A', 6}, {'V', 6}}, "<kerning first=\"86\" second=\"65\" amount=\"-2\"/>"
                                                      "<kerning first=\"65\" second=\"86\" amount=\"-1\"/>"
                                                      "<kerning first=\"65\" second=\"86\" amount=\"-3\"/>"));
    // The order of the two characters matters: V then A gives -2, while A then V has amounts of
    // its own.
    EXPECT_EQ(font.get_kerning('V', 'A'), -2);
    const std::int32_t av = font.get_kerning('A', 'V');
    // Both entries of the repeated pair stay in the list, and the lookup may land on either, so
    // the test accepts both amounts.
    EXPECT_TRUE(av == -1 || av == -3) << av;
    EXPECT_EQ(font.get_kerning('V', 'V'), 0);
    // Sorted by key, the repeated pair in file order.
    ASSERT_EQ(font.kernings.size(), 3u);
    // 'A' is 65 and 'V' is 86, so the two A-V entries come before V-A, although the file lists V-A
    // first.
    EXPECT_EQ(font.kernings.at(0).amount, -1);
    EXPECT_EQ(font.kernings.at(1).amount, -3);
}

TEST(Font, ATextureSizeNotAboveZeroLeavesTheFontEmpty)
{
    // Glyph rectangles are divided by the texture size, so a zero or negative side cannot be used.
    // The kernings are left out as well.
    for (const auto& [w, h] : {std::pair{0, 64}, std::pair{64, 0}, std::pair{-5, 64}})
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        vx_font font;
        font.read_xml_text(
            font_xml({{'a', 5}}, "<kerning first=\"97\" second=\"97\" amount=\"1\"/>", 10, w, h));
        EXPECT_EQ(font.glyphs.size(), 0u);
        EXPECT_EQ(font.kernings.size(), 0u);
    }
}

TEST(Font, GlyphsPastTheCapAreSkipped)
{
    std::vector<fixture_glyph> many;
    // Ids start at 1, so the last glyph that fits has the id max_glyphs, and the ten after it must
    // be missing.
    for (unsigned id = 1; id <= vx_font::max_glyphs + 10; ++id)
        many.push_back({id, 5});
    vx_font font;
    font.read_xml_text(font_xml(many));
    EXPECT_EQ(font.glyphs.size(), vx_font::max_glyphs);
    EXPECT_NE(font.find_glyph(vx_font::max_glyphs), nullptr);
    EXPECT_EQ(font.find_glyph(vx_font::max_glyphs + 1), nullptr);
}

TEST(Font, AFileThatDoesNotReadOrHasNoFontElementLeavesTheFontUnchanged)
{
    vx_font font;
    // Fills the font first, so that the two bad texts below have something they could wrongly
    // clear.
    font.read_xml_text(font_xml({{'a', 5}}));
    font.read_xml_text("<other/>");
    font.read_xml_text("<font");
    EXPECT_EQ(font.glyphs.size(), 1u);
    EXPECT_EQ(font.line_height, 10);
}

namespace
{

// A file that cannot be opened gives an empty string, not an error.
std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ProjectFonts, LoadNinetyFiveGlyphsInIdOrderWithSquarePowerOfTwoTextures)
{
    vx_fair_mutex lock;
    const std::filesystem::path fonts = std::filesystem::path(MV_SOURCE_DIR) / "rom/graphics/fonts";
    for (const char* name : {"tiny", "regular", "small"})
    {
        SCOPED_TRACE(name);
        vx_font font;
        font.read_xml(lock, 3, vx_string((fonts / (std::string(name) + ".xml")).c_str()));
        ASSERT_EQ(font.glyphs.size(), 95u);
        // The ids run without a gap from 32, the space, to 126, the tilde: the 95 printable ASCII
        // characters.
        for (std::uint32_t i = 0; i < 95; ++i)
            EXPECT_EQ(font.glyphs.at(i).id, 32 + i);
        EXPECT_EQ(font.scale_width, font.scale_height);
        // A power of two has a single bit set, so 64 & 63 is 0 while 96 & 95 is 64. Zero would
        // pass too, but a font with that size has no glyphs and fails the count above.
        EXPECT_EQ(font.scale_width & (font.scale_width - 1), 0);
        EXPECT_GT(font.kernings.size(), 0u);
    }
}

TEST(ProjectFonts, TheGeneratorRemakesTheCommittedFilesByteForByte)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("mv_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(out);
    // Both output arguments name the same folder, so the fonts and the icons land side by side.
    // The comparison therefore looks up each made file by its name without the subfolder.
    const std::string command = std::string(MV_FONT_GENERATOR) + " " + out.string() + " " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path committed = std::filesystem::path(MV_SOURCE_DIR) / "rom/graphics";
    for (const char* file :
         {"fonts/tiny.xml", "fonts/tiny_0.txtr", "fonts/regular.xml", "fonts/regular_0.txtr",
          "fonts/small.xml", "fonts/small_0.txtr", "ui/icons.txtr"})
    {
        SCOPED_TRACE(file);
        const std::string made = file_bytes(out / std::filesystem::path(file).filename());
        // Two unreadable files would both come back empty and compare as equal, so an empty result
        // must fail first.
        EXPECT_FALSE(made.empty());
        // Compares inside EXPECT_TRUE so that a difference does not print both binary files.
        EXPECT_TRUE(made == file_bytes(committed / file));
    }
    std::filesystem::remove_all(out);
}
