/*
 * Checks how the UI context turns atlas descriptions into sprites, how load and release hand
 * resources to the manager and take them back, and how quad_alpha scales an alpha byte. The
 * fixture tests feed the context either an XML file placed by put_rom or direct add_atlas_texture
 * and add_sprite calls, then read its public arrays or find_sprite. The load test runs under a GL
 * recorder, so resource creation can be told apart from GL work. The alpha test needs no context
 * and walks a table of cases.
 */
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/tests/rom_folder.h"
#include "engine/platform/ui/vx_material.h"
#include "engine/platform/ui/vx_ui_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// GoogleTest builds a new fixture for each test, so atlases and sprites registered by one test are
// not seen by the next.
class UiContext : public rom_folder
{
protected:
    vx_fair_mutex m_lock;
    vx_ui_context m_context;
};

} // namespace

TEST_F(UiContext, AtlasRegionsBecomeWholePixelSpritesOfTheirTexture)
{
    put_rom("graphics/ui/a.xml", "<atlas name=\"graphics/ui/a.txtr\" width=\"256\" height=\"256\"><regions>"
                                 "<region name=\"corner\" l=\"0.25\" r=\"0.5\" b=\"0\" t=\"0.125\"/>"
                                 "<region name=\"odd\" l=\"0.1\" r=\"0.2\" b=\"0.3\" t=\"0.4\"/>"
                                 "</regions></atlas>");
    m_context.load_atlas(m_lock, "graphics/ui/a.xml");
    // The ASSERT form ends the test here on a wrong count, so at(0) below is not reached with an
    // empty array.
    ASSERT_EQ(m_context.atlas_textures.size(), 1u);
    EXPECT_EQ(m_context.atlas_textures.at(0).name.view(), "graphics/ui/a.txtr");
    const vx_ui_sprite* corner = m_context.find_sprite("corner");
    ASSERT_NE(corner, nullptr);
    // These edges already fall on whole pixels (0.25 x 256 = 64, 0.125 x 256 = 32), so rounding
    // leaves them exact and plain equality holds.
    EXPECT_EQ(corner->u_left, 0.25f);
    EXPECT_EQ(corner->u_right, 0.5f);
    EXPECT_EQ(corner->v_bottom, 0.0f);
    EXPECT_EQ(corner->v_top, 0.125f);
    // 25.6 rounds to 26, 51.2 to 51, 76.8 to 77, 102.4 to 102.
    const vx_ui_sprite* odd = m_context.find_sprite("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->u_left, 26.0f / 256.0f);
    EXPECT_EQ(odd->u_right, 51.0f / 256.0f);
    EXPECT_EQ(odd->v_bottom, 77.0f / 256.0f);
    EXPECT_EQ(odd->v_top, 102.0f / 256.0f);
    // A prefix of a registered name must not match: the whole name is compared.
    EXPECT_EQ(m_context.find_sprite("corne"), nullptr);
}

TEST_F(UiContext, AMissingAtlasRegistersAnEmptyNameAndNoSprites)
{
    m_context.load_atlas(m_lock, "graphics/ui/none.xml");
    ASSERT_EQ(m_context.atlas_textures.size(), 1u);
    EXPECT_TRUE(m_context.atlas_textures.at(0).name.is_empty());
    EXPECT_EQ(m_context.sprites.size(), 0u);
}

TEST_F(UiContext, TheFirstOfTwoSpritesOfOneNameIsFound)
{
    const std::uint32_t atlas = m_context.add_atlas_texture("t.txtr", 100, 50);
    m_context.add_sprite("icon", atlas, 0, 10, 0, 10);
    m_context.add_sprite("icon", atlas, 50, 100, 0, 50);
    const vx_ui_sprite* icon = m_context.find_sprite("icon");
    ASSERT_NE(icon, nullptr);
    // 10 / 100 comes from the first sprite; the second would give 100 / 100 = 1.
    EXPECT_EQ(icon->u_right, 0.1f);
}

TEST_F(UiContext, ZeroSizedAtlasesGiveZeroCoordinatesAndBadIndicesAddNothing)
{
    const std::uint32_t flat = m_context.add_atlas_texture("flat.txtr", 0, 64);
    m_context.add_sprite("flat", flat, 5, 10, 5, 10);
    // flat + 1 is one past the only atlas, so this call must leave the sprite count at 1.
    m_context.add_sprite("stray", flat + 1, 5, 10, 5, 10);
    ASSERT_EQ(m_context.sprites.size(), 1u);
    const vx_ui_sprite& sprite = m_context.sprites.at(0);
    // The height is 64, yet v is 0 as well: one zero dimension zeroes all four coordinates.
    for (float uv : {sprite.u_left, sprite.u_right, sprite.v_bottom, sprite.v_top})
        EXPECT_EQ(uv, 0.0f);
}

TEST_F(UiContext, LoadMakesNoGlObjectAndReleaseHandsEverythingBack)
{
    gl_recorder recorder;
    vx_resource_manager manager;
    m_context.add_atlas_texture("graphics/ui/a.txtr", 64, 64);
    vx_ui_font font;
    font.font = vx_make_shared<vx_font>();
    m_context.load(manager, font, font);
    EXPECT_TRUE(m_context.loaded);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(manager.store(e_resource_store::programs).pending.size(), 4u);
    EXPECT_EQ(manager.store(e_resource_store::textures).pending.size(), 1u);
    ASSERT_NE(m_context.quad_buffer, nullptr);
    // The corners can be read back although no GL call was recorded, so load fills them in client
    // memory.
    const std::span<vx_vf_pos_uv> quad = m_context.quad_buffer->vertices();
    EXPECT_EQ(quad[1].position.y, 1.0f);
    EXPECT_EQ(quad[2].uv.x, 1.0f);
    EXPECT_EQ(quad[3].uv.y, 0.0f);
    EXPECT_EQ(m_context.material_basic_texture.program->attribute_count(), 3u);
    EXPECT_EQ(m_context.material_ui_quad_texture.program->uniform_count(), 5u);

    m_context.release();
    for (e_resource_store store :
         {e_resource_store::programs, e_resource_store::buffers, e_resource_store::textures})
        EXPECT_EQ(manager.store(store).pending.size(), 0u);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(QuadAlpha, ScalesTheAlphaByteTruncatingAndNeverConvertsANonFiniteOpacity)
{
    struct alpha_case
    {
        std::uint8_t alpha;
        float opacity;
        std::uint8_t expected;
    };
    // The negative case wraps like the one above 1: 200 x -0.5 = -100, whose low 8 bits are 156.
    // For 0.999 the product is about 254.7, and truncation gives 254 where rounding would give
    // 255.
    const alpha_case cases[] = {
        {200, 0.5f, 100},
        {255, 1.0f, 255},
        {255, 0.999f, 254},
        // Above 1 the integer keeps its low 8 bits.
        {200, 2.0f, 400 & 0xFF},
        {200, -0.5f, static_cast<std::uint8_t>(-100)},
        {200, std::numeric_limits<float>::quiet_NaN(), 0},
        {200, std::numeric_limits<float>::infinity(), 0},
        {200, 1.0e30f, 0},
    };
    for (const alpha_case& c : cases)
    {
        SCOPED_TRACE(c.opacity);
        EXPECT_EQ(material_gl::quad_alpha(c.alpha, c.opacity), c.expected);
    }
}
