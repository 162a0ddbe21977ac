// The game view camera without a window: its limits, distance, field-of-view blend, free camera
// leash and shake per frame; the views it builds in orbit and seated third person; the
// interpolation of anchors; the status it reports; and the logic's block taken with its bad values
// ignored.

#include "engine/core/math/vx_mat.h"
#include "game/logic/c_logic_frame_record.h"
#include "game/states/running/c_game_view_camera.h"
#include "world/events/c_event_game_to_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace
{

constexpr float pi = std::numbers::pi_v<float>;
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float tick = 1.0f / 60.0f;

// Frames of `update`, each 1/60 s later on the camera's own clock.
void run_frames(c_game_view_camera& camera, int frames, bool paused = false)
{
    // The time is taken from frame_start again in each round, so a case need not know where the
    // clock stands. 16'666'667 is 1/60 s in nanoseconds, rounded, and matches the step passed
    // beside it.
    for (int i = 0; i < frames; ++i)
        camera.update(paused, tick, camera.frame_start + 16'666'667u);
}

double length(const vx_vec3d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

vx_mat4d at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

struct frame_case
{
    const char* name;
    std::function<void(c_game_view_camera&)> setup;
    // A negative count means paused frames: -10 runs ten frames with the pause on.
    int frames;
    std::function<void(const c_game_view_camera&)> check;
};

TEST(GameViewCamera, EachFrameKeepsTheLimitsDistanceBlendLeashAndShake)
{
    const std::vector<frame_case> cases = {
        {"a pitch of exactly the limit stays", [](c_game_view_camera& c) { c.pitch = 1.4137167f; }, 1,
         [](const c_game_view_camera& c) { EXPECT_EQ(c.pitch, 1.4137167f); }},
        {"a larger pitch is clamped", [](c_game_view_camera& c) { c.pitch = -1.6f; }, 1,
         [](const c_game_view_camera& c) { EXPECT_EQ(c.pitch, -1.4137167f); }},
        {"a yaw of 3.2 wraps once", [](c_game_view_camera& c) { c.yaw = 3.2f; }, 1,
         [](const c_game_view_camera& c) { EXPECT_FLOAT_EQ(c.yaw, 3.2f - 2.0f * pi); }},
        {"the limited view clamps to the logic's limits",
         [](c_game_view_camera& c)
         {
             // These narrower limits replace the usual ones: yaw 3.0 ends at the maximum 0.5 and
             // pitch -1.0 at the minimum -0.2.
             c.is_limited = true;
             c.yaw_min = -0.5f;
             c.yaw_max = 0.5f;
             c.pitch_min = -0.2f;
             c.pitch_max = 0.3f;
             c.yaw = 3.0f;
             c.pitch = -1.0f;
         },
         1,
         [](const c_game_view_camera& c)
         {
             EXPECT_EQ(c.yaw, 0.5f);
             EXPECT_EQ(c.pitch, -0.2f);
         }},
        {"a non-finite yaw and pitch become 0",
         [](c_game_view_camera& c)
         {
             c.yaw = nan_value;
             c.pitch = std::numeric_limits<float>::infinity();
         },
         1,
         [](const c_game_view_camera& c)
         {
             EXPECT_EQ(c.yaw, 0.0f);
             EXPECT_EQ(c.pitch, 0.0f);
         }},
        {"an obstructed distance approaches half the maximum",
         [](c_game_view_camera& c)
         {
             // The vehicle asks for 10 but the maximum is 4, so the distance aims at 4 / 2 = 2 and
             // is within 0.0001 of it after 30 frames.
             c.is_third_person = true;
             c.is_seated = true;
             c.vehicle_distance = 10.0f;
             c.max_distance = 4.0f;
         },
         30, [](const c_game_view_camera& c) { EXPECT_NEAR(c.distance, 2.0f, 1e-4f); }},
        {"first person pulls the distance to 0", [](c_game_view_camera& c) { c.distance = 0.0012f; }, 1,
         [](const c_game_view_camera& c) { EXPECT_EQ(c.distance, 0.0f); }},
        {"the leashed free camera stays within 80 m",
         [](c_game_view_camera& c)
         {
             // At the 25 m a frame of the next case, 100 frames would cover 2500 m, so the camera
             // presses against the leash for most of the run.
             c.is_leashed_free_camera = true;
             c.held[c_game_view_camera::move_forward] = true;
             c.held[c_game_view_camera::move_very_fast] = true;
         },
         100, [](const c_game_view_camera& c) { EXPECT_NEAR(length(c.free_offset), 80.0, 1e-6); }},
        {"the unleashed free camera goes on",
         [](c_game_view_camera& c)
         {
             c.is_free_camera = true;
             c.held[c_game_view_camera::move_forward] = true;
             c.held[c_game_view_camera::move_very_fast] = true;
         },
         100,
         [](const c_game_view_camera& c) { EXPECT_NEAR(length(c.free_offset), 100 * 0.25 * 100, 1e-6); }},
        {"without a free camera the move flags clear",
         [](c_game_view_camera& c)
         {
             // Movement left over from before must not push a free camera that starts later, so a
             // frame without one drops both the held key and the stick's input.
             c.held[c_game_view_camera::move_left] = true;
             c.free_move_input = {1.0f, 1.0f};
         },
         1,
         [](const c_game_view_camera& c)
         {
             EXPECT_FALSE(c.held[c_game_view_camera::move_left]);
             EXPECT_EQ(c.free_move_input.x, 0.0f);
             EXPECT_EQ(length(c.free_offset), 0.0);
         }},
        {"a full shake lasts 40 frames", [](c_game_view_camera& c) { c.shake_level = 1.0f; }, 39,
         [](const c_game_view_camera& c)
         {
             EXPECT_GT(c.shake_level, 0.0f);
             EXPECT_GT(c.shake_amplitude, 0.0f);
         }},
        {"and is over on the 40th", [](c_game_view_camera& c) { c.shake_level = 1.0f; }, 41,
         [](const c_game_view_camera& c)
         {
             // Level, amplitude and time are compared with exactly 0: the shake has to end, not
             // fade towards zero for ever.
             EXPECT_EQ(c.shake_level, 0.0f);
             EXPECT_EQ(c.shake_amplitude, 0.0f);
             EXPECT_EQ(c.shake_time, 0.0f);
         }},
        {"a paused frame keeps the shake", [](c_game_view_camera& c) { c.shake_level = 0.5f; }, -10,
         [](const c_game_view_camera& c) { EXPECT_EQ(c.shake_level, 0.5f); }},
    };
    for (const frame_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new camera for each case, so no angle, shake or offset carries over to the next.
        c_game_view_camera camera;
        c.setup(camera);
        run_frames(camera, std::abs(c.frames), c.frames < 0);
        c.check(camera);
    }
}

TEST(GameViewCamera, TheFieldOfViewBlendRetargetsAndRestartsByTheSizeOfTheChange)
{
    c_game_view_camera camera;
    camera.first_person_fov = 1.0f;
    // Ten frames leave the blend in the middle, so that the changes below meet one that is still
    // running.
    run_frames(camera, 10);
    ASSERT_TRUE(camera.fov_blend.is_blending());
    const float steps = camera.fov_blend.step;
    ASSERT_GT(steps, 1.0f);
    // A change of 0.05 keeps the steps taken.
    camera.first_person_fov = 0.95f;
    run_frames(camera, 1);
    // One frame has passed since the change, so a blend that was merely given a new target stands
    // one step further.
    EXPECT_EQ(camera.fov_blend.step, steps + 1.0f);
    EXPECT_EQ(camera.fov_blend.target, 0.95f);
    // One of 0.2 starts them again.
    camera.first_person_fov = 0.75f;
    run_frames(camera, 1);
    // From 0.95 to 0.75 is large enough to restart; the count went back to 0 and the one frame
    // made it 1.
    EXPECT_EQ(camera.fov_blend.step, 1.0f);
    run_frames(camera, 60);
    EXPECT_FLOAT_EQ(camera.fov_blend.get(), 0.75f);
    // The held zoom key aims at 0.4 and reports its progress; after release the progress falls.
    game_to_logic_queue events;
    camera.is_zoom_key_held = true;
    run_frames(camera, 1);
    // Each reading of zoom_progress in this case follows a call of send_status, so keep the pair
    // together when adding a step.
    camera.send_status(events);
    const float early = camera.zoom_progress;
    EXPECT_GE(early, 0.0f);
    EXPECT_LT(early, 1.0f);
    run_frames(camera, 60);
    camera.send_status(events);
    EXPECT_EQ(camera.zoom_progress, 1.0f);
    EXPECT_FLOAT_EQ(camera.fov_blend.get(), 0.4f);
    camera.is_zoom_key_held = false;
    // Five frames after release the view is still on its way back, so the progress must lie
    // strictly between its ends instead of dropping to 0 at once.
    run_frames(camera, 5);
    camera.send_status(events);
    EXPECT_GT(camera.zoom_progress, 0.0f);
    EXPECT_LT(camera.zoom_progress, 1.0f);
    run_frames(camera, 60);
    camera.send_status(events);
    EXPECT_EQ(camera.zoom_progress, 0.0f);
}

TEST(GameViewCamera, AShakeAddedWhileStillShakingKeepsItsSeed)
{
    c_game_view_camera camera;
    camera.add_shake(1.0f, true);
    // Lets the shake get under way, so that the second one meets a clear amplitude and not a
    // camera at rest.
    run_frames(camera, 2);
    const std::int32_t seed = camera.shake_seed;
    const float time = camera.shake_time;
    ASSERT_GT(camera.shake_amplitude, 0.01f);
    // A new seed or a restarted time would make the picture jump in the middle of the motion, so
    // both have to stay as they were.
    camera.add_shake(0.5f, true);
    EXPECT_EQ(camera.shake_seed, seed);
    EXPECT_EQ(camera.shake_time, time);
    // The rotation shakes a little, never far.
    const vx_mat3 r = camera.shake_rotation;
    EXPECT_NE(r, vx_mat3());
    // This element is the cosine between the turned and unturned x axis; staying within 0.01 of 1
    // means an angle of about 0.14 radians at most.
    EXPECT_NEAR(r.m[0], 1.0f, 1e-2f);
}

TEST(GameViewCamera, InterpolatedAnchorsBlendTranslationAndTurn)
{
    vx_mat4d a = at(0, 0, 0);
    vx_mat4d b = at(10, -4, 2);
    b.set_rotation_y(pi / 2);
    for (const float t : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(t);
        vx_mat4d out;
        c_game_view_camera::interpolate_transform(a, b, t, out);
        EXPECT_NEAR(out.m[12], 10.0 * t, 1e-9);
        EXPECT_NEAR(out.m[13], -4.0 * t, 1e-9);
        // The turn has to follow t evenly: halfway it is pi / 4. Averaging the matrices' elements
        // would give 0.5 where the cosine is 0.707, far beyond the tolerance.
        const vx_mat3 expected = vx_mat3_rotation_y(pi / 2 * t);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(out.to_mat3().m[i], expected.m[i], 1e-5f) << i;
    }
}

TEST(GameViewCamera, OrbitAndSeatedThirdPersonViews)
{
    // Orbit: 40 m back along the view from the anchor's position, the anchor's turn ignored.
    c_game_view_camera orbit;
    orbit.is_orbit = true;
    orbit.base_transform = at(5, 6, 7);
    // Rolls the anchor by one radian, so that a view which took over the anchor's turn would show
    // a tilted horizon in the check of its x axis below.
    orbit.base_transform.set_rotation_z(1.0);
    // With both anchors equal, interpolating between them cannot move the result.
    orbit.previous_base_transform = orbit.base_transform;
    orbit.build_views(1.5f, 1.0f);
    const vx_vec3d eye = orbit.view.transform.translation();
    EXPECT_NEAR(length({eye.x - 5, eye.y - 6, eye.z - 7}), 40.0, 1e-6);
    EXPECT_GT(eye.y, 6.0) << "pitched down at 0.3 the eye is above the anchor";
    EXPECT_NEAR(orbit.view.transform.column3(0).y, 0.0, 1e-6) << "no roll";

    // Seated third person: the vehicle's heading without its pitch, and the pitch reported apart.
    c_game_view_camera seated;
    seated.is_third_person = true;
    seated.is_seated = true;
    vx_mat4d anchor = at(0, 0, 0);
    vx_mat3 pitched = vx_mat3_rotation_y(pi / 2);
    pitched.multiply(vx_mat3_rotation_x(-0.4f));
    anchor.set_rotation(pitched);
    seated.base_transform = anchor;
    seated.previous_base_transform = anchor;
    seated.build_views(1.0f, 1.0f);
    const vx_vec3d forward = seated.view.transform.column3(2);
    // The anchor faces along x after its quarter turn, and the view must do so while staying
    // level. The pitch left out of it has to come back as view_pitch_offset.
    EXPECT_NEAR(forward.y, 0.0, 1e-6);
    EXPECT_NEAR(forward.x, 1.0, 1e-6);
    EXPECT_NEAR(seated.view_pitch_offset, std::asin(anchor.column3(2).y), 1e-6);
}

TEST(GameViewCamera, TheLogicsBlockIsTakenWithItsBadValuesIgnored)
{
    c_game_view_camera camera;
    logic_camera_block block;
    block.anchor = at(1, 2, 3);
    block.previous_anchor = at(0, 2, 3);
    block.max_distance = 20.0f;
    block.third_person = true;
    block.yaw_max = 0.7f;
    camera.sync_from_logic(block);
    EXPECT_EQ(camera.base_transform.m[12], 1.0);
    EXPECT_EQ(camera.max_distance, 20.0f);
    EXPECT_TRUE(camera.is_third_person);

    // Copies the good block and spoils four values, so that whatever survives the second sync must
    // have been kept from the first.
    logic_camera_block bad = block;
    bad.anchor.m[13] = std::numeric_limits<double>::quiet_NaN();
    bad.zoom_fov = nan_value;
    bad.max_distance = std::numeric_limits<float>::infinity();
    bad.yaw_max = nan_value;
    camera.sync_from_logic(bad);
    // The position's y, the maximum distance and the yaw limit still hold 2, 20 and 0.7; one bad
    // element must not let the rest of the block damage them.
    EXPECT_EQ(camera.base_transform.m[13], 2.0);
    EXPECT_EQ(camera.zoom_fov, c_game_view_camera::default_field_of_view);
    EXPECT_EQ(camera.max_distance, 20.0f);
    EXPECT_EQ(camera.yaw_max, 0.7f);

    // Turning the limited view on zeroes the angles; a free camera's start keeps them.
    camera.yaw = 1.0f;
    camera.pitch = 0.5f;
    block.limited = true;
    camera.sync_from_logic(block);
    EXPECT_EQ(camera.yaw, 0.0f);
    camera.yaw = 0.25f;
    camera.free_offset = {1, 1, 1};
    // The limited view was already on, so this sync does not turn it on again: yaw 0.25 is saved
    // for later, and the offset of an earlier flight goes back to 0.
    block.free_camera = true;
    camera.sync_from_logic(block);
    EXPECT_EQ(camera.saved_yaw, 0.25f);
    EXPECT_EQ(length(camera.free_offset), 0.0);
    // The game is left: no mode stays.
    camera.is_zoom_key_held = true;
    camera.reset_modes();
    EXPECT_FALSE(camera.is_free_camera || camera.is_third_person || camera.is_zoom_key_held);
}

TEST(GameViewCamera, TheStatusCarriesTheViewAndTheModeDistance)
{
    c_game_view_camera camera;
    camera.is_third_person = true;
    camera.base_transform = at(3, 4, 5);
    camera.previous_base_transform = camera.base_transform;
    // Runs a frame first so that the distance grows from 0; otherwise the comparison with the
    // status could pass with zero on both sides.
    run_frames(camera, 1);
    // The views have to be built before the status is sent, since it carries the position of the
    // view.
    camera.build_views(1.0f, 1.0f);
    game_to_logic_queue events;
    camera.send_status(events);
    vx_owned_ptr<c_event_game_to_logic> event;
    ASSERT_TRUE(events.pop(event));
    // The type has to be confirmed before the cast below, which checks nothing itself.
    ASSERT_EQ(event->get_type(), c_event_game_to_logic_set_camera_controller_status::type_id);
    const auto& status = static_cast<const c_event_game_to_logic_set_camera_controller_status&>(*event);
    EXPECT_EQ(status.camera_position.x, camera.view.transform.m[12]);
    EXPECT_EQ(status.mode_distance, camera.character_distance);
    EXPECT_EQ(status.current_distance, camera.distance);
    EXPECT_GT(camera.distance, 0.0f);
}

} // namespace
