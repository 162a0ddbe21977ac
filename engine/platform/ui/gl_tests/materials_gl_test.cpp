/*
 * Draws small scenes with the UI materials into the 64 x 64 test target and compares the pixels
 * with pictures computed on the CPU. The tests share one UI context, loaded once for the suite,
 * and each makes its own geometry and textures. The usual path is to fill the data, process the
 * resources, clear the target, draw between begin and end, then read back. Resources are released
 * only after the read.
 */
#include "engine/platform/gpu/gl.h"
#include "engine/platform/gpu/texture_file.h"
#include "engine/platform/ui/gl_tests/gl_test_context.h"
#include "engine/platform/ui/vx_text_mesh.h"
#include "engine/platform/ui/vx_ui_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

constexpr std::uint32_t black = 0xFF000000u;

// The colour's lowest byte is red and its highest is alpha: 0xFF1EC80A becomes (10, 200, 30, 255).
gl_picture filled(std::uint32_t colour)
{
    const rgba_pixel p{static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                       static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
    return {gl_test::target_side, gl_test::target_side,
            std::vector<rgba_pixel>(gl_test::target_side * gl_test::target_side, p)};
}

// Row 0 is the bottom one, as in the pictures read back. The position is not checked, so it must
// lie inside the picture.
void set(gl_picture& picture, int x, int y, std::uint32_t colour)
{
    picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = {
        static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
        static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
}

vx_mat4 translation(float x, float y)
{
    vx_mat4 m;
    m.set_translation({x, y, 0.0f});
    return m;
}

// The context is static because loading it makes GPU resources; the tests use it without changing
// which materials it holds.
class Materials : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_context = new vx_ui_context;
        // Loading alone is not enough: the resources must be processed before a test can draw with
        // them.
        s_context->load(gl_test::manager(), {}, {});
        gl_test::process_resources();
    }
    static void TearDownTestSuite()
    {
        s_context->release();
        gl_test::process_resources();
        // Repeats until the manager has nothing more to release, and only then deletes the context
        // that owned the materials.
        while (gl_test::manager().release_one())
        {
        }
        delete s_context;
    }
    // The text test turns blending on. Turning it off after each test keeps the exact colours and
    // alphas of the others independent of test order.
    void TearDown() override { gl().disable(gl_const::blend); }

    static vx_ui_context* s_context;
};

vx_ui_context* Materials::s_context = nullptr;

} // namespace

TEST_F(Materials, OurFourProgramsCompileAndLink)
{
    // The casts give the list one element type, since the four materials are of different classes.
    // GL uses 0 for "no program", so a nonzero name shows that one was made.
    for (const vx_material* material :
         {static_cast<const vx_material*>(&s_context->material_basic),
          static_cast<const vx_material*>(&s_context->material_basic_texture),
          static_cast<const vx_material*>(&s_context->material_ui_quad),
          static_cast<const vx_material*>(&s_context->material_ui_quad_texture)})
    {
        SCOPED_TRACE(material->program->base_path().c_str());
        EXPECT_NE(material->program->program(), 0u);
    }
}

TEST_F(Materials, AFlatTriangleOfTheColourMaterialIsExact)
{
    // A right triangle over the lower-left half of the square (4, 4) to (60, 60).
    const std::uint32_t colour = 0xFF1EC80Au; // (10, 200, 30)
    vx_resource_manager& manager = gl_test::manager();
    vx_resource_geometry* triangle = manager.create_geometry();
    // Room for 3 vertices of 16 bytes, a 12-byte position and a 4-byte colour, and for 3 indices.
    vx_geometry_data<16> data(3, 3);
    const vx_vf_pos_clr vertices[3] = {{{4, 4, 0}, colour}, {{60, 4, 0}, colour}, {{4, 60, 0}, colour}};
    std::memcpy(data.vertex_bytes.data(), vertices, sizeof vertices);
    const std::uint16_t indices[3] = {0, 1, 2};
    std::memcpy(data.index_bytes.data(), indices, sizeof indices);
    triangle->set_data(data);
    // Set the data first, then mark the geometry dirty, then process it; the draw below needs the
    // processed result.
    manager.mark_dirty(e_resource_store::geometries, triangle);
    gl_test::process_resources();

    gl_test::begin_target(black);
    const vx_camera_orthographic camera = gl_test::pixel_camera();
    s_context->material_basic.begin(camera);
    s_context->material_basic.draw_geometry(*triangle, vx_mat4(), 1.0f, 0xFFFFFFFFu);
    s_context->material_basic.end();
    const gl_picture got = gl_test::read_target();
    manager.release(e_resource_store::geometries, triangle);

    // Pixels whose centres lie clearly inside or outside; the edge band is the rasteriser's.
    gl_picture expected = got;
    // The slanted edge is the line x + y = 64. Pixel (30, 31) has its centre at 30.5 + 31.5 = 62
    // and counts as inside, while (32, 33) sums to 66 and counts as outside. Pixels between the
    // limits keep the value read back, because the expected picture began as a copy, so they
    // cannot fail.
    for (int y = 0; y < gl_test::target_side; ++y)
        for (int x = 0; x < gl_test::target_side; ++x)
        {
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            const bool inside = cx > 5 && cy > 5 && cx + cy < 63;
            const bool outside = cx < 3 || cy < 3 || cx + cy > 65;
            if (inside)
                set(expected, x, y, colour);
            else if (outside)
                set(expected, x, y, black);
        }
    EXPECT_TRUE(gl_test::same_or_written("flat_triangle", got, expected));
    EXPECT_EQ(got.at(10, 10), (rgba_pixel{10, 200, 30, 255}));
}

TEST_F(Materials, AUiQuadOfAlpha200AtOpacityHalfHasAlpha100)
{
    // The clear has alpha 0, so the alpha found in the target comes from the quad alone.
    gl_test::begin_target(0x00000000u);
    const vx_camera_orthographic camera = gl_test::pixel_camera();
    vx_mat4 world;
    // The expected pixels show a unit quad with its corner at the origin: scaled to 16 x 8 and
    // moved to (8, 40), it covers columns 8 to 23 and rows 40 to 47.
    world.set_scale(16.0f, 8.0f, 1.0f);
    world.set_translation({8.0f, 40.0f, 0.0f});
    s_context->material_ui_quad.begin(camera);
    s_context->material_ui_quad.draw_quad(world, 0xC8336699u, 0.5f);
    s_context->material_ui_quad.end();
    const gl_picture got = gl_test::read_target();
    gl_picture expected = filled(0);
    // Alpha 0xC8 is 200, and 200 * 0.5 = 100 = 0x64. Red, green and blue stay as given, since
    // opacity scales alpha only and blending is off.
    for (int y = 40; y < 48; ++y)
        for (int x = 8; x < 24; ++x)
            set(expected, x, y, 0x64336699u);
    EXPECT_TRUE(gl_test::same_or_written("ui_quad_alpha", got, expected));
}

TEST_F(Materials, ADrawableOfTwoQuadsFollowsTheIndexPattern)
{
    vx_resource_manager& manager = gl_test::manager();
    vx_drawable_geometry_quads<vx_vf_pos_uv_clr> quads;
    quads.create_buffers(manager, 2);
    const std::span<std::uint16_t> indices = quads.index_buffer->indices();
    // Each quad has four corners and six indices. The second quad repeats the first pattern with 4
    // added: 1, 0, 3 becomes 5, 4, 7.
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.end()),
              (std::vector<std::uint16_t>{1, 0, 3, 3, 2, 1, 5, 4, 7, 7, 6, 5}));
    // Holds 8 corners and no indices, because only the vertex bytes are copied; the drawable has
    // its own index buffer.
    vx_geometry_data<24> corners(8, 0);
    // The arguments after the quad's number are left, right, bottom and top. Right and top are
    // exclusive in pixels: 2 to 18 fills columns 2 to 17.
    corners.set_quad_position(0, 2, 18, 2, 10);
    corners.set_quad_position(1, 30, 62, 20, 60);
    corners.set_colour(0xFFFFFFFFu);
    // The bytes must be in the buffer before the resources are processed below.
    std::memcpy(quads.vertex_buffer->bytes().data(), corners.vertex_bytes.data(),
                corners.vertex_bytes.size());
    // A 1 x 1 white texture: the quads show their vertex colour.
    vx_resource_texture* white = manager.get_texture(1, vx_string(""), 0, 0, 1);
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    white->set_pixels(texture_format_rgba8, 1, 1, texel);
    gl_test::process_resources();

    gl_test::begin_target(black);
    const vx_camera_orthographic camera = gl_test::pixel_camera();
    s_context->material_basic_texture.begin(camera);
    s_context->material_basic_texture.draw_drawable(quads, *white, vx_mat4(), 1.0f, 0xFFFFFFFFu);
    s_context->material_basic_texture.end();
    const gl_picture got = gl_test::read_target();
    quads.release_buffers(manager);
    manager.release(e_resource_store::textures, white);

    gl_picture expected = filled(black);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 18; ++x)
            set(expected, x, y, 0xFFFFFFFFu);
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 62; ++x)
            set(expected, x, y, 0xFFFFFFFFu);
    EXPECT_TRUE(gl_test::same_or_written("two_quads", got, expected));
}

TEST_F(Materials, HiFromTheRegularFontEqualsTheMaskOfTheFontFiles)
{
    vx_fair_mutex& lock = gl_test::file_lock();
    vx_font font;
    font.read_xml(lock, 1, "graphics/fonts/regular.xml");
    ASSERT_EQ(font.glyphs.size(), 95u);
    vx_resource_manager& manager = gl_test::manager();
    vx_resource_texture* glyphs = manager.get_texture(1, "graphics/fonts/regular_0.txtr", 0, 0, 1);
    vx_text_mesh text;
    text.font = &font;
    text.build(manager, "Hi");
    gl_test::process_resources();

    // The layout box centred on the origin: the first line's top at box_height / 2, its start at
    // -max_width / 2; placed so the line's top-left corner is the pixel corner (5, 60).
    text.max_width = 64;
    // A 64 x 64 box puts the line's start at -32 and its top at 32. The translation (37, 28) then
    // gives -32 + 37 = 5 and 32 + 28 = 60.
    text.box_height = 64;
    text.build(manager, "Hi");
    gl_test::process_resources();
    gl_test::begin_target(black);
    // Without blending, the transparent texels of a glyph would overwrite the black background.
    gl().enable(gl_const::blend);
    gl().blend_func(gl_const::src_alpha, gl_const::one_minus_src_alpha);
    const vx_camera_orthographic camera = gl_test::pixel_camera();
    s_context->material_basic_texture.begin(camera);
    s_context->material_basic_texture.draw_geometry(*text.geometry, *glyphs, translation(32 + 5, 32 - 4),
                                                    1.0f, 0xFFFFFFFFu);
    s_context->material_basic_texture.end();
    const gl_picture got = gl_test::read_target();
    text.release(manager);
    manager.release(e_resource_store::textures, glyphs);

    // The mask straight from the files: each glyph's texels, alpha 255 white, at its pen position.
    vx_texture_image image;
    ASSERT_FALSE(texture_file_read(image, lock, 1, "graphics/fonts/regular_0.txtr"));
    const vx_array<std::uint8_t>& texels = *image.first_block();
    // Only texels of alpha 255 are drawn here and the rest stay black, so the comparison needs a
    // font whose texels are either fully opaque or fully transparent.
    gl_picture expected = filled(black);
    int pen = 5;
    const int line_top = 60;
    int white_pixels = 0;
    for (const char c : {'H', 'i'})
    {
        const vx_glyph& g = *font.find_glyph(static_cast<std::uint32_t>(c));
        // Turns texture coordinates back into whole texels. Rounding is needed because a product
        // such as 12.9999 would otherwise be cut to 12.
        const int tx = static_cast<int>(std::lround(g.u_left * font.scale_width));
        // v grows upwards, so 1 - v_top gives the distance of the glyph's top from the top of the
        // texture.
        const int ty = static_cast<int>(std::lround((1.0f - g.v_top) * font.scale_height));
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                // The image stores its bottom row first, while ty + y counts from the top. The 3
                // added to the texel's offset selects its alpha byte.
                const int row = image.height - 1 - (ty + y);
                if (texels.at(static_cast<std::uint32_t>((row * image.width + tx + x) * 4 + 3)) == 255)
                {
                    set(expected, pen + g.xoffset + x, line_top - g.yoffset - 1 - y, 0xFFFFFFFFu);
                    ++white_pixels;
                }
            }
        // Adds the advance alone, so the result matches the mesh only if the font has no kerning
        // for "Hi".
        pen += g.xadvance;
    }
    // Keeps the test from passing on an empty mask, which would match a picture with no text.
    EXPECT_GT(white_pixels, 40);
    EXPECT_TRUE(gl_test::same_or_written("text_hi", got, expected));
}
