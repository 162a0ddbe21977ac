// The post sampler frame: an HDR image with one bright 4 x 4 spot through the bright pass, five bloom
// levels (downsampled and blurred as the frame does), the tone map with bloom and FXAA. Written as
// render_post_sampler.png.

#include "engine/platform/gpu/gl.h"
#include "render/materials/gl_tests/materials_gl_context.h"
#include "render/materials/material_shared_draws.h"
#include "render/materials/post_gl_tests/post_gl_scene.h"
#include "render/materials/tests/test_post_spot_materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// The bloom levels halve this side five times, down to 4, and the pixel coordinates in the test
// below are literals for 128, so a change here means reworking both.
constexpr int sampler_side = 128;

// Owns the materials and the full-screen quad, and points at targets created through the shared
// manager. Call make() once, fill hdr, then call run() as often as needed: each run redraws every
// other target and only reads hdr, so two runs start from the same image.
struct post_chain
{
    test_post_spot_materials materials;
    post_screen screen;
    vx_resource_target* hdr = nullptr;
    vx_resource_target* bright = nullptr;
    std::array<vx_resource_target*, 5> levels{};
    std::array<vx_resource_target*, 5> scratch{};
    vx_resource_target* toned = nullptr;
    vx_resource_target* final_image = nullptr;

    void make()
    {
        materials.init(materials_gl::manager());
        screen.make();
        hdr = post_hdr_target(sampler_side, sampler_side, "sampler hdr");
        bright = post_hdr_target(sampler_side, sampler_side, "sampler bright");
        for (std::size_t i = 0; i < levels.size(); ++i)
        {
            // Sides run 64, 32, 16, 8, 4 for i = 0 to 4. Each level has a scratch target of equal
            // size for the blur to pass through.
            const int side = sampler_side >> (i + 1);
            levels[i] = post_hdr_target(side, side, "bloom level");
            scratch[i] = post_hdr_target(side, side, "bloom scratch");
        }
        vx_resource_manager& manager = materials_gl::manager();
        toned = manager.create_target(sampler_side, sampler_side, render_target_format_rgba8,
                                      render_target_format_depth, "toned");
        final_image = manager.create_target(sampler_side, sampler_side, render_target_format_rgba8,
                                            render_target_format_depth, "sampler final");
        materials_gl::process_resources();
    }

    // The set-up's downsample program, driven as the frame will: half of `from` into `to`.
    void downsample(const vx_resource_target& from, const vx_resource_target& to) const
    {
        const c_material_downsample& down = materials.downsample;
        post_begin_pass(to);
        // A failed ASSERT returns from this helper only, so run() carries on with the next pass.
        // The macro needs a void function, which is why run(), returning a picture, uses EXPECT.
        ASSERT_TRUE(down.begin());
        material_upload::matrix(down.uniforms[0], screen.camera.view_projection);
        material_upload::integer(down.uniforms[1], 0);
        // The size of one texel of the source, not of the target: 1/128 for the first level, 1/64
        // for the second.
        material_upload::vec2(down.uniforms[2], 1.0f / static_cast<float>(from.width()),
                              1.0f / static_cast<float>(from.height()));
        const vx_gl_table& g = gl();
        g.active_texture(gl_const::texture0);
        g.bind_texture(gl_const::texture_2d, from.colour().texture);
        material_draw_screen_quad(screen.quad, down.attributes[0], down.attributes[1]);
        down.end();
    }

    // One axis of a two-pass blur. Source and target must differ, as a texture cannot safely be
    // sampled while it is being drawn to.
    void blur(const c_material_blur& material, bool horizontal, const vx_resource_target& from,
              const vx_resource_target& to) const
    {
        post_begin_pass(to);
        ASSERT_TRUE(material.bind(screen.camera, 2.0f, c_material_blur::step_of(from, horizontal)));
        material.draw(screen.quad, &from, nullptr);
        material.end();
    }

    // The whole chain; the final picture, tone-mapped with or without the bloom levels.
    [[nodiscard]] material_picture run(bool bloom)
    {
        post_begin_pass(*bright);
        EXPECT_TRUE(materials.brightness_filter.bind(screen.camera));
        materials.brightness_filter.draw(screen.quad, hdr);
        materials.brightness_filter.end();
        // Each level is made from the blurred level before it, so the blur widens down the chain;
        // only the first reads the bright pass.
        const vx_resource_target* from = bright;
        vx_ring_array<const vx_resource_target*> chain;
        for (std::size_t i = 0; i < levels.size(); ++i)
        {
            downsample(*from, *levels[i]);
            // Across into scratch, then down back into the level, so the finished result ends in
            // levels[i], where the next level and the tone map read it.
            blur(materials.blur_h, true, *levels[i], *scratch[i]);
            blur(materials.blur_v, false, *scratch[i], *levels[i]);
            from = levels[i];
            // Without bloom the levels are still drawn but the list stays empty, so the two
            // pictures differ only in what the tone map is given.
            if (bloom)
                chain.push_back(levels[i]);
        }
        post_begin_pass(*toned);
        EXPECT_TRUE(materials.tonemap.bind(screen.camera, render_tonemap_parameters{}, 1.0f));
        materials.tonemap.draw(screen.quad, hdr, chain);
        materials.tonemap.end();
        post_begin_pass(*final_image);
        EXPECT_TRUE(materials.fxaa.bind(screen.camera));
        materials.fxaa.draw(screen.quad, toned);
        materials.fxaa.end();
        return post_read_bytes(*final_image);
    }
};

} // namespace

TEST(PostSamplerGl, SpotWithBloomToneMappedAndSmoothed)
{
    auto chain = std::make_unique<post_chain>();
    chain->make();
    hdr_image image = post_flat_image(sampler_side, sampler_side, 0.2f);
    // Pixels 62 to 65 on both axes, centred on the image and 100 times brighter than the 0.2
    // around them.
    for (int y = 62; y < 66; ++y)
        for (int x = 62; x < 66; ++x)
            image.set(x, y, 20.0f, 20.0f, 20.0f);
    post_upload(*chain->hdr, image);
    const material_picture with_bloom = chain->run(true);
    const material_picture without = chain->run(false);
    materials_gl::write_png("render_post_sampler", with_bloom);
    materials_gl::write_png("post_sampler_without_bloom", without);
    EXPECT_EQ(gl().get_error(), gl_const::no_error);

    // Pixel (63, 63) lies inside the spot, where all three channels must saturate.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(with_bloom.at(63, 63)[c], 255);
    // Eight pixels from the spot's edge, in each direction.
    for (const auto& [x, y] : {std::pair{73, 63}, std::pair{54, 64}, std::pair{63, 73}, std::pair{64, 54}})
        EXPECT_GE(int(with_bloom.at(x, y)[1]), int(without.at(x, y)[1]) + 10) << x << " " << y;
    // The corners, four pixels in from each edge, must keep the tone-mapped value of the flat 0.2,
    // so bloom may not lift the far background by more than the tolerance.
    const double background = post_curve(0.2, 3.0);
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{123, 4}, std::pair{4, 123}, std::pair{123, 123}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(with_bloom.at(x, y)[c], background, 3.0) << x << " " << y;
    for (const rgba_pixel& p : with_bloom.pixels)
        ASSERT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255) << "clear colour left";
    chain->screen.release();
}
