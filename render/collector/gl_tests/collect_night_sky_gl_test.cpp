// The star field on a real context: a scene with its sky loaded from seed 7, clear air (the view
// distance's fog only), collected from a camera 3 m up looking at the horizon and drawn by
// render_frame with the client's default graphics (FXAA) at 1280 x 720. At midnight the top half is
// dark and holds stars, single bright points well above their four neighbours (collect_night_sky.png);
// at noon none remain (collect_noon_sky.png).

#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/render_collect_scene.h"
#include "render/pipeline/c_renderer.h"
#include "render/pipeline/gl_tests/frame_gl_output.h"
#include "render/pipeline/render_frame.h"
#include "settings/c_game_settings.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

namespace collect_night_sky_gl
{

constexpr std::uint32_t width = 1280;
constexpr std::uint32_t height = 720;

struct sky_figures
{
    // Holds sums while the pixels are scanned and becomes means, on the 0 to 255 scale, just
    // before the return.
    std::array<double, 3> mean{};
    int stars = 0;
};

// The top half's channel means and its stars: the brightest channel above 120 while each of the
// four neighbours is at least 40 darker in it.
sky_figures sky_figures_of(const frame_gl_picture& got)
{
    sky_figures out;
    // The scan leaves out row 0 and the first and last columns so that all four neighbours exist.
    // Row 359 still has row 360 below it.
    for (int y = 1; y < int(height) / 2; ++y)
        for (int x = 1; x + 1 < int(width); ++x)
        {
            const std::uint8_t* c = got.at(x, y);
            for (std::size_t i = 0; i < 3; ++i)
                out.mean[i] += c[i];
            std::size_t k = 0;
            // A tie keeps the earlier channel: for (90, 130, 130) the test uses green.
            for (std::size_t i = 1; i < 3; ++i)
                k = c[i] > c[k] ? i : k;
            bool star = c[k] > 120;
            for (const auto& [dx, dy] :
                 {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                star = star && int(c[k]) - int(got.at(x + dx, y + dy)[k]) >= 40;
            out.stars += star ? 1 : 0;
        }
    // Divides by the pixels really scanned, 1278 columns by 359 rows, or 458802.
    for (double& m : out.mean)
        m /= double(width - 2) * double(height / 2 - 1);
    return out;
}

class CollectNightSkyGl : public ::testing::Test
{
protected:
    // The output target is made before the handle points at it, and the ocean and sky hand their
    // GPU work to the deferred manager. That work has to be executed before the first draw.
    void SetUp() override
    {
        renderer->setup(application, manager(), c_persistent_data_graphics::data{}, width, height);
        m_output_object.resource = manager().create_target(width, height, render_target_format_rgba8,
                                                           render_target_format_depth, vx_string("output"));
        output.object = &m_output_object;
        scene->ocean.set_up(deferred);
        scene->ocean.start_without_thread(7);
        scene->sky.load(deferred, {0.34509805f, 0.19607843f, 0.10980392f}, {0.20784314f, 0.5411765f, 0.8f},
                        7);
        scene->update_ocean_render_resources(deferred);
        // Runs what the ocean, sky and ocean resource calls queued, so it must come after all of
        // them.
        deferred.execute_all(manager());
        materials_gl::process_resources();
    }

    // Undoes SetUp while the manager and renderer still exist. The destroy calls only queue work,
    // so the deferred manager has to run once more before the fixture goes away.
    void TearDown() override
    {
        for (c_resource_handle& geometry : scene->ocean.render_geometries)
            deferred.queue_destroy_object(geometry);
        scene->sky.release(deferred);
        deferred.queue_destroy_object(scene->tiles.island_mask_texture);
        deferred.execute_all(manager());
        // The handle is cleared before its target is released, so it does not keep pointing at a
        // released object.
        output.object = nullptr;
        manager().release(e_resource_store::targets, m_output_object.resource);
        renderer->release(manager());
        materials_gl::process_resources();
    }

    static vx_resource_manager& manager() { return frame_gl_output::manager(); }

    // The frame at the hour, drawn twice (the first frame has no history).
    frame_gl_picture draw_at(std::int32_t hour)
    {
        scene->clock.set_time(0, hour);
        // The time is read back from the clock, so the colours and the sun and moon are set for
        // the same moment.
        const float t = scene->clock.time_of_day();
        (void)scene->sky_weather.update_colours(t, {0.0, 0.0, 0.0}, scene->weather, game_settings_get(),
                                                8000.0f);
        scene->sky_weather.update_sun_and_moon(t, 0);
        vx_camera_perspective camera;
        camera.transform.set_translation({12.0, 3.0, 8.0});
        camera.field_of_view = 1.2f;
        // The sizes are cast before dividing: 1280 / 720 is 1.78 as floats but 1 as integers.
        camera.update(float(width) / float(height));
        for (int frame = 0; frame < 2; ++frame)
        {
            render_collect_inputs inputs;
            inputs.camera_position = camera.transform.translation();
            // The record gets its defaults first, since the lines below replace only the transform
            // and field of view.
            render_camera_record_init(inputs.camera);
            inputs.camera.transform = camera.transform;
            inputs.camera.field_of_view = camera.field_of_view;
            inputs.assets = assets.get();
            auto queue = std::make_unique<c_render_queue>();
            queue->view_flags = view_flag_world;
            render_collect_scene(*scene, inputs, *queue);
            // The pixels are read back from this target's framebuffer, so the queue has to draw
            // into it.
            queue->output_target = &output;
            // One camera serves all three arguments, so neither frame sees any camera motion.
            render_frame(*renderer, {width, height, float(width) / float(height)}, *queue, assets.get(),
                         renderer->main_targets, camera, camera, camera);
        }
        // The product starts as size_t and comes to 1280 * 720 * 4 = 3686400 bytes, the amount
        // read_pixels writes below.
        frame_gl_picture got{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
        const vx_gl_table& g = gl();
        g.bind_framebuffer(gl_const::framebuffer, m_output_object.resource->framebuffer());
        // Rows are written without padding, so each takes exactly 1280 * 4 = 5120 bytes of the
        // buffer.
        g.pixel_storei(gl_const::pack_alignment, 1);
        g.read_pixels(0, 0, width, height, gl_const::rgba, gl_const::unsigned_byte, got.rgba.data());
        // Unbinds the output so that later GL calls do not act on it by accident.
        g.bind_framebuffer(gl_const::framebuffer, 0);
        return got;
    }

    c_application_data application;
    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_manager_deferred deferred;
    // Points at m_output_object between SetUp and TearDown. The queues take its address, so it is
    // a member and outlives each draw.
    c_resource_handle output;

private:
    c_resource_object_target m_output_object;
};

TEST_F(CollectNightSkyGl, StarsShineAtMidnightAndAreGoneAtNoon)
{
    // Stops at once when a shader program failed, since the pictures would then say nothing about
    // the sky.
    ASSERT_EQ(renderer->failed_program_count(), 0u);
    const frame_gl_picture night = draw_at(0);
    // Written before the checks, so the picture is there to look at when one of them fails.
    write_frame_gl_picture("collect_night_sky", night);
    const sky_figures dark = sky_figures_of(night);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LT(dark.mean[i], 40.0) << "channel " << i;
    // The count is out of the 458802 scanned pixels, so 100 asks for a scattering of stars and not
    // a dense field.
    EXPECT_GE(dark.stars, 100);

    const frame_gl_picture noon = draw_at(12);
    write_frame_gl_picture("collect_noon_sky", noon);
    const sky_figures day = sky_figures_of(noon);
    // Up to 9 stray points are allowed at noon, since small bright details can meet the star test
    // too.
    EXPECT_LT(day.stars, 10);
    std::printf("collect_night_sky: midnight (%.1f, %.1f, %.1f) with %d stars, noon with %d\n", dark.mean[0],
                dark.mean[1], dark.mean[2], dark.stars, day.stars);
}

} // namespace collect_night_sky_gl
