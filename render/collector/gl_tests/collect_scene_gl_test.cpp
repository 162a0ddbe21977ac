// The collected world on a real context: a scene at midday with its ocean started, its patch
// meshes built through the deferred manager, collected from a camera 5 m above the sea and drawn
// by render_frame into a 256 x 144 output target. The picture is written as collect_scene_sea.png:
// sky over the top rows, a moving sea, lit and waved, over the bottom rows, apart from the same
// frame drawn with the sea hidden (collect_scene_sea_hidden.png).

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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace collect_scene_gl
{

constexpr std::uint32_t width = 256;
constexpr std::uint32_t height = 144;
// Rows 0 to 13 stand for the sky and rows 130 to 143 for the sea, which keeps both samples away
// from the horizon.
constexpr int band = 14;

// Mean red, green and blue over rows first..last.
std::array<double, 3> mean_of_rows(const frame_gl_picture& got, int first, int last)
{
    // Both row bounds are included, so rows 0 to 13 give 256 * 14 = 3584 pixels. The first row
    // must not lie after the last, or the divisor is zero or negative.
    std::array<double, 3> sum{};
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < int(width); ++x)
            for (std::size_t c = 0; c < 3; ++c)
                sum[c] += got.at(x, y)[c];
    const double n = double(width) * double(last - first + 1);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

class CollectSceneGl : public ::testing::Test
{
protected:
    // Sets up the renderer, starts the ocean and lights the scene for midday. No sky mesh is
    // loaded here, so TearDown has only the ocean's geometries and the island mask to give back.
    void SetUp() override
    {
        frame.set_up(*renderer, width, height);

        c_scene& world = *scene;
        world.ocean.set_up(deferred);
        world.ocean.start_without_thread(12345);
        (void)world.sky_weather.update_colours(0.5f, {0.0, 0.0, 0.0}, world.weather, game_settings_get(),
                                               8000.0f);
        world.sky_weather.update_sun_and_moon(0.5f, 0);
        world.update_ocean_render_resources(deferred);
        // The ocean's resources were only queued up to here. Without this run the first draw would
        // have no patch meshes to show.
        deferred.execute_all(manager());
        materials_gl::process_resources();
    }

    void TearDown() override
    {
        // These destroys are queued and take effect in the execute_all below, which has to come
        // before the output and renderer are released.
        for (c_resource_handle& geometry : scene->ocean.render_geometries)
            deferred.queue_destroy_object(geometry);
        deferred.queue_destroy_object(scene->tiles.island_mask_texture);
        deferred.execute_all(manager());
        frame.release(*renderer);
    }

    static vx_resource_manager& manager() { return frame_gl_output::manager(); }

    // Collects and draws one frame from a fixed camera with a fresh queue. Calls differ only
    // through what the test changes in between, such as the ocean's state or the hide flag, so
    // their pictures can be compared pixel by pixel.
    frame_gl_picture draw()
    {
        vx_camera_perspective camera;
        camera.transform.set_rotation_x(0.15);
        camera.transform.set_translation({40.0, 5.0, -30.0});
        camera.field_of_view = 1.2f;
        camera.update(float(width) / float(height));

        render_collect_inputs inputs;
        inputs.camera_position = camera.transform.translation();
        // Fills the record with defaults, so it must come before the two fields set from the
        // camera.
        render_camera_record_init(inputs.camera);
        inputs.camera.transform = camera.transform;
        inputs.camera.field_of_view = camera.field_of_view;
        inputs.assets = assets.get();
        auto queue = std::make_unique<c_render_queue>();
        queue->view_flags = view_flag_world;
        render_collect_scene(*scene, inputs, *queue);
        queue->output_target = &frame.output;
        // Copied out because the queue dies with this call. It lets the test tell an empty
        // collection from a drawing failure.
        collected_patches = queue->water_surfaces.size();

        render_frame(*renderer, {width, height, float(width) / float(height)}, *queue, assets.get(),
                     frame.targets, camera, camera, camera);
        return frame.read();
    }

    std::unique_ptr<c_renderer> renderer = std::make_unique<c_renderer>();
    std::unique_ptr<c_game_render_assets> assets = std::make_unique<c_game_render_assets>();
    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_resource_manager_deferred deferred;
    frame_gl_output frame;
    // Holds the count of the latest draw only, so it has to be checked before the next one.
    std::uint32_t collected_patches = 0;
};

TEST_F(CollectSceneGl, TheCollectedSeaLiesUnderTheSkyAndMovesWithTheOcean)
{
    ASSERT_EQ(renderer->failed_program_count(), 0u);
    const frame_gl_picture first = draw();
    write_frame_gl_picture("collect_scene_sea", first);
    // Checked apart from the pixels: if this fails, the fault lies in collecting and not in
    // drawing.
    EXPECT_GT(collected_patches, 100u);

    const std::array<double, 3> sky = mean_of_rows(first, 0, band - 1);
    const std::array<double, 3> sea = mean_of_rows(first, int(height) - band, int(height) - 1);
    // Blue has to lead red by 20 levels, which a grey or black band cannot do.
    EXPECT_GE(sky[2] - sky[0], 20.0) << "the top rows are the sky's blue";
    // Takes the largest difference in a single channel. A sky of (100, 150, 200) over a sea of
    // (90, 120, 160) differs by 10, 30 and 40, so the result is 40.
    double apart = 0.0;
    for (std::size_t c = 0; c < 3; ++c)
        apart = std::max(apart, std::abs(sea[c] - sky[c]));
    EXPECT_GE(apart, 15.0) << "the bottom rows are not the sky";
    // A sea filled with one flat colour would leave a single entry in this set.
    std::set<std::array<std::uint8_t, 3>> sea_colours;
    for (int y = int(height) - band; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x)
            sea_colours.insert({first.at(x, y)[0], first.at(x, y)[1], first.at(x, y)[2]});
    EXPECT_GT(sea_colours.size(), 1u) << "waves and light vary the sea";

    // The same frame with the sea hidden: the bottom rows were the sea's, not the sky behind it.
    renderer->hide_ocean = 1;
    const frame_gl_picture hidden = draw();
    // Put back before the later draw, which needs the sea visible again.
    renderer->hide_ocean = 0;
    write_frame_gl_picture("collect_scene_sea_hidden", hidden);
    const std::array<double, 3> behind = mean_of_rows(hidden, int(height) - band, int(height) - 1);
    // The same measure as for the sky, now between the bottom rows with and without the sea. Only
    // the flag was changed between the two pictures, so a clear difference shows that the sea's
    // own pixels were there.
    double covered = 0.0;
    for (std::size_t c = 0; c < 3; ++c)
        covered = std::max(covered, std::abs(sea[c] - behind[c]));
    EXPECT_GE(covered, 15.0) << "the sea covers what lies behind it";

    // Sixty ticks on, the sea's patches take the new field and the bottom rows change.
    for (std::uint32_t tick = 1; tick <= 60; ++tick)
        scene->ocean.tick(tick);
    // The ticks advance the ocean itself. Its render resources follow only through this update and
    // the deferred run, the same steps as in SetUp.
    scene->update_ocean_render_resources(deferred);
    deferred.execute_all(manager());
    materials_gl::process_resources();
    const frame_gl_picture later = draw();
    write_frame_gl_picture("collect_scene_sea_later", later);
    int changed = 0;
    // Compares three bytes per pixel, so a change in alpha alone does not count.
    for (int y = int(height) - band; y < int(height); ++y)
        for (int x = 0; x < int(width); ++x)
            changed += std::memcmp(first.at(x, y), later.at(x, y), 3) != 0 ? 1 : 0;
    // One changed pixel is enough, as the test asks for movement and not for a certain amount of
    // it.
    EXPECT_GT(changed, 0) << "the sea moves";
    std::printf(
        "collect_scene_sea: sky (%.0f, %.0f, %.0f), sea (%.0f, %.0f, %.0f), hidden (%.0f, %.0f, %.0f), "
        "%zu sea colours, %d pixels moved\n",
        sky[0], sky[1], sky[2], sea[0], sea[1], sea[2], behind[0], behind[1], behind[2], sea_colours.size(),
        changed);
}

} // namespace collect_scene_gl
