// A body's developer overlay through a recording drawer: its order and colours, the rectangles of
// openings and seals, and the arc's bounds.

#include "definitions/c_component_definition.h"
#include "engine/core/vx_debug_drawer.h"
#include "vehicle/bodies/body_debug_overlay.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/bodies/c_vehicle_tread_loop.h"
#include "vehicle/bodies/tests/body_tick_fixture.h"
#include "vehicle/components/c_scene_vehicle_component_wheel_advanced.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/face_mesh_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Checks what a body's debug overlay draws by handing it a drawer that stores each call instead of
// rendering it. The tests build a body by filling its fields, draw it, then read the stored list
// either by position or by filtering on kind and colour. Reading by position relies on the
// overlay's order: three axis lines, three centre of mass lines, then the parts the body has. The
// arc and shade helpers are also called directly, with tables of ordinary, out of range and
// non-finite inputs.
class recording_drawer final : public vx_debug_drawer
{
public:
    // One recorded call. Whether a and b are already transformed depends on the kind: lines,
    // triangles and filled boxes store points after the matrix, while quads and outlined boxes
    // store them as passed.
    struct call
    {
        std::string kind;
        vx_color colour;
        vx_vec3d a;
        vx_vec3d b;
    };
    void draw_quad(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d&, const vx_vec3d&,
                   const vx_color& colour) override
    {
        calls.push_back({"quad", colour, a, b});
    }
    // The matrix is ignored, so a test that compares a "box" sees the corners in the space the
    // caller gave them.
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b,
                          const vx_color& colour) override
    {
        calls.push_back({"box", colour, a, b});
    }
    void draw_line(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b, const vx_color& colour) override
    {
        calls.push_back({"line", colour, t.transform_point(a), t.transform_point(b)});
    }
    // Only the first two of the three corners are kept, so a test on triangles can check two
    // points of each and never the third.
    void draw_triangle_filled(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d&,
                              const vx_color& colour) override
    {
        calls.push_back({"triangle", colour, t.transform_point(a), t.transform_point(b)});
    }
    // Both corners go through the matrix separately. Under a rotation they remain opposite corners
    // but need not be the minimum and maximum any more.
    void draw_box_min_max_filled(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b,
                                 const vx_color& colour) override
    {
        calls.push_back({"filled box", colour, t.transform_point(a), t.transform_point(b)});
    }
    // In call order, which the tests that index into it depend on.
    std::vector<call> calls;
};

// Expected colours as red, green, blue, alpha. A colour does not identify a part by itself: red
// stands for an unsealed seal, a spray point in state 0, the start of an arc and a fire, so tests
// also use position or kind.
constexpr vx_color cyan{0, 255, 255, 255};
constexpr vx_color magenta{255, 0, 255, 255};
constexpr vx_color yellow{255, 255, 0, 255};
constexpr vx_color red{255, 0, 0, 255};

// The opening is added to the body before the seal, yet the seal's lines are expected first: the
// order comes from the overlay, not from the order of setup.
TEST(BodyDebugOverlay, AxesThenTheCentreOfMassCrossThenSealsAndOpenings)
{
    c_scene_vehicle_body body;
    body.centre_of_mass = {0.5f, 0.0f, 0.0f};
    auto& opening = *body.openings.push_back(vx_make_owned<c_vehicle_opening_rect>());
    opening.base = {0, 0, 0};
    opening.side = {1, 0, 0};
    opening.up = {0, 1, 0};
    opening.normal = {0, 0, 1};
    // Extents are stored as the cell count less one, so 1 means two cells of 0.25 m, which gives
    // the 0.5 m width checked below.
    opening.side_extent = 1;
    auto& seal = *body.door_seals.push_back(vx_make_owned<c_vehicle_opening_seal>());
    seal.side = {0, 0, 1};
    seal.up = {0, 1, 0};
    seal.normal = {1, 0, 0};
    vx_mat4d vehicle;
    vehicle.set_translation({10.0, 0.0, 0.0});
    recording_drawer drawer;
    body_draw_debug(body, drawer, vehicle, false, 0);
    // Three axes, three cross lines, four seal edges and four opening edges. This must be an
    // ASSERT, because the checks below index up to 13 and would read past the end of a shorter
    // list.
    ASSERT_EQ(drawer.calls.size(), 3u + 3u + 4u + 4u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(drawer.calls[i].colour, cyan) << i;
        EXPECT_EQ(drawer.calls[i + 3].colour, magenta) << i;
    }
    // The axes run from -1 to 1 under the vehicle transform; the cross sits at the centre of mass.
    EXPECT_EQ(drawer.calls[0].a, vx_vec3d(9.0, 0.0, 0.0));
    EXPECT_EQ(drawer.calls[0].b, vx_vec3d(11.0, 0.0, 0.0));
    // The centre of mass at 0.5 lands at x = 10.5 under the vehicle, and the cross reaches 1 m to
    // each side, so its first line starts at 9.5.
    EXPECT_EQ(drawer.calls[3].a, vx_vec3d(9.5, 0.0, 0.0));
    for (std::size_t i = 6; i < 10; ++i)
        EXPECT_EQ(drawer.calls[i].colour, red) << "an unsealed seal";
    for (std::size_t i = 10; i < 14; ++i)
        EXPECT_EQ(drawer.calls[i].colour, yellow) << "an opening";
    // The opening of two cells along x: 0.5 m wide on the face at z = 0.125.
    EXPECT_NEAR(drawer.calls[10].b.x - drawer.calls[10].a.x, 0.5, 1e-9);
    // The base cell is centred on z = 0 and the normal is +z, so the face lies half a 0.25 m cell
    // out, at 0.125.
    EXPECT_NEAR(drawer.calls[10].a.z, 0.125, 1e-9);
}

// Even an empty body normally gets its six axis and cross lines, so an empty list shows that the
// whole overlay was left out. One NaN component is enough for that.
TEST(BodyDebugOverlay, ANonFiniteTransformDrawsNothing)
{
    c_scene_vehicle_body body;
    vx_mat4d vehicle;
    vehicle.set_translation({std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0});
    recording_drawer drawer;
    body_draw_debug(body, drawer, vehicle, false, 0);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST(BodyDebugOverlay, ArcsAreBoundedAndFadeFromRedToGreen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = std::numbers::pi_v<float>;
    // An angle that is zero, negative or not finite draws nothing, and neither does a zero or NaN
    // axis. A quarter turn takes 6 lines; at that rate a full turn would need 24, but it gets 20,
    // the same as 100 rad, so the count is capped.
    const struct
    {
        float angle;
        vx_vec3 axis;
        std::uint32_t lines;
    } cases[] = {
        {0.0f, {0, 1, 0}, 0},    {-1.0f, {0, 1, 0}, 0},     {nan, {0, 1, 0}, 0},
        {inf, {0, 1, 0}, 0},     {pi * 0.5f, {0, 1, 0}, 6}, {2.0f * pi, {0, 1, 0}, 20},
        {100.0f, {0, 1, 0}, 20}, {1.0f, {0, 0, 0}, 0},      {1.0f, {nan, 0, 0}, 0},
    };
    for (const auto& test : cases)
    {
        // A new drawer for each case, so that the call count belongs to that case alone.
        recording_drawer drawer;
        const std::uint32_t drawn = draw_debug_arc(drawer, vx_mat4d(), test.axis, test.angle,
                                                   {1.0f, 0.0f, 0.0f}, 0.5f, {0.0, 0.0, 0.0});
        EXPECT_EQ(drawn, test.lines) << test.angle;
        ASSERT_EQ(drawer.calls.size(), test.lines) << test.angle;
        // The zero cases stop here, since front() on an empty vector is undefined.
        if (test.lines == 0)
            continue;
        EXPECT_EQ(drawer.calls.front().colour, red);
        // The axis is y, so the arc lies in the xz plane and the distance from the origin in x and
        // z is the radius, 0.5.
        EXPECT_NEAR(std::hypot(drawer.calls.front().a.x, drawer.calls.front().a.z), 0.5, 1e-6);
        const vx_vec3d along = drawer.calls.front().b - drawer.calls.front().a;
        // The length is 0.2 m whatever the angle. The lines are not chords of the arc: six equal
        // steps of a quarter turn at radius 0.5 would give chords of about 0.13 m.
        EXPECT_NEAR(std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z), 0.2, 1e-6);
    }
    recording_drawer quarter;
    (void)draw_debug_arc(quarter, vx_mat4d(), {0, 1, 0}, pi * 0.5f, {1.0f, 0.0f, 0.0f}, 1.0f, {});
    // The last line need not be pure green, only within 5 of full green.
    EXPECT_GE(quarter.calls.back().colour.g, 250);
}

TEST(BodyDebugOverlay, SprayStripPointsAreBoxesByStateJoinedInGreen)
{
    c_scene_vehicle_body body;
    vx_shared_ptr<particle_strip> strip = vx_make_shared<particle_strip>();
    // State 7 stands for values beyond the known ones and is expected in white, like state 2.
    const struct
    {
        std::int32_t state;
        vx_color colour;
    } points[] = {{0, red}, {1, {0, 255, 0, 255}}, {2, {255, 255, 255, 255}}, {7, {255, 255, 255, 255}}};
    double x = 0.0;
    for (const auto& point : points)
    {
        // The reference holds only until the next emplace_back, which may move the points, so it
        // is used within this pass and not kept.
        particle_strip_point& added = strip->points.emplace_back();
        added.position = {x, 3.0, 0.0};
        added.state = point.state;
        x += 1.0;
    }
    // A point that is not finite is left out, and the next joins the last one drawn.
    strip->points.emplace_back().position = {std::numeric_limits<double>::infinity(), 0.0, 0.0};
    // x is 4 after the loop, so this point continues the row beyond the infinite one.
    strip->points.emplace_back().position = {x, 3.0, 0.0};
    body.particle_strips.strips.push_back(strip);
    vx_mat4d vehicle;
    vehicle.set_translation({100.0, 0.0, 0.0});
    recording_drawer drawer;
    body_draw_debug(body, drawer, vehicle, false, 0);
    std::vector<recording_drawer::call> boxes;
    std::vector<recording_drawer::call> joins;
    for (const recording_drawer::call& call : drawer.calls)
    {
        // This body has no physics object, whose outline would also be recorded as "box", so the
        // boxes counted here are all spray points.
        if (call.kind == "box")
            boxes.push_back(call);
        else if (call.kind == "line" && call.a.y == 3.0)
            joins.push_back(call);
    }
    // Four points from the table and the last finite one; the infinite point adds none.
    ASSERT_EQ(boxes.size(), 5u);
    for (std::size_t i = 0; i < std::size(points); ++i)
        EXPECT_EQ(boxes[i].colour, points[i].colour) << i;
    // World coordinates, half a metre wide: the vehicle transform does not move them.
    EXPECT_EQ(boxes[0].a, vx_vec3d(-0.25, 2.75, -0.25));
    EXPECT_EQ(boxes[0].b, vx_vec3d(0.25, 3.25, 0.25));
    // Five drawn points in a row make four joins. Lines are recorded after their matrix, so the x
    // values of 3 and 4 below also show that the vehicle's 100 m offset was not applied.
    ASSERT_EQ(joins.size(), 4u);
    for (const recording_drawer::call& join : joins)
        EXPECT_EQ(join.colour, (vx_color{0, 255, 0, 255}));
    EXPECT_EQ(joins.back().a, vx_vec3d(3.0, 3.0, 0.0));
    EXPECT_EQ(joins.back().b, vx_vec3d(4.0, 3.0, 0.0));
}

TEST(BodyDebugOverlay, OnlyOpenCompartmentOpeningsAreOutlinedInYellowLast)
{
    c_scene_vehicle_body body;
    c_vehicle_opening_rect open_rect;
    open_rect.open = true;
    c_vehicle_opening_rect shut_rect;
    // These rectangles are not added to body.openings, so the four yellow lines can only come from
    // the compartment openings.
    for (c_vehicle_opening_rect* rect : {&open_rect, &shut_rect})
    {
        auto& opening = *body.compartments.openings.push_back(vx_make_owned<c_vehicle_compartment_opening>());
        opening.rect = rect;
        // The corners run round the outline, so the second edge, call 7, starts at the second
        // corner (1, 0, 0), moved to z = 5 by the vehicle.
        opening.corners = {vx_vec3{0, 0, 0}, vx_vec3{1, 0, 0}, vx_vec3{1, 1, 0}, vx_vec3{0, 1, 0}};
    }
    // One without a rectangle draws nothing.
    body.compartments.openings.push_back(vx_make_owned<c_vehicle_compartment_opening>());
    vx_mat4d vehicle;
    vehicle.set_translation({0.0, 0.0, 5.0});
    recording_drawer drawer;
    body_draw_debug(body, drawer, vehicle, false, 0);
    ASSERT_EQ(drawer.calls.size(), 3u + 3u + 4u);
    for (std::size_t i = 6; i < 10; ++i)
    {
        EXPECT_EQ(drawer.calls[i].colour, yellow);
        EXPECT_EQ(drawer.calls[i].a.z, 5.0) << "under the body's transform";
    }
    EXPECT_EQ(drawer.calls[7].a, vx_vec3d(1.0, 0.0, 5.0));
}

// The shade is value x 255 cut to a whole number: 0.5 gives 127.5 and so 127. Infinities clamp to
// the ends of the range like other large values, but NaN has no nearest end and is expected as 0.
TEST(BodyDebugOverlay, ShadesAreClampedAndNaNIsBlack)
{
    const struct
    {
        float value;
        std::uint8_t shade;
    } cases[] = {{0.0f, 0},
                 {0.5f, 127},
                 {1.0f, 255},
                 {4.0f, 255},
                 {-1.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 255},
                 {-std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(debug_overlay_shade(c.value), c.shade) << c.value;
}

// A square loop of four wheels 2 m apart turning about z, under a physics object at x = 50: its
// vertices get arcs, markers, segments and circles; its 24 links boxes by index, filled on the arcs.
TEST(BodyDebugOverlay, TreadLoopsShowTheirPathAndLinks)
{
    // The definition and the wheel are declared before the body, so they outlive it and the
    // pointers to them stay valid.
    c_component_definition definition;
    definition.wheel_wishbone_length = 0.5f;
    c_scene_vehicle_component_wheel_advanced wheel;
    wheel.definition = &definition;
    c_scene_vehicle_body body;
    std::unique_ptr<vx_physics_scene_object_box> object = loose_physics_object({50.0, 0.0, 0.0});
    body.physics_object = object.get();
    auto& loop = *body.tread_loops.push_back(vx_make_owned<c_vehicle_tread_loop>());
    loop.wheels.push_back(&wheel);
    const vx_vec3d corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // Each normal is that of the edge leaving its corner: the edge from (0, 0) to (2, 0) faces -y.
    // Four quarter turns close the loop.
    const vx_vec3d outward[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        loop.vertex_positions.push_back(corners[k]);
        loop.vertex_normals.push_back(outward[k]);
        loop.vertex_binormals.push_back({0, 0, 1});
        loop.vertex_angles.push_back(static_cast<float>(std::numbers::pi / 2));
        loop.vertex_frames.push_back(vx_mat3{});
        loop.edge_link_counts.push_back(4.0f);
    }
    // The field holds the link count plus 8. Of the 24 links, four on each of the four edges make
    // 16, which leaves 8 for the arcs, two on each.
    loop.link_count_plus_8 = 24 + 8;
    recording_drawer drawer;
    body_draw_debug(body, drawer, vx_mat4d(), true, 0);
    std::size_t filled = 0;
    std::size_t outlined = 0;
    std::size_t segments = 0;
    for (const recording_drawer::call& call : drawer.calls)
    {
        filled += call.kind == "filled box" ? 1 : 0;
        outlined += call.kind == "box" ? 1 : 0;
        // Picks out the runs between wheels: yellow lines in the loop's plane whose length is the
        // full 2 m. The length test drops other, shorter yellow lines.
        if (call.kind == "line" && call.colour == yellow && std::abs(call.a.z) < 1e-9 &&
            std::abs(std::hypot(call.b.x - call.a.x, call.b.y - call.a.y) - 2.0) < 1e-9)
        {
            ++segments;
            // The vehicle matrix passed in is the identity, so an x of 50 or more can only come
            // from the physics object's transform.
            EXPECT_GE(call.a.x, 50.0 - 1e-9) << "under the physics transform";
        }
    }
    EXPECT_EQ(filled, 8u) << "two links on each quarter-turn arc";
    // The physics box and the sixteen links of the runs.
    EXPECT_EQ(outlined, 1u + 16u);
    EXPECT_EQ(segments, 4u);

    // A lead wheel whose turn is not finite places no link; the path is still drawn.
    wheel.prev_rotation = std::numeric_limits<float>::quiet_NaN();
    // Without this, the filled boxes of the first draw would still be in the list and fail the
    // check below.
    drawer.calls.clear();
    body_draw_debug(body, drawer, vx_mat4d(), true, 0);
    for (const recording_drawer::call& call : drawer.calls)
        EXPECT_NE(call.kind, "filled box");
    // The object was declared after the body and is destroyed first, so the pointer is cleared to
    // keep the body from holding a dangling one during its own destruction.
    body.physics_object = nullptr;
}

// The compartment view fills the body's opening rectangles in the colour of its index; a static
// main body (the skip flag) leaves it out.
TEST(BodyDebugOverlay, CompartmentViewInTheBodysColourUnlessSkipped)
{
    c_scene_vehicle_body body;
    body.compartments.has_first_down = true;
    auto& rect = *body.openings.push_back(vx_make_owned<c_vehicle_opening_rect>());
    auto& row = *rect.mesh_rows.push_back(vx_make_owned<face_mesh_row>());
    // 1 + 25 + 9 = 35, so dividing by this root makes the normal (1, -5, 3) unit length.
    const float root = std::sqrt(35.0f);
    // The vertices are white, unlike the expected fills, so a fill that took its colour from the
    // mesh would fail.
    for (const vx_vec3& p : {vx_vec3{0, 0, 0}, vx_vec3{1, 0, 0}, vx_vec3{0, 1, 0}})
        row.vertices.push_back({p, 0xFFFFFFFFu, {1.0f / root, -5.0f / root, 3.0f / root}});
    for (const std::uint16_t i : {0, 1, 2})
        row.indices.push_back(i);
    // Index 1 appears with and without the skip flag, so the flag alone accounts for the missing
    // fill. The colour in the skipped case is a placeholder and is not compared.
    const struct
    {
        std::uint32_t index;
        bool skip;
        std::size_t fills;
        vx_color colour;
    } cases[] = {{0, false, 1, {128, 128, 255, 127}},
                 {1, false, 1, {128, 0, 0, 127}},
                 {10, false, 1, {0, 0, 255, 127}},
                 {1, true, 0, {}}};
    for (const auto& c : cases)
    {
        recording_drawer drawer;
        body_draw_debug(body, drawer, vx_mat4d(), c.skip, c.index);
        std::vector<recording_drawer::call> fills;
        for (const recording_drawer::call& call : drawer.calls)
        {
            if (call.kind == "triangle")
                fills.push_back(call);
        }
        ASSERT_EQ(fills.size(), c.fills) << c.index;
        if (c.fills == 1)
            EXPECT_EQ(fills[0].colour, c.colour) << c.index;
    }
}

// A burning full side: its square pulled a fifth of the way in, two red triangles from the map,
// then the same two in orange as an active node; nothing of the fires under a non-finite body.
TEST(BodyDebugOverlay, FiresFillTheirSurfacesRedThenTheActiveOnesOrange)
{
    c_scene_vehicle_body body;
    // Cell 4 along x is centred at 4 x 0.25 = 1 m. The call also receives the active node list,
    // which is why the one burning side is drawn twice, giving four triangles.
    ASSERT_TRUE(body.fires.outer_map.ignite({4, 0, 0}, 0, body.fires.active_nodes));
    recording_drawer drawer;
    // The skip flag is set, so the compartment view adds no triangles and those found come from
    // the fires.
    body_draw_debug(body, drawer, vx_mat4d(), true, 0);
    std::vector<recording_drawer::call> fills;
    for (const recording_drawer::call& call : drawer.calls)
    {
        if (call.kind == "triangle")
            fills.push_back(call);
    }
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(fills[0].colour, red);
    EXPECT_EQ(fills[1].colour, red);
    EXPECT_EQ(fills[2].colour, (vx_color{255, 165, 0, 255}));
    EXPECT_EQ(fills[3].colour, (vx_color{255, 165, 0, 255}));
    // The side's corners lie 0.125 m from the voxel centre (1, 0, 0) on each side axis; pulled in,
    // 0.1 m.
    for (const recording_drawer::call& fill : fills)
    {
        for (const vx_vec3d& p : {fill.a, fill.b})
        {
            const vx_vec3d d = p - vx_vec3d{1.0, 0.0, 0.0};
            int on_edge = 0;
            for (const double v : {d.x, d.y, d.z})
                on_edge += std::abs(std::abs(v) - 0.1) < 1e-9 ? 1 : 0;
            // The two axes across the side must sit at 0.125 x 0.8 = 0.1. The third, along the
            // side's normal, must not: a count of three would mean the side had been pulled
            // towards the voxel centre as well.
            EXPECT_EQ(on_edge, 2) << p.x << " " << p.y << " " << p.z;
        }
    }
}

} // namespace
