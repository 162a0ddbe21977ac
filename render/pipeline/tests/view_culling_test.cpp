/*
 * Checks the camera copies, frustum planes, spot cone, render origin and queue culling against
 * values worked out by hand. camera_at looks along +z with a ninety degree view by default, so the
 * expected numbers follow from short sums. The culling tests fill a c_render_queue, run
 * render_cull_queue and read back the visible bytes, the two counters and the heat box. list_cases
 * gives one adder per culled list, so a single test puts every list through the same four
 * positions. An adder returns a closure that reads its entry later, once the culling has written
 * it.
 */
#include "render/pipeline/view_culling.h"

#include "render/queue/c_render_queue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The tangent of half this angle is 1, so at depth z a square view reaches z to each side.
constexpr float half_pi = 1.5707963f;

// Looking along +z from the origin, up +y, right +x.
vx_camera_perspective camera_at(const vx_vec3d& position, float fov = half_pi)
{
    vx_camera_perspective camera;
    camera.transform.set_translation(position);
    camera.field_of_view = fov;
    // Runs after the position and field of view are set; tests that change the camera afterwards
    // call it again.
    camera.update(1.0f);
    return camera;
}

vx_aabbd box_around(const vx_vec3d& centre, double half = 0.5)
{
    return {{centre.x - half, centre.y - half, centre.z - half},
            {centre.x + half, centre.y + half, centre.z + half}};
}

void expect_plane(const vx_plane& plane, const vx_vec3& normal, double distance, const char* name)
{
    // Names the plane in a failure message, as several calls in one test share the checks below.
    SCOPED_TRACE(name);
    EXPECT_NEAR(plane.normal.x, normal.x, 1e-6);
    EXPECT_NEAR(plane.normal.y, normal.y, 1e-6);
    EXPECT_NEAR(plane.normal.z, normal.z, 1e-6);
    // The tolerance covers rounding of the expected value, while the comparison after it is exact:
    // a distance that kept its double digits would differ from its own trip through float.
    EXPECT_NEAR(plane.distance, distance, 1e-6);
    // Stored in single precision.
    EXPECT_EQ(plane.distance, static_cast<double>(static_cast<float>(plane.distance)));
}

TEST(FrustumPlanes, NinetyDegreesGivesSidesAtFortyFiveDegrees)
{
    vx_camera_perspective camera = camera_at({0, 0, 0});
    camera.near_plane = 0.5f;
    camera.far_plane = 100.0f;
    camera.update(1.0f);
    frustum_planes planes;
    frustum_planes_init(planes);
    camera_frustum_planes(planes, camera, 1.0f);
    const float s = std::sqrt(0.5f);
    expect_plane(planes[0], {0, 0, 1}, 0.5, "near");
    // A point is inside when dot(normal, p) >= distance. With the normal along -z that reads -z >=
    // -100, which holds up to z = 100.
    expect_plane(planes[1], {0, 0, -1}, -100.0, "far");
    expect_plane(planes[2], {0, -s, s}, 0.0, "top");
    expect_plane(planes[3], {s, 0, s}, 0.0, "left");
    expect_plane(planes[4], {0, s, s}, 0.0, "bottom");
    expect_plane(planes[5], {-s, 0, s}, 0.0, "right");

    // A wider aspect turns the side planes outward, not the top and bottom.
    camera_frustum_planes(planes, camera, 2.0f);
    expect_plane(planes[2], {0, -s, s}, 0.0, "top, aspect 2");
    // With near 0.5 and aspect 2 the near rectangle is 1 high and 2 wide, so the middle of its
    // left edge lies towards (-1, 0, 0.5). Up crossed with that is (0.5, 0, 1), which normalises
    // to this.
    const vx_vec3 left{1.0f / std::sqrt(5.0f), 0.0f, 2.0f / std::sqrt(5.0f)};
    expect_plane(planes[3], left, 0.0, "left, aspect 2");

    // Away from the origin the side planes pass through the camera.
    camera.transform.set_translation({10, 20, 30});
    camera.update(1.0f);
    camera_frustum_planes(planes, camera, 1.0f);
    // The dot product of the normal with (10, 20, 30) is 10 s, about 7.07; x drops out because
    // this normal has no x part.
    expect_plane(planes[2], {0, -s, s}, static_cast<float>(-20.0 * s + 30.0 * s), "top, moved");
    expect_plane(planes[0], {0, 0, 1}, 30.5, "near, moved");
}

TEST(CameraCopies, CopiesTheFieldsOfEachKind)
{
    vx_camera_perspective source = camera_at({1, 2, 3}, 0.7f);
    source.near_plane = 0.3f;
    source.far_plane = 77.0f;
    // Nothing in this test calls update on the copy, so its matrices have to match through the
    // copying alone.
    source.update(1.5f);
    vx_camera_perspective copy;
    vx_camera_perspective_construct_from(copy, source);
    EXPECT_EQ(copy.transform, source.transform);
    EXPECT_EQ(copy.view_projection, source.view_projection);
    EXPECT_EQ(copy.view_projection_d, source.view_projection_d);
    EXPECT_EQ(copy.axis_z, source.axis_z);
    EXPECT_EQ(copy.near_plane, 0.3f);
    EXPECT_EQ(copy.far_plane, 77.0f);
    EXPECT_EQ(copy.field_of_view, 0.7f);

    vx_camera_orthographic ortho;
    // The order is left, right, bottom, top. With four different values a swapped pair shows in
    // left, top or the projection.
    ortho.set_extents(-3, 4, -5, 6);
    ortho.transform.set_translation({5, 0, 0});
    ortho.update(1.0f);
    vx_camera_orthographic ortho_copy;
    vx_camera_orthographic_construct_from(ortho_copy, ortho);
    EXPECT_EQ(ortho_copy.left, -3.0f);
    EXPECT_EQ(ortho_copy.top, 6.0f);
    EXPECT_EQ(ortho_copy.projection, ortho.projection);
    EXPECT_EQ(ortho_copy.transform, ortho.transform);
}

TEST(RenderOrigin, RoundsToWholeKilometresHalvesDown)
{
    // Traced through 1000 x floor(0.5 - p / 1000): 500 gives floor(0) and origin 0, while 500.1
    // gives floor(-0.0001) and -1000. On the other side -500 gives floor(1) and 1000, so position
    // plus origin stays above -500 and reaches 500 at most.
    const struct
    {
        double position;
        double origin;
    } cases[] = {{499.9, 0},       {500, 0},         {500.1, -1000}, {1500, -1000},   {-500, 1000},
                 {1499.99, -1000}, {1500.01, -2000}, {0, 0},         {-1500.5, 2000}, {123456.7, -123000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        vx_vec3d origin;
        render_origin_from_position(origin, {c.position, 0, c.position});
        EXPECT_EQ(origin.x, c.origin);
        EXPECT_EQ(origin.z, c.origin);
        EXPECT_EQ(origin.y, 0.0);
    }
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        // Starts at 5 to show that the old value is overwritten. The valid x of 1600 would give
        // -2000 by itself, so a zero there proves that one bad component clears all three.
        vx_vec3d origin{5, 5, 5};
        render_origin_from_position(origin, {1600, bad, 0});
        EXPECT_EQ(origin, vx_vec3d());
    }
}

TEST(SpotCone, AxisEndsAtTheRangeFromTheBase)
{
    const vx_vec3d apex{0, 0, 0};
    const vx_vec3 axis{0, 0, 1};
    // The base is (0, 0, -0.5), so a range of 10 ends at z = 9.5. For (1, 0, 4) the offset from
    // the base is (1, 0, 4.5), whose cosine to the axis is about 0.976, above cos(0.5), about
    // 0.878. For (4, 0, 1) the offset (4, 0, 1.5) gives about 0.351 and falls outside.
    const struct
    {
        const char* name;
        vx_vec3d point;
        bool inside;
    } cases[] = {
        {"on the axis at the range", {0, 0, 9.5}, true},
        {"a millimetre past the range", {0, 0, 9.501}, false},
        {"at the base point", {0, 0, -0.5}, false},
        {"behind the base", {0, 0, -1}, false},
        {"inside the half angle", {1, 0, 4}, true},
        {"outside the half angle", {4, 0, 1}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spot_cone_contains_point(c.point, apex, axis, 0.5f, 10.0f), c.inside);
    }
}

// The frame camera's planes the culling will use.
frustum_planes frame_planes(const c_render_queue& queue, const vx_camera_perspective& camera, float aspect)
{
    // Repeats the camera and plane steps of render_cull_queue, so a test can take its limits from
    // the same float normals the culling compares against.
    vx_camera_perspective frame;
    render_frame_camera(frame, camera, queue.origin, aspect);
    frustum_planes planes;
    camera_frustum_planes(planes, frame, aspect);
    return planes;
}

TEST(ViewCulling, ASphereTouchingASidePlaneFromOutsideStaysVisible)
{
    auto queue = std::make_unique<c_render_queue>();
    const vx_camera_perspective camera = camera_at({0, 0, 0});
    // Index 3 is the left plane in this order; view_box_planes keeps its right plane there.
    const vx_plane left = frame_planes(*queue, camera, 1.0f)[3];
    // Centre (-1, 0, 0): its distance outside the left plane is exactly left.normal.x.
    const float radius = left.normal.x;
    queue->omni_lights.emplace_back().position = {-1.0f, 0.0f, 0.0f};
    queue->omni_lights.back().radius = radius;
    queue->omni_lights.emplace_back().position = {-1.0001f, 0.0f, 0.0f};
    queue->omni_lights.back().radius = radius;
    render_cull_queue(*queue, camera, 1.0f);
    EXPECT_EQ(queue->omni_lights.at(0).visible, 1);
    EXPECT_EQ(queue->omni_lights.at(1).visible, 0);
    EXPECT_EQ(queue->cull_tested, 2u);
    EXPECT_EQ(queue->cull_visible, 1u);
}

TEST(ViewCulling, EmptyListsCountNothingAndTheHeatBoxStaysClear)
{
    auto queue = std::make_unique<c_render_queue>();
    // Non-zero starting values tell adding from resetting: the counters keep theirs, while
    // heat_visible is cleared even when the lists are empty.
    queue->cull_tested = 7;
    queue->cull_visible = 3;
    queue->heat_visible = 1;
    render_cull_queue(*queue, camera_at({0, 0, 0}), 1.0f);
    EXPECT_EQ(queue->cull_tested, 7u);
    EXPECT_EQ(queue->cull_visible, 3u);
    EXPECT_EQ(queue->heat_visible, 0);
    // Min above max is the cleared state, in which the first point added replaces both ends.
    EXPECT_EQ(queue->heat_bounds.min, (vx_vec3d{DBL_MAX, DBL_MAX, DBL_MAX}));
    EXPECT_EQ(queue->heat_bounds.max, (vx_vec3d{-DBL_MAX, -DBL_MAX, -DBL_MAX}));

    // A heat source and a lava mesh behind the camera leave it clear too.
    queue->heat_sources.emplace_back().position = {0, 0, -50};
    queue->heat_sources.back().radius = 1;
    queue->lava_meshes.emplace_back().bounds = box_around({0, 0, -50});
    render_cull_queue(*queue, camera_at({0, 0, 0}), 1.0f);
    EXPECT_EQ(queue->heat_visible, 0);
    EXPECT_EQ(queue->cull_tested, 9u);
    EXPECT_EQ(queue->cull_visible, 3u);
}

TEST(ViewCulling, TheHeatBoxHoldsVisibleSourcesAndLavaBoxes)
{
    auto queue = std::make_unique<c_render_queue>();
    for (const float z : {40.0f, 60.0f, -60.0f})
    {
        queue->heat_sources.emplace_back().position = {1.0f, 2.0f, z};
        // The radius counts in the visibility test but not in the box: if it did, the minimum z
        // would be 38 and not 40.
        queue->heat_sources.back().radius = 2.0f;
    }
    queue->lava_meshes.emplace_back().bounds = {{-5, -1, 90}, {-3, 0, 95}};
    queue->lava_meshes.emplace_back().bounds = {{-5, -1, -90}, {-3, 0, -85}};
    render_cull_queue(*queue, camera_at({0, 0, 0}), 1.0f);
    EXPECT_EQ(queue->heat_visible, 1);
    EXPECT_EQ(queue->heat_bounds.min, (vx_vec3d{-5, -1, 40}));
    // Both kinds contribute: x and y come from the sources, z from the lava box in front of the
    // camera.
    EXPECT_EQ(queue->heat_bounds.max, (vx_vec3d{1, 2, 95}));
}

// One visible and one culled entry in each of the 24 lists, by its kind of test.
struct list_case
{
    const char* name;
    // Adds an entry around the point and gives its visible byte.
    std::function<std::function<std::uint8_t()>(c_render_queue&, const vx_vec3d&)> add;
};

template <typename Entry>
std::function<std::uint8_t()> visible_of(vx_ring_array<Entry>& list)
{
    // Call this straight after emplace_back, since it takes the last index; on an empty list the
    // subtraction would wrap around.
    const std::uint32_t index = list.size() - 1;
    // Looks the entry up on each call, so the byte is the one the latest culling wrote. The
    // closure holds a reference to the list, so the queue has to outlive it.
    return [&list, index] { return list.at(index).visible; };
}

// The member pointer is a template argument, so the lambda needs no capture and works for lists of
// different entry types that have `bounds` and `visible`.
template <auto Member>
list_case box_case(const char* name)
{
    return {name, [](c_render_queue& q, const vx_vec3d& p)
            {
                auto& list = q.*Member;
                list.emplace_back().bounds = box_around(p);
                return visible_of(list);
            }};
}

// The coordinates used here, such as -10.5, are exact in float, so narrowing does not shift an
// entry against a plane.
vx_vec3 narrow(const vx_vec3d& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Sphere entries reach 0.5 from their centre, like the half side of the boxes, so the same four
// positions suit both kinds. A list added to render_cull_queue needs an item here and a new total
// in the test that uses this.
std::vector<list_case> list_cases()
{
    using q = c_render_queue;
    return {
        box_case<&q::opaque_meshes>("opaque_meshes"),
        box_case<&q::opaque_dither_meshes>("opaque_dither_meshes"),
        box_case<&q::opaque_clip_meshes>("opaque_clip_meshes"),
        box_case<&q::opaque_anim_meshes>("opaque_anim_meshes"),
        box_case<&q::opaque_meshes_late>("opaque_meshes_late"),
        box_case<&q::tornadoes>("tornadoes"),
        box_case<&q::volcanic_ash>("volcanic_ash"),
        box_case<&q::fish_meshes>("fish_meshes"),
        box_case<&q::fish_additive_meshes>("fish_additive_meshes"),
        box_case<&q::water_surfaces>("water_surfaces"),
        box_case<&q::glass_meshes>("glass_meshes"),
        box_case<&q::glass_anim_meshes>("glass_anim_meshes"),
        box_case<&q::additive_meshes>("additive_meshes"),
        box_case<&q::lava_meshes>("lava_meshes"),
        {"shockwaves",
         [](c_render_queue& queue, const vx_vec3d& p)
         {
             auto& e = queue.shockwaves.emplace_back();
             e.position = narrow(p);
             // The culling uses this field as the radius of a shockwave's sphere.
             e.value = 0.5f;
             return visible_of(queue.shockwaves);
         }},
        box_case<&q::foliage_instances>("foliage_instances"),
        box_case<&q::foliage_instances_static>("foliage_instances_static"),
        box_case<&q::stencil_volumes>("stencil_volumes"),
        box_case<&q::height_volumes>("height_volumes"),
        box_case<&q::stencil_only_volumes>("stencil_only_volumes"),
        {"omni_lights",
         [](c_render_queue& queue, const vx_vec3d& p)
         {
             auto& e = queue.omni_lights.emplace_back();
             e.position = narrow(p);
             e.radius = 0.5f;
             return visible_of(queue.omni_lights);
         }},
        {"tube_lights",
         [](c_render_queue& queue, const vx_vec3d& p)
         {
             // Radius 0.25 and half the length 0.25 reach 0.5 from the transform's translation.
             auto& e = queue.tube_lights.emplace_back();
             e.transform.set_translation(narrow(p));
             e.radius = 0.25f;
             e.length = 0.5f;
             return visible_of(queue.tube_lights);
         }},
        box_case<&q::spot_lights>("spot_lights"),
        {"heat_sources",
         [](c_render_queue& queue, const vx_vec3d& p)
         {
             auto& e = queue.heat_sources.emplace_back();
             e.position = narrow(p);
             e.radius = 0.5f;
             return visible_of(queue.heat_sources);
         }},
    };
}

TEST(ViewCulling, EveryCulledListTestsItsEntriesAndCounts)
{
    auto queue = std::make_unique<c_render_queue>();
    // The camera 2 km out: entries are camera-relative, the origin puts them near 0.
    const vx_vec3d eye{2000, 0, 0};
    // Gives (-2000, 0, 0), since 0.5 - 2 floors to -2; adding that to the eye puts the frame
    // camera at 0.
    render_origin_from_position(queue->origin, eye);
    const auto cases = list_cases();
    ASSERT_EQ(cases.size(), 24u);
    struct placed
    {
        std::string name;
        std::function<std::uint8_t()> ahead;
        std::function<std::uint8_t()> touching_left;
        std::function<std::uint8_t()> beside;
        std::function<std::uint8_t()> behind;
    };
    std::vector<placed> entries;
    // The left plane keeps points where 0.707 x (x + z) >= 0. The box at x = -10.5 has its best
    // corner at x = -10, z = 10.5 and passes; a sphere there has its centre 0.354 outside, within
    // its reach of 0.5. At x = -12 the best corner is x = -11.5, z = 10.5 and fails, as does a
    // sphere 1.414 outside.
    for (const list_case& c : cases)
    {
        // Relative to the origin: the camera sits at (0, 0, 0).
        entries.push_back({c.name, c.add(*queue, {0, 0, 10}), c.add(*queue, {-10.5, 0, 10}),
                           c.add(*queue, {-12, 0, 10}), c.add(*queue, {0, 0, -10})});
    }
    // Entries the culling never looks at keep what their add gave them.
    queue->shadow_casters.emplace_back().bounds = box_around({0, 0, -10});
    queue->sky_meshes.emplace_back().bounds = box_around({0, 0, -10});

    render_cull_queue(*queue, camera_at(eye), 1.0f);
    for (const placed& e : entries)
    {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.ahead(), 1);
        EXPECT_EQ(e.touching_left(), 1) << "reaching just inside the left plane";
        EXPECT_EQ(e.beside(), 0) << "outside the left plane only";
        EXPECT_EQ(e.behind(), 0);
    }
    // Each list has four entries, of which ahead and touching_left are kept: 96 tested and 48
    // visible.
    EXPECT_EQ(queue->cull_tested, 24u * 4u);
    EXPECT_EQ(queue->cull_visible, 24u * 2u);
    EXPECT_EQ(queue->shadow_casters.at(0).visible, 1);
    EXPECT_EQ(queue->sky_meshes.at(0).visible, 1);

    // The counters add up over calls; nothing resets them.
    render_cull_queue(*queue, camera_at(eye), 1.0f);
    EXPECT_EQ(queue->cull_tested, 2u * 24u * 4u);
    EXPECT_EQ(queue->cull_visible, 2u * 24u * 2u);
}

TEST(ViewCulling, TheQueueAspectReplacesTheScreensWhenSet)
{
    auto queue = std::make_unique<c_render_queue>();
    // At 45 degrees off the axis: inside a view twice as wide, outside a square one.
    queue->omni_lights.emplace_back().position = {-15.0f, 0.0f, 10.0f};
    // In a square view the left plane gives 0.707 x (-15 + 10) + 0.1, about -3.44, so the light is
    // culled. At aspect 2 the normal is (1, 0, 2) / sqrt(5), and (-15 + 20) / 2.236 is already
    // about 2.24, so it is visible.
    queue->omni_lights.back().radius = 0.1f;
    render_cull_queue(*queue, camera_at({0, 0, 0}), 1.0f);
    EXPECT_EQ(queue->omni_lights.at(0).visible, 0);
    render_cull_queue(*queue, camera_at({0, 0, 0}), 2.0f);
    EXPECT_EQ(queue->omni_lights.at(0).visible, 1);
    // A non-zero override makes the queue's ratio of 1 win over the screen's 2, so the light is
    // culled again.
    queue->aspect_override = 1;
    queue->aspect_ratio = 1.0f;
    render_cull_queue(*queue, camera_at({0, 0, 0}), 2.0f);
    EXPECT_EQ(queue->omni_lights.at(0).visible, 0);
}

} // namespace
