// The wardrobe's view without GL: where its camera looks, for which aspect, and what it collects.
// Each case collects (the tick's side), then prepares (the render's side).

#include "render/collector/render_collect_context.h"
#include "render/pipeline/view_culling.h"
#include "render/states/c_character_editor_view.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

TEST(CharacterEditorView, TheCameraLooksFromTheEyeAtTheCharacterForTheWindowsAspect)
{
    c_character_editor_view view;
    // The camera's far plane and the distance collected to are separate values: 20100 here against
    // the 8000 checked further down.
    EXPECT_FLOAT_EQ(view.camera().far_plane, 20100.0f);
    EXPECT_FLOAT_EQ(view.camera().field_of_view, 0.7f);

    const vx_vec3d eye{10.8, 1.6, 1003.0};
    const vx_vec3d character{10.0, 1.0, 1000.0};
    view.collect(eye, character);
    view.prepare(1280, 720);
    EXPECT_EQ(view.camera().transform.translation(), eye);
    // The target lies on the view axis, so it must land in the middle of the screen, which is (0,
    // 0) in these coordinates.
    const vx_vec2 centre = view.camera().world_to_screen(character);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // A point one metre to the camera's right shows at x = 1 / (tan(fov / 2) x aspect x distance).
    const vx_vec3d right{view.camera().transform.m[0], view.camera().transform.m[1],
                         view.camera().transform.m[2]};
    // The eye is offset from the character by (0.8, 0.6, 3.0), so the distance is the square root
    // of 0.64 + 0.36 + 9 = 10, about 3.162.
    const double distance = std::sqrt(0.8 * 0.8 + 0.6 * 0.6 + 3.0 * 3.0);
    const vx_vec2 beside =
        view.camera().world_to_screen({character.x + right.x, character.y + right.y, character.z + right.z});
    // 0.35 is half the 0.7 field of view. With tan(0.35) at about 0.365 and an aspect of about
    // 1.778, the expected x is 1 / (0.365 x 1.778 x 3.162), about 0.487.
    EXPECT_NEAR(beside.x, 1.0 / (std::tan(0.35) * (1280.0 / 720.0) * distance), 1e-4);

    // Collected at 8000 into a queue whose origin and camera follow the eye.
    EXPECT_FLOAT_EQ(view.collected_distance(), 8000.0f);
    vx_vec3d expected_origin;
    render_origin_from_position(expected_origin, eye);
    vx_vec3d origin;
    EXPECT_EQ(view.queue().get_origin(origin), expected_origin);
    EXPECT_EQ(view.queue().camera.transform.translation(), eye);
    EXPECT_FLOAT_EQ(view.queue().camera.field_of_view, 0.7f);
}

TEST(CharacterEditorView, AnUnusablePoseOrSizeKeepsTheLastCamera)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct pose_case
    {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        vx_vec3d eye;
        vx_vec3d target;
    };
    // The first two poses give no usable basis: an eye on its target has no direction, and one
    // straight above it looks along the vertical, which leaves the sideways axis undefined. The
    // last case repeats the good pose used below, so its size alone is bad, and the check for
    // finite values is the one that tells there.
    for (const pose_case& c : {pose_case{"eye on the target", 640, 480, {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}},
                               pose_case{"straight down", 640, 480, {1.0, 9.0, 3.0}, {1.0, 2.0, 3.0}},
                               pose_case{"eye not finite", 640, 480, {nan, 2.0, 3.0}, {0.0, 0.0, 0.0}},
                               pose_case{"target not finite", 640, 480, {1.0, 2.0, 3.0}, {0.0, nan, 0.0}},
                               pose_case{"no window", 0, 0, {0.0, 1.0, -4.0}, {0.0, 1.0, 0.0}}})
    {
        SCOPED_TRACE(c.name);
        c_character_editor_view view;
        // A good pose is drawn first, so there is a last camera to keep.
        view.collect({0.0, 1.0, -4.0}, {0.0, 1.0, 0.0});
        view.prepare(100, 100);
        const vx_mat4d before = view.camera().transform;
        view.collect(c.eye, c.target);
        view.prepare(c.width, c.height);
        EXPECT_EQ(view.camera().transform, before);
        // A NaN coordinate or a 0 / 0 aspect would spread through the matrix product, so every
        // element is checked and not just the transform.
        for (double v : view.camera().view_projection_d.m)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(CharacterEditorView, WithAWorldItCollectsTheCharacterViewWithItsLightBesideTheCharacter)
{
    // The view gets a plain pointer to the scene. The scene is declared before the view and so is
    // destroyed after it.
    const auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    c_character_editor_view view;
    view.set_world(scene.get());
    const vx_vec3d eye{10.8, 1.6, 1003.0};
    const vx_vec3d character{10.0, 1.0, 1000.0};
    view.collect(eye, character);
    view.prepare(1280, 720);
    const c_render_queue& queue = view.queue();
    EXPECT_EQ(queue.view_flags, view_flag_character_view | view_flag_own_character);
    EXPECT_EQ(queue.draw_options.editor_scene, 1u);
    EXPECT_EQ(queue.draw_options.world_lighting, 0u);
    EXPECT_EQ(queue.draw_options.camera_under_water, 0u);
    EXPECT_EQ(queue.far_distance, 8000.0f);
    ASSERT_EQ(queue.omni_lights.size(), 1u);
    // The light is offset from the character by (-0.6, -0.3, -1.5), on the far side from the eye
    // at (0.8, 0.6, 3.0). The queue holds positions relative to its origin, so the world point
    // goes through relative_point before the comparison.
    EXPECT_EQ(queue.omni_lights.at(0).position, queue.relative_point({9.4, 0.7, 998.5}));
    EXPECT_EQ(queue.water_surfaces.size(), 0u) << "no ocean without the world";
    EXPECT_EQ(queue.camera.transform.translation(), eye);
    // The wardrobe's world goes with its release.
    view.set_world(nullptr);
    // A new collection is needed after the world is taken away, because prepare alone would show
    // the earlier queue, light included.
    view.collect(eye, character);
    view.prepare(1280, 720);
    EXPECT_EQ(view.queue().omni_lights.size(), 0u);
}

// The render draws the newest queue handed over, and the last one again while no new one came:
// a collection never shows before its hand-over, and two collections between draws show the
// second.
TEST(CharacterEditorView, TheRenderDrawsTheNewestHandedOverQueue)
{
    c_character_editor_view view;
    const vx_vec3d character{0.0, 1.0, 0.0};
    // Prepared before anything was collected, so the view must already have a valid queue with a
    // starting pose.
    view.prepare(640, 480);
    EXPECT_EQ(view.queue().camera.transform.translation(), (vx_vec3d{0.0, 0.0, -2.5})) << "the first pose";
    view.collect({0.0, 1.0, -4.0}, character);
    // Replaces the collection at z = -4 before any prepare took it, so the next draw must show -6.
    view.collect({0.0, 1.0, -6.0}, character);
    view.prepare(640, 480);
    EXPECT_EQ(view.camera().transform.translation(), (vx_vec3d{0.0, 1.0, -6.0}));
    // Nothing was collected in between, so this prepare must keep the current queue and not swap
    // in an older one.
    view.prepare(640, 480);
    EXPECT_EQ(view.camera().transform.translation(), (vx_vec3d{0.0, 1.0, -6.0})) << "drawn again";
    view.collect({0.0, 1.0, -8.0}, character);
    view.prepare(640, 480);
    EXPECT_EQ(view.camera().transform.translation(), (vx_vec3d{0.0, 1.0, -8.0}));
    vx_vec3d expected_origin;
    render_origin_from_position(expected_origin, {0.0, 1.0, -8.0});
    vx_vec3d origin;
    // The origin is checked along with the camera, since both must come from the same handed-over
    // queue for its entries to line up.
    EXPECT_EQ(view.queue().get_origin(origin), expected_origin);
}

} // namespace
