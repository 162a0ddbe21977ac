// The compartment debug view through a recording drawer: the walks' depth limits, the volume
// walk's decisions against the sea, the meshes' shading and the opening fills, the order of the
// drawer's state, and the bounds that keep it finite.

#include "engine/core/vx_debug_drawer.h"
#include "vehicle/geometry/c_vehicle_compartment_set.h"
#include "vehicle/geometry/c_vehicle_opening_rect.h"
#include "vehicle/geometry/compartment_debug_drawing.h"
#include "vehicle/geometry/face_mesh_row.h"
#include "vehicle/geometry/hull_sample_cache.h"
#include "vehicle/geometry/sea_height_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Puts shapes and state changes into one list, so a test can check their order against each other.
// Boxes, lines and triangles are stored with the matrix applied and quads as passed; for triangles
// and quads only the first two corners are kept.
class compartment_debug_recorder final : public vx_debug_drawer
{
public:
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
    void draw_box_min_max(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b,
                          const vx_color& colour) override
    {
        calls.push_back({"box", colour, t.transform_point(a), t.transform_point(b)});
    }
    void draw_line(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b, const vx_color& colour) override
    {
        calls.push_back({"line", colour, t.transform_point(a), t.transform_point(b)});
    }
    void draw_triangle_filled(const vx_mat4d& t, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d&,
                              const vx_color& colour) override
    {
        calls.push_back({"triangle", colour, t.transform_point(a), t.transform_point(b)});
    }
    // The text joins both flags: test and write give "depth on write", test alone "depth on",
    // neither "depth off".
    void set_depth_state(bool test, bool write) override
    {
        calls.push_back(
            {std::string("depth ") + (test ? "on" : "off") + (write ? " write" : ""), {}, {}, {}});
    }
    void set_face_culling(bool on) override { calls.push_back({on ? "cull on" : "cull off", {}, {}, {}}); }
    std::vector<call> calls;
};

// The expected numbers fit one level less for each halving that brings the extent down to 8 or
// below. 20 needs two (10, 5), so 10, 7, 10 become 8, 5, 8. 1000 needs seven, which takes the
// first number to 3, while the second and third stop at 2 and 4. Only the first can fall to 0.
TEST(CompartmentDebugDrawing, DepthLimitsHalveWithTheBodysExtent)
{
    const struct
    {
        double extent;
        bool walks;
        compartment_debug_limits limits;
    } cases[] = {{0.0, true, {10, 7, 10}},
                 {8.0, true, {10, 7, 10}},
                 {20.0, true, {8, 5, 8}},
                 {1000.0, true, {3, 2, 4}},
                 {1e30, true, {0, 2, 4}},
                 // Past single precision: not finite once narrowed.
                 {1e300, false, {}},
                 {std::numeric_limits<double>::quiet_NaN(), false, {}},
                 {std::numeric_limits<double>::infinity(), false, {}}};
    for (const auto& c : cases)
    {
        compartment_debug_limits out;
        EXPECT_EQ(compartment_debug_limits_for(c.extent, out), c.walks) << c.extent;
        // When the function refuses an extent, the test makes no demand on what it left in the
        // limits.
        if (!c.walks)
            continue;
        EXPECT_EQ(out.limit, c.limits.limit) << c.extent;
        EXPECT_EQ(out.shortcut, c.limits.shortcut) << c.extent;
        EXPECT_EQ(out.surface_limit, c.limits.surface_limit) << c.extent;
    }
}

// One node of the given size against a flat sea at 0 (lowest and highest height 0).
TEST(CompartmentDebugDrawing, AVolumeNodeIsDrawnByHowDeepItLies)
{
    sea_height_grid sea;
    sea.flat = true;
    const struct
    {
        const char* name;
        double y;
        float extent;
        std::int32_t size;
        std::uint32_t boxes;
        vx_color colour;
    } cases[] = {
        {"far below: white without the grid", -200.0, 1.0f, 1024, 1, {255, 255, 255, 255}},
        {"bottom above the highest sea", 2.0, 1.0f, 1, 0, {}},
        {"leaf half under", 0.0, 1.0f, 1, 1, {127, 255, 255, 255}},
        {"leaf a quarter under", 0.5, 1.0f, 1, 1, {63, 255, 255, 255}},
        {"leaf just touching", 1.0, 1.0f, 1, 0, {}},
        {"inner node wholly under", -5.0, 1.0f, 2, 1, {255, 255, 255, 255}},
        {"no extent", -200.0, 0.0f, 1, 0, {}},
        {"negative extent", 0.0, -1.0f, 1, 0, {}},
        {"not finite", std::numeric_limits<double>::quiet_NaN(), 1.0f, 1, 0, {}},
    };
    for (const auto& c : cases)
    {
        // The share under water is (sea - y + extent) / (2 * extent), and the red channel is that
        // share of 255, rounded down. At y 0.5 and extent 1 this is 0.5 / 2 = 0.25, so 63; at y 1
        // it is 0 and nothing is drawn. The node at -200 has its top at -199, more than 100 below
        // the lowest sea, and is white at once.
        const std::vector<hull_flat_volume_node> nodes{{{0.0, c.y, 0.0}, c.extent, 1.0f, 1}};
        compartment_debug_recorder drawer;
        EXPECT_EQ(debug_draw_volume_tree(drawer, nodes, 0, sea, vx_mat4d(), c.size, 0, 10), c.boxes)
            << c.name;
        ASSERT_EQ(drawer.calls.size(), c.boxes) << c.name;
        if (c.boxes == 1)
            EXPECT_EQ(drawer.calls[0].colour, c.colour) << c.name;
    }
}

// A node straddling the sea is split into its children, each shaded on its own; the depth limit
// stops the split.
TEST(CompartmentDebugDrawing, AStraddlingNodeIsSplitUntilTheLimit)
{
    // The parent reaches from -2 to 2 and so is cut by the sea at 0. Its last number, 3, fits the
    // index just past its subtree, as 2 and 3 do for the leaves at indices 1 and 2.
    sea_height_grid sea;
    sea.flat = true;
    // A parent about the surface, a child under it and a child above, each a leaf.
    const std::vector<hull_flat_volume_node> nodes{{{0.0, 0.0, 0.0}, 2.0f, 1.0f, 3},
                                                   {{0.0, -1.5, 0.0}, 1.0f, 1.0f, 2},
                                                   {{0.0, 1.5, 0.0}, 1.0f, 1.0f, 3}};
    compartment_debug_recorder drawer;
    // The lower child gives (0 + 1.5 + 1) / 2 = 1.25, capped at 1. The upper child has its bottom
    // at 0.5, clear of the sea, and draws nothing.
    EXPECT_EQ(debug_draw_volume_tree(drawer, nodes, 0, sea, vx_mat4d(), 2, 0, 10), 1u);
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].colour, (vx_color{255, 255, 255, 255}))
        << "the child wholly under, capped at 1";
    // The box's lower corner is the centre less the extent, -1.5 - 1, which tells the child from
    // its parent, whose corner would be at -2.
    EXPECT_DOUBLE_EQ(drawer.calls[0].a.y, -2.5);
    drawer.calls.clear();
    // A limit of 0 is already reached at depth 0, so the parent is shaded itself: (0 + 2) / 4 =
    // 0.5, which gives 127.
    EXPECT_EQ(debug_draw_volume_tree(drawer, nodes, 0, sea, vx_mat4d(), 2, 0, 0), 1u);
    EXPECT_EQ(drawer.calls[0].colour, (vx_color{127, 255, 255, 255})) << "at the limit the parent is a leaf";
}

// Builds a row of one triangle. The row holds three vertices, so a last_index of 3 or more names
// one that does not exist.
vx_owned_ptr<face_mesh_row> debug_triangle_row(const vx_vec3& normal, std::uint16_t last_index = 2)
{
    auto row = vx_make_owned<face_mesh_row>();
    for (const vx_vec3& p : {vx_vec3{0, 0, 0}, vx_vec3{1, 0, 0}, vx_vec3{0, 1, 0}})
        row->vertices.push_back({p, 0xFFFFFFFFu, normal});
    for (const std::uint16_t i : {std::uint16_t{0}, std::uint16_t{1}, last_index})
        row->indices.push_back(i);
    return row;
}

TEST(CompartmentDebugDrawing, FlagsZeroStillFillTheOpeningsAtHalfStrength)
{
    c_vehicle_compartment_set set;
    // Without this flag the draw call returns with nothing recorded, openings included, as the
    // next test shows.
    set.has_first_down = true;
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>> openings;
    auto& rect = *openings.push_back(vx_make_owned<c_vehicle_opening_rect>());
    // Facing the light: (1, -5, 3) / sqrt(35) gives s = 1.
    const float root = std::sqrt(35.0f);
    rect.mesh_rows.push_back(debug_triangle_row({1.0f / root, -5.0f / root, 3.0f / root}));
    // A triangle naming a vertex past its row is dropped.
    rect.mesh_rows.push_back(debug_triangle_row({0, 1, 0}, 3));
    vx_mat4d body;
    body.set_translation({0.0, 0.0, 4.0});
    compartment_debug_recorder drawer;
    compartment_set_draw_debug(set, drawer, body, {{0, 0, 0}, {1, 1, 1}}, 0, openings, {200, 100, 50, 255});
    std::vector<std::string> kinds;
    for (const compartment_debug_recorder::call& call : drawer.calls)
        kinds.push_back(call.kind);
    // The state calls are expected even with no flag set. Just one triangle stands among them,
    // since the second row is dropped, and it is drawn with depth writes off; they are switched on
    // again at the end.
    EXPECT_EQ(kinds, (std::vector<std::string>{"depth off", "cull off", "depth on write", "cull on",
                                               "depth on", "triangle", "depth on write"}));
    const compartment_debug_recorder::call& fill = drawer.calls[5];
    // Red and green are halved, blue stays at 50, and alpha 255 / 2 is cut to 127.
    EXPECT_EQ(fill.colour, (vx_color{100, 50, 50, 127}));
    EXPECT_EQ(fill.a, vx_vec3d(0.0, 0.0, 4.0)) << "under the body transform";
}

// The flags and the opening would otherwise give it something to draw. The list must be wholly
// empty, so not even a depth or culling change may be made.
TEST(CompartmentDebugDrawing, ASetThatNeverWentDownDrawsNothing)
{
    c_vehicle_compartment_set set;
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>> openings;
    openings.push_back(vx_make_owned<c_vehicle_opening_rect>())
        ->mesh_rows.push_back(debug_triangle_row({0, 1, 0}));
    compartment_debug_recorder drawer;
    compartment_set_draw_debug(set, drawer, vx_mat4d(), {{0, 0, 0}, {1, 1, 1}}, 15, openings,
                               {255, 255, 255, 255});
    EXPECT_TRUE(drawer.calls.empty());
}

TEST(CompartmentDebugDrawing, ForcesAndTheSeaGridInTheirColours)
{
    c_vehicle_compartment_set set;
    set.has_first_down = true;
    set.physics_transform.set_translation({1.0, 2.0, 3.0});
    set.total_force = {0.0f, 10.0f, 0.0f};
    set.total_torque = {0.0f, 0.0f, 5.0f};
    // Points and velocities are matched by index, so each point pushed needs a velocity pushed
    // with it.
    set.sea_grid.points.push_back({0.0, 0.5, 0.0});
    set.sea_grid.velocities.push_back({1.0f, 0.0f, 0.0f});
    vx_ring_array<vx_owned_ptr<c_vehicle_opening_rect>> openings;
    compartment_debug_recorder drawer;
    const vx_color colour{9, 8, 7, 255};
    compartment_set_draw_debug(set, drawer, vx_mat4d(), {{0, 0, 0}, {1, 1, 1}},
                               compartment_debug_forces | compartment_debug_sea_grid, openings, colour);
    // Leaves the state changes out, so the shapes can be checked by position: sample box, its
    // velocity line, force, torque.
    std::vector<compartment_debug_recorder::call> shapes;
    for (const compartment_debug_recorder::call& call : drawer.calls)
    {
        if (call.kind == "box" || call.kind == "line")
            shapes.push_back(call);
    }
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].kind, "box");
    EXPECT_EQ(shapes[0].colour, colour);
    // The sample at (0, 0.5, 0) gets a box reaching 0.125 to each side.
    EXPECT_EQ(shapes[0].a, vx_vec3d(-0.125, 0.375, -0.125));
    EXPECT_EQ(shapes[1].b, vx_vec3d(1.0, 0.5, 0.0)) << "the sample's water velocity";
    EXPECT_EQ(shapes[2].colour, (vx_color{255, 0, 100, 255}));
    // The force line starts at the physics position and is not scaled: (1, 2, 3) + (0, 10, 0).
    EXPECT_EQ(shapes[2].b, vx_vec3d(1.0, 12.0, 3.0));
    EXPECT_EQ(shapes[3].colour, (vx_color{0, 255, 100, 255}));
}

// The decisions of the volume walk as the kept tree gives them: the same rules over the tree's own
// nodes (children in child order, nodes of weight 0 left out as the cache leaves them), each drawn
// node as its centre and colour.
struct drawn_node
{
    vx_vec3d centre;
    vx_color colour;
};

// Serves as the reference for debug_draw_volume_tree. The order of the tests matters: the two
// cheap ones against the sea's lowest and highest heights come before the height lookup, and a
// node is shaded by its share under water only if it cannot be split further. A change to the
// rules of the drawn walk has to be made here as well.
void tree_walk(const hull_volume_node& node, const sea_height_grid& sea, const vx_mat4d& t, std::int32_t size,
               std::uint32_t depth, std::uint32_t limit, std::vector<drawn_node>& out)
{
    // Written as negated comparisons so that a NaN weight or extent is rejected too.
    if (!(node.weight > 0.0f) || !(node.extent > 0.0f))
        return;
    const vx_vec3d c = t.transform_point(node.centre);
    const double r = node.extent;
    if (sea.min_height - 100.0 > c.y + r)
        return out.push_back({node.centre, {255, 255, 255, 255}});
    if (c.y - r > sea.max_height)
        return;
    // The result of the lookup is ignored, so h stays 0 if no height is written.
    float h = 0.0f;
    (void)sea.height_at(c, h);
    if (size > 1 && depth < limit)
    {
        // A node wholly under or wholly above is settled here without visiting its children; only
        // one that the surface cuts is split.
        if (h > c.y + r)
            return out.push_back({node.centre, {255, 255, 255, 255}});
        if (c.y - r > h)
            return;
        for (const vx_owned_ptr<hull_volume_node>& child : node.child)
        {
            if (child)
                tree_walk(*child, sea, t, size / 2, depth + 1, limit, out);
        }
        return;
    }
    // A deep leaf gives more than 1, and 1.25 * 255 would not fit in eight bits, hence the cap. A
    // share of 0 or less draws nothing.
    const double f = (h - c.y + r) / (2.0 * r);
    if (f > 0.0)
        out.push_back({node.centre, {static_cast<std::uint8_t>(std::min(f, 1.0) * 255.0), 255, 255, 255}});
}

TEST(CompartmentDebugDrawing, TheCacheWalkDecidesAsTheKeptTree)
{
    c_vehicle_compartment_set set;
    // The reference walk reads the volume tree after the cache has been built from it, so the
    // trees have to be kept.
    set.keep_sample_trees = true;
    std::uint32_t n = 0;
    for (std::int32_t x = -6; x <= 9; ++x)
        for (std::int32_t y = -8; y <= 5; ++y)
            for (std::int32_t z = -4; z <= 13; ++z)
            {
                // Cutting this corner out leaves an L-shaped body, so the tree is uneven and some
                // branches stay empty. Skipped cells do not advance n.
                if (x > 2 && z > 4)
                    continue;
                // Every seventh inserted cell has weight 0, which makes both walks face nodes that
                // must be left out.
                set.volume_tree.insert({x, y, z}, ++n % 7 == 0 ? 0.0f : 0.015625f);
            }
    // Both trees are finalised before the cache is built from them, the surface tree too, though
    // nothing was inserted in it.
    set.volume_tree.finalise();
    set.surface_tree.finalise();
    set.sample_cache.build(set.volume_tree, set.surface_tree);
    ASSERT_FALSE(set.sample_cache.volume_nodes.empty());
    // Size 1024 halves to 1 in ten steps, so a limit of 10 lets the walk reach single cells. A
    // limit of 6 stops it at size 16, where a cut node is shaded as a leaf.
    const struct
    {
        const char* name;
        float sea;
        std::uint32_t limit;
    } cases[] = {{"all above", -10.0f, 10},  {"cut at 0.3", 0.3f, 10}, {"cut, shallow limit", -0.6f, 6},
                 {"cut at -1.1", -1.1f, 10}, {"all under", 40.0f, 10}, {"far above", -500.0f, 10}};
    vx_mat4d body;
    body.set_translation({3.0, 0.25, -2.0});
    for (const auto& c : cases)
    {
        sea_height_grid sea;
        sea.flat = true;
        // Lowest and highest are both moved to the sea's level, because the early tests use them
        // instead of the looked-up height.
        sea.min_height = c.sea;
        sea.max_height = c.sea;
        std::vector<drawn_node> expected;
        tree_walk(set.volume_tree.root(), sea, body, 1024, 0, c.limit, expected);
        compartment_debug_recorder drawer;
        const std::uint32_t boxes =
            debug_draw_volume_tree(drawer, set.sample_cache.volume_nodes, 0, sea, body, 1024, 0, c.limit);
        ASSERT_EQ(boxes, expected.size()) << c.name;
        ASSERT_EQ(drawer.calls.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            // The midpoint of the two recorded corners gives back the node's centre. Comparing
            // index by index also demands that both walks visit nodes in the same order.
            const vx_vec3d drawn = (drawer.calls[i].a + drawer.calls[i].b) * 0.5;
            const vx_vec3d want = body.transform_point(expected[i].centre);
            EXPECT_NEAR(drawn.x, want.x, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(drawn.y, want.y, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(drawn.z, want.z, 1e-9) << c.name << " " << i;
            EXPECT_EQ(drawer.calls[i].colour, expected[i].colour) << c.name << " " << i;
        }
    }
}

} // namespace
