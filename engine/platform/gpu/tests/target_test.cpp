/*
 * Creates render targets through a resource manager, lets load_pending make their GL objects, and
 * checks the GL calls that a recorder captured on the way. Arguments are compared by position in
 * the GL signature, counted from 0, with arrays such as the one of glDrawBuffers laid out after
 * their count. Several tests empty the recorder between steps, so that the indexes and counts that
 * follow refer to one step and not to the whole history. The later tests take finished targets
 * further, through copying, clearing and release.
 */
#include "engine/platform/gpu/vx_resource_manager.h"
#include "engine/platform/gpu/vx_resource_target.h"

#include "gl_recorder.h"

#include <gtest/gtest.h>

namespace
{

// The recorder is declared before the manager, so it is constructed first and destroyed last and
// outlives whatever the manager does. GoogleTest builds a new fixture for each test, so no calls
// or targets carry over from one test to the next.
class RenderTarget : public ::testing::Test
{
protected:
    gl_recorder gl_calls;
    vx_fair_mutex lock;
    vx_resource_manager manager;
};

TEST_F(RenderTarget, ZeroSizeBecomesOneByOne)
{
    // Both sides are asked for as 0 and must come back as 1. The last number is the depth format,
    // where 0 means no depth attachment, so a single texture image is expected.
    vx_resource_target* target = manager.create_target(0, 0, render_target_format_rgba8, 0, "t");
    EXPECT_EQ(target->width(), 1u);
    EXPECT_EQ(target->height(), 1u);
    manager.load_pending(lock);
    const auto images = gl_calls.only("glTexImage2D");
    ASSERT_EQ(images.size(), 1u);
    // In glTexImage2D argument 3 is the width and argument 8 the pixel pointer, which the recorder
    // stores as 0 when it is null.
    EXPECT_EQ(images[0].args[3], 1);
    EXPECT_EQ(images[0].args[8], 0) << "attachments get no pixels";
}

TEST_F(RenderTarget, DepthOnlyTargetHasNoColourTextureAndNoDrawOrReadBuffer)
{
    // Colour format 0 leaves the colour attachment out. The one generated texture is therefore the
    // depth texture, and the one attachment goes to the depth point.
    vx_resource_target* target = manager.create_target(64, 32, 0, render_target_format_depth, "shadow");
    manager.load_pending(lock);
    EXPECT_EQ(target->colour().texture, 0u);
    EXPECT_NE(target->depth().texture, 0u);
    EXPECT_EQ(gl_calls.count("glGenTextures"), 1u);
    const auto attached = gl_calls.only("glFramebufferTexture2D");
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].args[1], gl_const::depth_attachment);
    // With no colour attachment both buffers have to be set to none, since some GL versions call a
    // framebuffer incomplete when its draw or read buffer names an attachment that is not there.
    EXPECT_EQ(gl_calls.only("glDrawBuffer")[0].args[0], gl_const::none);
    EXPECT_EQ(gl_calls.only("glReadBuffer")[0].args[0], gl_const::none);
    // Loading has to end by binding framebuffer 0, otherwise later drawing would land in this
    // target.
    EXPECT_EQ(gl_calls.calls.back().name, "glBindFramebuffer");
    EXPECT_EQ(gl_calls.calls.back().args[1], 0);
}

TEST_F(RenderTarget, AttachmentFormatsMakeTheirTextures)
{
    // One row per attachment format. The fields internal, pixel_format and type are arguments 2, 6
    // and 7 of glTexImage2D, filter is expected for both minifying and magnifying, and point is
    // where the texture is attached.
    struct case_t
    {
        std::uint32_t format;
        std::int64_t internal, pixel_format, type, filter, point;
    };
    // Formats 1 and 2 make the same depth texture but differ in the filter and, as the end of the
    // loop checks, in the compare mode. Format 3 carries stencil too and so goes to the combined
    // attachment point.
    const case_t cases[] = {
        {1, gl_const::depth_component, gl_const::depth_component, gl_const::unsigned_int, gl_const::nearest,
         gl_const::depth_attachment},
        {2, gl_const::depth_component, gl_const::depth_component, gl_const::unsigned_int, gl_const::linear,
         gl_const::depth_attachment},
        {3, gl_const::depth24_stencil8, gl_const::depth_stencil, gl_const::unsigned_int_24_8,
         gl_const::nearest, gl_const::depth_stencil_attachment},
        {4, gl_const::rgba, gl_const::rgba, gl_const::unsigned_byte, gl_const::linear,
         gl_const::color_attachment0},
        {5, gl_const::rgba16f, gl_const::rgba, gl_const::float_type, gl_const::linear,
         gl_const::color_attachment0},
        {6, gl_const::rgba32f, gl_const::rgba, gl_const::float_type, gl_const::linear,
         gl_const::color_attachment0},
        {7, gl_const::r8, gl_const::red, gl_const::unsigned_byte, gl_const::linear,
         gl_const::color_attachment0},
        {8, gl_const::r16f, gl_const::red, gl_const::float_type, gl_const::linear,
         gl_const::color_attachment0},
        {9, gl_const::rg, gl_const::rg, gl_const::unsigned_byte, gl_const::linear,
         gl_const::color_attachment0},
        {10, gl_const::rg16f, gl_const::rg, gl_const::float_type, gl_const::linear,
         gl_const::color_attachment0},
    };
    for (const case_t& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Without this, at(0) below would find the call of the first row again.
        gl_calls.calls.clear();
        // Formats 1 to 3 are passed as the depth format and the rest as the colour format, with 0
        // for the other one. Format 3 gives create_target(8, 8, 0, 3) and format 4 gives (8, 8, 4,
        // 0), so a row makes one texture and at(0) is that texture.
        const bool depth = c.format <= 3;
        manager.create_target(8, 8, depth ? 0 : c.format, depth ? c.format : 0, "t");
        manager.load_pending(lock);
        const auto image = gl_calls.only("glTexImage2D").at(0);
        EXPECT_EQ(image.args[2], c.internal);
        EXPECT_EQ(image.args[6], c.pixel_format);
        EXPECT_EQ(image.args[7], c.type);
        EXPECT_EQ(gl_calls.only("glFramebufferTexture2D").at(0).args[1], c.point);
        std::size_t compare = 0;
        for (const gl_call& call : gl_calls.only("glTexParameteri"))
        {
            if (call.args[1] == gl_const::texture_min_filter || call.args[1] == gl_const::texture_mag_filter)
            {
                EXPECT_EQ(call.args[2], c.filter);
            }
            if (call.args[1] == gl_const::texture_wrap_s)
            {
                EXPECT_EQ(call.args[2], gl_const::clamp_to_edge);
            }
            // Counts how often the compare mode is set. Format 2 must set it once, and the other
            // formats must leave it alone.
            compare += call.args[1] == gl_const::texture_compare_mode ? 1 : 0;
        }
        EXPECT_EQ(compare, c.format == 2 ? 1u : 0u);
    }
}

TEST_F(RenderTarget, CopyMasksFollowTheDepthFormat)
{
    // The three flags go to copy_to as they stand; mask is the buffer mask expected in the blit.
    struct case_t
    {
        std::uint32_t depth_format;
        bool colour, depth, stencil;
        std::int64_t mask;
    };
    // Depth format 3 brings the stencil bit along with depth although the stencil flag is false,
    // while format 1 copies depth alone. The fourth row shows that the stencil flag adds its bit
    // by itself, whatever the depth format.
    const case_t cases[] = {
        {3, false, true, false, gl_const::depth_buffer_bit | gl_const::stencil_buffer_bit},
        {1, false, true, false, gl_const::depth_buffer_bit},
        {2, true, true, false, gl_const::color_buffer_bit | gl_const::depth_buffer_bit},
        {1, false, false, true, gl_const::stencil_buffer_bit},
        {0, true, false, false, gl_const::color_buffer_bit},
    };
    // The destination is 16 by 16 and the sources are 32 by 8, so the blit rectangles below show
    // that the source size is used on both sides, without scaling to the destination.
    vx_resource_target* destination = manager.create_target(16, 16, 4, 0, "destination");
    for (const case_t& c : cases)
    {
        vx_resource_target* target = manager.create_target(32, 8, 4, c.depth_format, "t");
        manager.load_pending(lock);
        // Loading binds framebuffers as well, so the record is emptied after it; the count of two
        // binds below covers the copy alone.
        gl_calls.calls.clear();
        target->copy_to(destination, c.colour, c.depth, c.stencil);
        const auto binds = gl_calls.only("glBindFramebuffer");
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0].args,
                  (std::vector<std::int64_t>{gl_const::read_framebuffer, target->framebuffer()}));
        EXPECT_EQ(binds[1].args,
                  (std::vector<std::int64_t>{gl_const::draw_framebuffer, destination->framebuffer()}));
        // The arguments are the source rectangle, the destination rectangle, the mask and the
        // filter. GL accepts no filter but nearest once the mask holds depth or stencil.
        EXPECT_EQ(gl_calls.only("glBlitFramebuffer").at(0).args,
                  (std::vector<std::int64_t>{0, 0, 32, 8, 0, 0, 32, 8, c.mask, gl_const::nearest}));
    }
    // Null destination: the default framebuffer. The mipmapped target copies colour only.
    vx_resource_target_mipmapped* mipmapped = manager.create_target_mipmapped(4, 4, "m");
    gl_calls.calls.clear();
    mipmapped->copy_to(nullptr, true, true, true);
    EXPECT_EQ(gl_calls.only("glBindFramebuffer").at(1).args[1], 0);
    EXPECT_EQ(gl_calls.only("glBlitFramebuffer").at(0).args[8], gl_const::color_buffer_bit);
}

TEST_F(RenderTarget, MipmappedTargetMakesSixLevelsAndReleasesBoth)
{
    vx_resource_target_mipmapped* target = manager.create_target_mipmapped(128, 128, "bloom");
    manager.load_pending(lock);
    EXPECT_EQ(gl_calls.only("glTexImage2D").at(0).args[2], gl_const::r16f);
    bool six_levels = false;
    for (const gl_call& call : gl_calls.only("glTexParameteri"))
    {
        // The flag gathers over the calls, so the order in which the parameters are set does not
        // matter; one call that sets the maximum level to 6 is enough.
        six_levels |= call.args[1] == gl_const::texture_max_level && call.args[2] == 6;
    }
    EXPECT_TRUE(six_levels);
    EXPECT_EQ(gl_calls.count("glGenerateMipmap"), 1u);
    // Both names are copied out before the release, so that the checks after release_all need not
    // touch the target again.
    const gl_uint framebuffer = target->framebuffer();
    const gl_uint texture = target->colour().texture;

    manager.release(e_resource_store::targets, target);
    // Emptied between release and release_all, so the deletes found below must come from
    // release_all.
    gl_calls.calls.clear();
    manager.release_all(lock);
    EXPECT_EQ(gl_calls.only("glDeleteFramebuffers").at(0).args[1], framebuffer);
    EXPECT_EQ(gl_calls.only("glDeleteTextures").at(0).args[1], texture);
}

TEST_F(RenderTarget, MultipleTargetTakesFiveColourAttachmentsAndDepthStencil)
{
    vx_resource_target_multiple* gbuffer = manager.create_target_multiple(320, 200, "vx_resource_target");
    // Attachments take colour points in the order they are added: format 5 gets point 0, format 4
    // point 1 and format 10 point 2.
    for (std::uint32_t format : {5u, 4u, 10u})
    {
        EXPECT_TRUE(gbuffer->add_attachment(format));
    }
    manager.load_pending(lock);
    EXPECT_EQ(gl_calls.only("glDrawBuffers").at(0).args,
              (std::vector<std::int64_t>{3, gl_const::color_attachment0, gl_const::color_attachment0 + 1,
                                         gl_const::color_attachment0 + 2}));
    const auto attached = gl_calls.only("glFramebufferTexture2D");
    // Three colour textures plus a depth-stencil texture that the test never asked for: this kind
    // of target adds it itself, after the colours.
    ASSERT_EQ(attached.size(), 4u);
    EXPECT_EQ(attached[2].args[1], gl_const::color_attachment0 + 2);
    EXPECT_EQ(attached[3].args[1], gl_const::depth_stencil_attachment);

    manager.release(e_resource_store::targets, gbuffer);
    gl_calls.calls.clear();
    manager.release_all(lock);
    // One delete call is expected per texture, the depth-stencil one included, hence 3 + 1 = 4.
    EXPECT_EQ(gl_calls.count("glDeleteTextures"), 4u);

    vx_resource_target_multiple* full = manager.create_target_multiple(8, 8, "full");
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(full->add_attachment(4));
    }
    // The sixth attachment is refused with false and the list stays at five. This target is never
    // loaded, so the limit applies when adding and not at upload.
    EXPECT_FALSE(full->add_attachment(4));
    EXPECT_EQ(full->colours().size(), 5u);
}

TEST_F(RenderTarget, BindAndClearSetsTheColourAndRestoresIt)
{
    vx_resource_target* target = manager.create_target(64, 48, 4, 1, "t");
    manager.load_pending(lock);
    gl_calls.calls.clear();
    target->bind_and_clear(0x80FF0010u, true);
    // The order matters. glClear obeys the colour and depth write masks, so these are set first,
    // and the framebuffer must be bound before the clear. The closing glClearColor puts the clear
    // colour back.
    EXPECT_EQ(gl_calls.names(),
              (std::vector<std::string>{"glClearColor", "glColorMask", "glDepthMask", "glBindFramebuffer",
                                        "glViewport", "glClear", "glClearColor"}));
    // The lowest byte of the colour is red: 0x80FF0010 splits into red 0x10, green 0, blue 0xFF
    // and alpha 0x80. The recorder gives the components on a scale of 0 to 255.
    EXPECT_EQ(gl_calls.calls[0].args, (std::vector<std::int64_t>{0x10, 0, 0xFF, 0x80}));
    EXPECT_EQ(gl_calls.calls[4].args, (std::vector<std::int64_t>{0, 0, 64, 48}));
    EXPECT_EQ(gl_calls.calls[5].args[0], gl_const::color_buffer_bit | gl_const::depth_buffer_bit);
    // The colour put back is opaque black, not the one set before the call.
    EXPECT_EQ(gl_calls.calls[6].args, (std::vector<std::int64_t>{0, 0, 0, 255}));

    gl_calls.calls.clear();
    // A stencil clear must set up the stencil mask and value and leave the colour and depth state
    // untouched, so no glClearColor, glColorMask or glDepthMask appears in the list.
    target->clear_buffers(false, false, true);
    EXPECT_EQ(gl_calls.names(), (std::vector<std::string>{"glStencilMask", "glClearStencil",
                                                          "glBindFramebuffer", "glViewport", "glClear"}));
    gl_calls.calls.clear();
    // With nothing selected there must be no glClear.
    target->clear_buffers(false, false, false);
    EXPECT_EQ(gl_calls.count("glClear"), 0u);
}

} // namespace
