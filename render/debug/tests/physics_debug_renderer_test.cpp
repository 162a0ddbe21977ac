// The physics debug renderer on the real physics scene, its lines seen through the recording GL
// table: which objects each kind draws, their colours, the range, the meshes it never draws, the
// colour conversion, and that it never touches a world whose step is running or keeps a drawer.

#include "engine/core/vx_worker_thread.h"
#include "engine/physics/tests/physics_test_util.h"
#include "engine/platform/gpu/tests/gl_recorder.h"
#include "engine/platform/gpu/tests/recorded_lines.h"
#include "engine/platform/root/vx_platform_api.h"
#include "render/debug/physics_debug_pass.h"
#include "render/debug/tests/physics_debug_scene.h"
#include "render/debug/vx_physics_debug_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using rgba_1000 = std::array<std::int64_t, 4>;
// Recorded colours are whole thousandths of full intensity, so a channel of 255 compares as 1000
// and no floating-point tolerance is needed.
constexpr rgba_1000 white{1000, 1000, 1000, 1000};
constexpr rgba_1000 green{0, 1000, 0, 1000};

// The margin absorbs rounding and must stay above gContactBreakingThreshold, since the widened
// bounding box reaches that far past the sphere's own bounds and its lines still have to count.
bool inside(const std::array<double, 3>& p, const std::array<vx_vec3d, 2>& bounds, double margin = 0.05)
{
    return p[0] >= bounds[0].x - margin && p[0] <= bounds[1].x + margin && p[1] >= bounds[0].y - margin &&
           p[1] <= bounds[1].y + margin && p[2] >= bounds[0].z - margin && p[2] <= bounds[1].z + margin;
}

// Both ends must lie inside, so a line that merely crosses the bounds is not counted. The three
// axes start at the origin, outside every object's bounds, and so stay out of the counts.
bool line_inside(const recorded_line& line, const std::array<vx_vec3d, 2>& bounds)
{
    return inside(line.from, bounds) && inside(line.to, bounds);
}

class PhysicsDebugRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process; relative paths resolve from the
        // source tree from here on.
        std::filesystem::current_path(MV_SOURCE_DIR);
        ASSERT_TRUE(platform.create_line_resources(file_lock));
        // Drops the calls made while creating resources, so a test can take an empty list to mean
        // that nothing was drawn.
        recorder.calls.clear();
    }

    [[nodiscard]] std::vector<recorded_line> lines() const
    {
        // The two uniform locations tell the recorder's reader which uploads carry a line's
        // transform and which its colour, so the line resources must exist before this is called.
        return recorded_lines(recorder, platform.line_handles().world->location,
                              platform.line_handles().colour->location);
    }
    // The lines of kind `kind` with the mode of the passes.
    std::vector<recorded_line> draw(std::int32_t kind, float range = 300.0f)
    {
        // Starts each drawing from an empty record, so a test may call this repeatedly and get the
        // lines of the latest call alone. The renderer is local and lets go of the world on
        // return.
        recorder.calls.clear();
        vx_physics_debug_renderer renderer(&platform, &camera, &fixture.scene, range);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(renderer.attach());
        renderer.setDebugMode(vx_physics_debug_renderer::pass_debug_mode);
        renderer.draw_scene(kind);
        return lines();
    }
    // Lines inside the bounds, and whether all of them are of the colour.
    static std::size_t count_inside(const std::vector<recorded_line>& drawn,
                                    const std::array<vx_vec3d, 2>& bounds, const rgba_1000* colour = nullptr)
    {
        std::size_t n = 0;
        for (const recorded_line& line : drawn)
        {
            if (line_inside(line, bounds))
            {
                ++n;
                // A line of the wrong colour fails the test but is still counted; a null colour
                // skips the check.
                if (colour != nullptr)
                {
                    EXPECT_EQ(line.colour, *colour);
                }
            }
        }
        return n;
    }

    // Members are destroyed in reverse order, so the scene and then the platform go while the lock
    // and the recorder still exist.
    gl_recorder recorder;
    vx_fair_mutex file_lock;
    vx_platform_api platform;
    physics_debug_scene fixture;
    vx_camera_perspective camera = camera_looking_at({5.5, 5.0, 6.7}, {0.0, 0.0, 0.0}, 0.55f);
};

} // namespace

TEST_F(PhysicsDebugRenderer, EachKindDrawsItsObjectsAfterTheAxes)
{
    for (const std::int32_t kind : {0, 1})
    {
        // Kind 0 gives the two dynamic bodies and kind 1 the static plate. The box is asleep and
        // still belongs to kind 0, so the kind does not follow the activation state.
        SCOPED_TRACE(kind);
        const std::vector<recorded_line> drawn = draw(kind);
        // Fatal, because the loop below indexes the first three lines.
        ASSERT_GE(drawn.size(), 3u);
        const std::array<std::array<double, 3>, 3> ends = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        const std::array<rgba_1000, 3> colours = {
            {{1000, 0, 0, 1000}, {0, 1000, 0, 1000}, {0, 0, 1000, 1000}}};
        for (std::size_t axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(drawn[axis].from, (std::array<double, 3>{0, 0, 0}));
            EXPECT_EQ(drawn[axis].to, ends[axis]);
            EXPECT_EQ(drawn[axis].colour, colours[axis]);
        }
        const std::size_t sphere = count_inside(drawn, physics_debug_scene::sphere_bounds(), &white);
        const std::size_t box = count_inside(drawn, physics_debug_scene::box_bounds(), &green);
        // The static plate sleeps from the moment it joins the world.
        const std::size_t plate = count_inside(drawn, physics_debug_scene::plate_bounds(), &green);
        if (kind == 1)
        {
            EXPECT_EQ(sphere + box, 0u);
            EXPECT_EQ(plate, 12u);
        }
        else
        {
            // A box is its 12 edges; more than 12 lines shows that the sphere is drawn as a round
            // shape and not as its bounding cube.
            EXPECT_GT(sphere, 12u);
            EXPECT_EQ(box, 12u);
            EXPECT_EQ(plate, 0u);
        }
        // The three bounds do not overlap, so no line is counted twice, and an equal sum proves
        // that nothing was drawn outside the axes and the expected objects.
        EXPECT_EQ(3 + sphere + box + plate, drawn.size());
    }
}

TEST_F(PhysicsDebugRenderer, TheColourSaysTheActivationState)
{
    // The last two states, 0 and 9, match none of the tags above them and take the same red as
    // DISABLE_DEACTIVATION.
    const std::vector<std::pair<int, rgba_1000>> cases = {
        {ACTIVE_TAG, {1000, 1000, 1000, 1000}},
        {ISLAND_SLEEPING, {0, 1000, 0, 1000}},
        {WANTS_DEACTIVATION, {0, 1000, 1000, 1000}},
        {DISABLE_DEACTIVATION, {1000, 0, 0, 1000}},
        {DISABLE_SIMULATION, {1000, 1000, 0, 1000}},
        {0, {1000, 0, 0, 1000}},
        {9, {1000, 0, 0, 1000}},
    };
    for (const auto& [state, colour] : cases)
    {
        SCOPED_TRACE(state);
        // Bullet's setActivationState ignores a change once the state is DISABLE_DEACTIVATION or
        // DISABLE_SIMULATION, so without the forced call the rows after those two would still show
        // the old state.
        fixture.sphere->collision_object()->forceActivationState(state);
        // The colour is checked per line inside the count, so the count must be above zero or an
        // empty drawing would pass.
        EXPECT_GT(count_inside(draw(0), physics_debug_scene::sphere_bounds(), &colour), 0u);
    }
}

TEST_F(PhysicsDebugRenderer, AnObjectExactlyAtTheRangeIsNotDrawn)
{
    // The eye 10 m straight out from the sphere's centre.
    camera = camera_looking_at(physics_debug_scene::sphere_at + vx_vec3d(0.0, 0.0, 10.0),
                               physics_debug_scene::sphere_at, 0.55f);
    // The eye is offset along one axis, so the distance to the centre comes out as exactly 10. The
    // front of the sphere is at 9.5 and still nothing is drawn: the centre is what is measured.
    EXPECT_EQ(count_inside(draw(0, 10.0f), physics_debug_scene::sphere_bounds()), 0u);
    // The next float above 10 is enough to bring the sphere back, which pins the comparison as
    // distance strictly less than range.
    EXPECT_GT(count_inside(draw(0, std::nextafter(10.0f, 11.0f)), physics_debug_scene::sphere_bounds()), 0u);
}

TEST_F(PhysicsDebugRenderer, TriangleMeshesAreNeverDrawn)
{
    vx_physics_mesh_part part = make_floor_part(0.0f, 5.0f, 1.0f, 0.0f);
    vx_physics_mesh_group* group = fixture.scene.create_triangle_meshes_prebuilt(make_mesh_group({&part}));
    fixture.scene.execute_events();
    const std::array<vx_vec3d, 2> bounds = {vx_vec3d(-1.0, -0.1, 4.0), vx_vec3d(1.0, 0.1, 6.0)};
    // The eye is under 10 m from these bounds and the range is 300, so distance cannot be the
    // reason for an empty result.
    for (const std::int32_t kind : {0, 1})
    {
        EXPECT_EQ(count_inside(draw(kind), bounds), 0u) << kind;
    }
    // The scene outlives this function's local part, so the group built from it is removed before
    // the part goes out of scope.
    fixture.scene.destroy_triangle_meshes(group);
    fixture.scene.execute_events();
}

TEST_F(PhysicsDebugRenderer, RopesAreDrawnWhateverTheKindAndTheDistance)
{
    vx_ring_array<vx_physics_rope_anchor> anchors;
    // The near end is about 95 m from the eye, far beyond the range of 10 used below, so a range
    // test applied to ropes would leave the count at zero.
    fixture.scene.create_rope({100.0, 0.0, 0.0}, {}, {104.0, 0.0, 0.0}, {}, 8, 1.0f, anchors, 4.0f);
    fixture.scene.execute_events();
    const std::array<vx_vec3d, 2> bounds = {vx_vec3d(99.0, -1.0, -1.0), vx_vec3d(105.0, 1.0, 1.0)};
    for (const std::int32_t kind : {0, 1})
    {
        EXPECT_GT(count_inside(draw(kind, 10.0f), bounds), 0u) << kind;
    }
}

TEST_F(PhysicsDebugRenderer, TheBoundingBoxBitDrawsTheWidenedBoxInRed)
{
    recorder.calls.clear();
    {
        vx_physics_debug_renderer renderer(&platform, &camera, &fixture.scene, 300.0f);
        // With the wireframe bit unset the sphere's own outline is absent, and the lines found in
        // its bounds are those of the bounding box.
        renderer.setDebugMode(btIDebugDraw::DBG_DrawAabb);
        renderer.draw_scene(0);
    }
    // Bullet widens the box by its contact threshold on every side: with the library's default of
    // 0.02 the half extent is 0.5 + 0.02 = 0.52.
    const double r = physics_debug_scene::sphere_radius + gContactBreakingThreshold;
    const vx_vec3d c = physics_debug_scene::sphere_at;
    std::size_t red_lines = 0;
    for (const recorded_line& line : lines())
    {
        if (line_inside(line, physics_debug_scene::sphere_bounds()))
        {
            EXPECT_EQ(line.colour, (rgba_1000{1000, 0, 0, 1000}));
            for (int axis = 0; axis < 3; ++axis)
            {
                const double centre = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
                // Each line starts at a corner of the cube, so its offset from the centre is the
                // half extent on all three axes at once.
                EXPECT_NEAR(std::fabs(line.from[static_cast<std::size_t>(axis)] - centre), r, 1e-6);
            }
            ++red_lines;
        }
    }
    EXPECT_EQ(red_lines, 12u);
}

TEST(PhysicsDebugColour, ChannelsAreTheIntegerPartOfValueTimes255Clamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.745 gives 254, so the fraction is cut and
    // not rounded. Converting NaN, an infinity or 1e300 straight to an integer is undefined in
    // C++, so these must be handled before the conversion.
    const std::vector<std::pair<double, int>> cases = {{0.0, 0},  {1.0, 255},  {0.5, 127}, {0.999, 254},
                                                       {-0.5, 0}, {2.0, 255},  {nan, 0},   {inf, 255},
                                                       {-inf, 0}, {1e300, 255}};
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(vx_physics_debug_renderer::colour_channel(value), expected) << value;
    }
    EXPECT_EQ(vx_physics_debug_renderer::line_colour(btVector3(1, 0.5, 0)), (vx_color{255, 127, 0, 255}));
}

TEST_F(PhysicsDebugRenderer, BulletsCallsReachTheLineDrawer)
{
    // The renderer is not attached: the drawing callbacks work without the world, and the mode
    // starts at 0.
    vx_physics_debug_renderer renderer(&platform, &camera, &fixture.scene, 300.0f);
    EXPECT_EQ(renderer.getDebugMode(), 0);
    renderer.drawLine({1, 2, 3}, {4, 5, 6}, {1, 0.5, 0});
    renderer.drawTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.2);
    renderer.drawContactPoint({1, 1, 1}, {0, 2, 0}, 0.5, 7, {0, 1, 0});
    const std::vector<recorded_line> drawn = lines();
    // One line, three triangle edges and one contact line, in call order.
    ASSERT_EQ(drawn.size(), 5u);
    // 127 / 255 and 51 / 255, in thousandths.
    EXPECT_EQ(drawn[0].colour, (rgba_1000{1000, 498, 0, 1000}));
    EXPECT_EQ(drawn[0].to, (std::array<double, 3>{4, 5, 6}));
    const std::array<std::array<double, 3>, 3> corners = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(drawn[1 + i].from, corners[i]);
        // The modulo closes the triangle: for i = 2 the edge runs from corner 2 back to corner 0.
        EXPECT_EQ(drawn[1 + i].to, corners[(i + 1) % 3]);
        EXPECT_EQ(drawn[1 + i].colour, (rgba_1000{0, 0, 1000, 200}));
    }
    EXPECT_EQ(drawn[4].from, (std::array<double, 3>{1, 1, 1}));
    // The end is the point plus the normal as given, (1, 1, 1) + (0, 2, 0). The distance of 0.5
    // does not scale it, or the end would be at y = 2.
    EXPECT_EQ(drawn[4].to, (std::array<double, 3>{1, 3, 1}));
}

TEST_F(PhysicsDebugRenderer, ThePassDrawsWithLessOrEqualAndLeavesNoDrawerBehind)
{
    physics_debug_pass(platform, camera, fixture.scene, physics_debug_range_simulation, false);
    const auto depth = recorder.only("glDepthFunc");
    ASSERT_EQ(depth.size(), 2u);
    // The depth function is changed before the first line and put back to less after the last, so
    // later drawing finds the usual state. The checks on the first and last call prove that the
    // pair encloses everything else.
    EXPECT_EQ(depth[0].args[0], gl_const::lequal);
    EXPECT_EQ(depth[1].args[0], gl_const::less);
    EXPECT_EQ(recorder.calls.front().name, "glDepthFunc");
    EXPECT_EQ(recorder.calls.back().name, "glDepthFunc");
    EXPECT_GT(count_inside(lines(), physics_debug_scene::sphere_bounds()), 0u);
    EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), nullptr);

    recorder.calls.clear();
    // With true the pass draws what kind 1 draws: the plate's 12 edges and no sphere.
    physics_debug_pass(platform, camera, fixture.scene, physics_debug_range_editor, true);
    EXPECT_EQ(count_inside(lines(), physics_debug_scene::plate_bounds()), 12u);
    EXPECT_EQ(count_inside(lines(), physics_debug_scene::sphere_bounds()), 0u);
}

TEST_F(PhysicsDebugRenderer, DrawingUnattachedAttachesForItsLifetime)
{
    {
        vx_physics_debug_renderer renderer(&platform, &camera, &fixture.scene, 300.0f);
        renderer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
        // No attach call comes first; draw_scene takes the world itself, and the destructor at the
        // end of this block gives it back.
        renderer.draw_scene(0);
        EXPECT_TRUE(renderer.attached());
        EXPECT_GT(count_inside(lines(), physics_debug_scene::sphere_bounds(), &white), 12u);
    }
    EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), nullptr);
}

TEST_F(PhysicsDebugRenderer, ALaterRendererKeepsTheWorldWhenAnEarlierOneGoes)
{
    auto first = std::make_unique<vx_physics_debug_renderer>(&platform, &camera, &fixture.scene, 300.0f);
    ASSERT_TRUE(first->attach());
    vx_physics_debug_renderer second(&platform, &camera, &fixture.scene, 300.0f);
    ASSERT_TRUE(second.attach());
    // The world holds a single drawer, and the second attach replaced the first. A destructor that
    // cleared it unconditionally would take the world away from the second renderer.
    first.reset();
    EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), &second);
}

TEST_F(PhysicsDebugRenderer, ARendererLeftByAnExceptionDetachesItself)
{
    try
    {
        vx_physics_debug_renderer renderer(&platform, &camera, &fixture.scene, 300.0f);
        ASSERT_TRUE(renderer.attach());
        EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), &renderer);
        // Unwinding destroys the renderer before the handler runs, so the world holds no pointer
        // to a dead drawer by the time of the check below.
        throw std::runtime_error("out of the pass");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), nullptr);
}

TEST_F(PhysicsDebugRenderer, NothingIsDrawnWhileAStepIsPosted)
{
    vx_worker_thread worker("physics");
    // The world stays closed until the posted step is ended by wait_for_step, even if the worker
    // has already finished running it, so the outcome does not depend on thread timing.
    ASSERT_TRUE(fixture.scene.post_step(worker, 60, true));
    testing::internal::CaptureStdout();
    physics_debug_pass(platform, camera, fixture.scene, physics_debug_range_simulation, false);
    const std::string said = testing::internal::GetCapturedStdout();
    {
        vx_physics_debug_renderer renderer(&platform, &camera, &fixture.scene, 300.0f);
        renderer.setDebugMode(vx_physics_debug_renderer::pass_debug_mode);
        EXPECT_FALSE(renderer.attach());
        // Drawing after a refused attach must be harmless too: it leaves no GL call behind.
        renderer.draw_scene(0);
    }
    // Not even the depth function was touched, so the pass gives up before it changes any GL
    // state.
    EXPECT_TRUE(recorder.calls.empty());
    const std::string line = "physics debug view: a physics step is running; nothing drawn";
    const std::size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    // The message must appear once. If it was missing, npos + 1 wraps to 0 and this search simply
    // covers the whole text again.
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    // Ends the step while the worker, a local that is destroyed before the fixture's scene, still
    // exists.
    EXPECT_TRUE(fixture.scene.wait_for_step());
    EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), nullptr);
}

// The game view holds the ticks and waits for the posted step's run: the world at rest is drawn,
// and the step stays posted for the tick that ends it.
TEST_F(PhysicsDebugRenderer, AFinishedStepIsReadWhenTheCallerHoldsTheTicks)
{
    vx_worker_thread worker("physics");
    ASSERT_TRUE(fixture.scene.post_step(worker, 60, true));
    fixture.scene.wait_for_step_run();
    // Two separate states: the run on the worker is over, but the step is pending until it is
    // ended.
    EXPECT_TRUE(fixture.scene.step_pending());
    EXPECT_FALSE(fixture.scene.step_running());
    physics_debug_pass(platform, camera, fixture.scene, physics_debug_range_simulation, false);
    EXPECT_TRUE(recorder.calls.empty()) << "without the caller's word a posted step keeps the world closed";
    // The last argument is the caller's word that no run is in progress; it opens the world
    // although the step is still posted.
    physics_debug_pass(platform, camera, fixture.scene, physics_debug_range_simulation, false, true);
    EXPECT_FALSE(recorder.calls.empty());
    EXPECT_EQ(fixture.scene.simulation().world().getDebugDrawer(), nullptr);
    EXPECT_TRUE(fixture.scene.wait_for_step()) << "the tick still ends the step";
}
