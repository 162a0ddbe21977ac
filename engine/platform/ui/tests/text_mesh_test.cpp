/*
 * Checks the layout of text into quads by reading back the vertices and indices that vx_text_mesh
 * produces. The fixture gives the mesh a font with easy widths and two colour slots; a test sets
 * the box or the alignment, calls build and compares colours, left edges and tops for each quad.
 * The final test goes through the resource manager instead and checks which geometry is left
 * pending.
 */
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/ui/tests/font_fixture.h"
#include "engine/platform/ui/vx_text_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t red = 0xFF0000FFu;
constexpr std::uint32_t green = 0xFF00FF00u;

class TextMesh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Letters 15 wide, the space 2, "<" 7, "x" 9; 'W' 150 alone.
        m_font.read_xml_text(
            font_xml({{' ', 2, 0, 0}, {'<', 7}, {'W', 150}, {'a', 15}, {'b', 15}, {'c', 15}, {'x', 9}},
                     "<kerning first=\"97\" second=\"98\" amount=\"-3\"/>"));
        mesh.font = &m_font;
        mesh.set_slot(1, red);
        mesh.set_slot(2, green);
    }

    // Lays out into the shared data member, which each call overwrites, and returns a copy. The
    // indices and counts in data belong to the latest call.
    std::vector<vx_vf_pos_uv_clr> build(const std::string& text)
    {
        mesh.build_into(text, data);
        std::vector<vx_vf_pos_uv_clr> v(data.vertex_count);
        // The bytes must amount to vertex_count vertices of 24 bytes each, or the copy would run
        // past the vector.
        std::memcpy(v.data(), data.vertex_bytes.data(), data.vertex_bytes.size());
        return v;
    }
    // The colour and the left edge and top of each quad.
    static std::vector<std::uint32_t> colours(const std::vector<vx_vf_pos_uv_clr>& v)
    {
        // A quad has four vertices, so v[4 * q] is its first corner, the bottom-left one. The
        // tests expect one colour per quad, so one corner is enough.
        std::vector<std::uint32_t> out;
        for (std::size_t q = 0; q < v.size() / 4; ++q)
            out.push_back(v[4 * q].colour);
        return out;
    }
    static std::vector<float> lefts(const std::vector<vx_vf_pos_uv_clr>& v)
    {
        std::vector<float> out;
        for (std::size_t q = 0; q < v.size() / 4; ++q)
            out.push_back(v[4 * q].position.x);
        return out;
    }
    static std::vector<float> tops(const std::vector<vx_vf_pos_uv_clr>& v)
    {
        std::vector<float> out;
        // Corner 1 is the top-left one; corner 0 would give the bottom edge.
        for (std::size_t q = 0; q < v.size() / 4; ++q)
            out.push_back(v[4 * q + 1].position.y);
        return out;
    }

    vx_font m_font;
    vx_text_mesh mesh;
    vx_geometry_data<24> data;
};

constexpr std::uint32_t white = 0xFFFFFFFFu;

} // namespace

TEST_F(TextMesh, TagsSelectSlotsAndADoubledOpeningBracketIsText)
{
    struct tag_case
    {
        const char* text;
        std::vector<std::uint32_t> colours;
    };
    // Slot 9 is not set and shows white like slot 0. Tags make no quads, while "<<" makes one quad
    // for a single bracket. An empty or negative number also goes back to white.
    const tag_case cases[] = {
        {"a<1>b<9>c", {white, red, white}},
        {"<2>a<<b", {green, green, green}},
        // Nine digits still select; ten select slot 0.
        {"<000000001>a<0000000001>b", {red, white}},
        {"<99999999999999999999>a", {white}},
        {"<1>a<>b<-1>c", {red, white, white}},
        // An unclosed tag swallows the rest.
        {"a<1b", {white}},
    };
    for (const tag_case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colours(build(c.text)), c.colours);
    }
}

TEST_F(TextMesh, WordsWrapAtTheMaximumWidthButALoneWordStaysWhole)
{
    mesh.max_width = 100;
    // Words of 30 ("ab" without its kerning: kerning does not count towards the width).
    std::vector<vx_vf_pos_uv_clr> v = build("ab ab ab ab ab");
    ASSERT_EQ(v.size(), 14u * 4);
    const std::vector<float> top = tops(v);
    // "ab ab ab " on the first line, the fourth word starts the second.
    for (int q = 0; q < 9; ++q)
        EXPECT_EQ(top[q], top[0]) << q;
    // The second line lies one line height of 10 lower and starts again at -max_width / 2 = -50.
    EXPECT_EQ(top[9], top[0] - 10.0f);
    EXPECT_EQ(lefts(v)[9], -50.0f);

    v = build("W");
    EXPECT_EQ(mesh.measured_width, 150.0f);
    // Eleven letters of 15 give 165. The four "ab" pairs each draw 3 closer, but the measured
    // width leaves that out.
    v = build("abcabcabcab");
    EXPECT_EQ(tops(v).back(), tops(v).front());
    EXPECT_EQ(mesh.measured_width, 165.0f);
}

TEST_F(TextMesh, ATrailingNewlineAddsNoLineAndAnEmptyTextLeavesTheSizesAlone)
{
    build("x\n");
    EXPECT_EQ(mesh.measured_height, 10.0f);
    EXPECT_EQ(mesh.measured_width, 9.0f);
    build("x\nx");
    EXPECT_EQ(mesh.measured_height, 20.0f);
    // The quads of the previous build are cleared, yet the measured height stays at the 20 of the
    // two-line text.
    build("");
    EXPECT_EQ(data.vertex_count, 0u);
    EXPECT_EQ(data.index_count, 0u);
    EXPECT_EQ(mesh.measured_height, 20.0f);
}

TEST_F(TextMesh, AlignmentPlacesLinesInTheBox)
{
    // The box reaches from -50 to 50 across and from 20 down to -20. With alignment 0 the tops are
    // therefore 20 - 1 = 19 and, one line of 10 lower, 9.
    mesh.max_width = 100;
    mesh.box_height = 40;
    // Alignment 0: the first line's top at box_height / 2, each line's start at -max_width / 2.
    std::vector<vx_vf_pos_uv_clr> v = build("x\nxx");
    EXPECT_EQ(lefts(v), (std::vector<float>{-50, -50, -41}));
    // The glyph's top is the line's top less its yoffset of 1.
    EXPECT_EQ(tops(v), (std::vector<float>{19, 9, 9}));
    // Alignment 4: each line centred on 0, the block centred vertically on 0.
    mesh.alignment = 4;
    v = build("x\nxx");
    // Widths of 9 and 18 start at -4.5 and -9. Two lines are 20 high, so the block's top is at 10
    // and the first glyph's at 9.
    EXPECT_EQ(lefts(v), (std::vector<float>{-4.5f, -9, 0}));
    EXPECT_EQ(tops(v), (std::vector<float>{9, -1, -1}));
    // Right column: lines end at max_width / 2.
    mesh.alignment = 2;
    v = build("xx");
    // The line is 18 wide, so it starts at 50 - 18 = 32, and the second letter follows 9 later.
    EXPECT_EQ(lefts(v), (std::vector<float>{32, 41}));
}

TEST_F(TextMesh, KerningMovesThePenAndQuadsFollowThePattern)
{
    std::vector<vx_vf_pos_uv_clr> v = build("ab");
    // 'a' advances the pen by 15 and the pair takes back 3, so 'b' starts at 12.
    EXPECT_EQ(lefts(v), (std::vector<float>{0, 12}));
    const std::uint16_t* indices = data.indices();
    EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 12),
              (std::vector<std::uint16_t>{1, 0, 3, 3, 2, 1, 5, 4, 7, 7, 6, 5}));
    // Bottom-left, top-left, top-right, bottom-right with their texture corners.
    const vx_glyph& a = *m_font.find_glyph('a');
    EXPECT_EQ(v[0].uv.x, a.u_left);
    EXPECT_EQ(v[0].uv.y, a.v_bottom);
    EXPECT_EQ(v[2].uv.x, a.u_right);
    EXPECT_EQ(v[2].uv.y, a.v_top);
    // The line's top is at 0 here. Less the yoffset of 1 and the height of 6, the bottom is at -7.
    // The right edge uses the glyph's width of 4, not its advance of 15.
    EXPECT_EQ(v[0].position.y, -7.0f);
    EXPECT_EQ(v[2].position.x, 4.0f);
}

// The three texts lack one byte of a two-, three- and four-byte character, and the two letters
// before it still give 8 vertices. The last text is split into two literals because 'b' is a
// hexadecimal digit and would become part of the \xA9 escape.
TEST_F(TextMesh, ATextCutInsideAUtf8SequenceEndsThere)
{
    for (const char* text : {"ab\xC3", "ab\xE2\x82", "ab\xF0\x9F\x98"})
    {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(build(text).size(), 8u);
    }
    // A whole sequence of a character the font lacks is skipped, not the rest.
    EXPECT_EQ(build("a\xC3\xA9"
                    "b")
                  .size(),
              8u);
}

TEST_F(TextMesh, AtMostSixteenThousandVisibleGlyphsAreLaidOut)
{
    build(std::string(vx_text_mesh::max_visible_glyphs + 50, 'x'));
    EXPECT_EQ(data.vertex_count, 4 * vx_text_mesh::max_visible_glyphs);
    EXPECT_EQ(data.index_count, 6 * vx_text_mesh::max_visible_glyphs);
    const std::uint16_t* indices = data.indices();
    // The second index of a quad is its first corner, so the last quad has corners 65532 to 65535.
    // That is the end of the 16-bit range; one more quad would not fit, which is why the cap is
    // needed.
    EXPECT_EQ(indices[6 * (vx_text_mesh::max_visible_glyphs - 1) + 1], 65532);
}

// Building only queues work in the manager, so it can run without a GL context.
TEST(TextMeshBuild, ReplacesItsGeometryInTheManagerAndMakesNoGlCall)
{
    gl_recorder recorder;
    vx_font font;
    font.read_xml_text(font_xml({{'x', 9}}));
    vx_resource_manager manager;
    vx_text_mesh mesh;
    mesh.font = &font;
    mesh.build(manager, "xx");
    ASSERT_NE(mesh.geometry, nullptr);
    EXPECT_EQ(mesh.geometry->index_count(), 12u);
    // Two letters give 2 * 6 = 12 indices in one pending geometry. The empty text then drops that
    // geometry before it was processed, so nothing stays queued and the mesh's pointer is null.
    EXPECT_EQ(manager.store(e_resource_store::geometries).pending.size(), 1u);
    mesh.build(manager, "");
    EXPECT_EQ(mesh.geometry, nullptr);
    EXPECT_EQ(manager.store(e_resource_store::geometries).pending.size(), 0u);
    EXPECT_TRUE(recorder.calls.empty());
}
