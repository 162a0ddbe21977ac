// The compartment view's overlay through a recording drawer: what each claimed piece draws, that
// unclaimed pieces and mask bits past the table draw nothing, and where edge points land.

#include "engine/core/vx_debug_drawer.h"
#include "vehicle/geometry/c_vehicle_face_piece_node.h"
#include "vehicle/geometry/compartment_overlay.h"
#include "vehicle/geometry/voxel_orientation_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Keeps triangle corners as passed, without the matrix, so the areas are measured before any
// transform. Lines are only counted, but their colours join those of the triangles. Quads and
// boxes are ignored, and of the state calls only the on/off flags of the depth test and polygon
// offset are kept.
class recording_drawer final : public vx_debug_drawer
{
public:
    void draw_quad(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&, const vx_vec3d&,
                   const vx_color&) override
    {
    }
    void draw_box_min_max(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color&) override {}
    void draw_line(const vx_mat4d&, const vx_vec3d&, const vx_vec3d&, const vx_color& colour) override
    {
        ++lines;
        colours.push_back(colour);
    }
    void draw_triangle_filled(const vx_mat4d&, const vx_vec3d& a, const vx_vec3d& b, const vx_vec3d& c,
                              const vx_color& colour) override
    {
        triangles.push_back({a, b, c});
        colours.push_back(colour);
    }
    void set_depth_state(bool test, bool) override { depth_changes.push_back(test); }
    void set_polygon_offset(bool on, float, float) override { offsets.push_back(on); }

    int lines = 0;
    std::vector<std::array<vx_vec3d, 3>> triangles;
    std::vector<vx_color> colours;
    std::vector<bool> depth_changes;
    std::vector<bool> offsets;
};

// The length of the cross product of two edges is twice the triangle's area, whichever way the
// corners wind. Callers halve it.
double twice_area(const std::array<vx_vec3d, 3>& t)
{
    const vx_vec3d u = t[1] - t[0];
    const vx_vec3d v = t[2] - t[0];
    const vx_vec3d c{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// Full sides and slopes are filled with two triangles, a corner with one, and a quarter with one
// triangle plus three lines. The last case sets bits 58 to 63, which stand for no piece.
TEST(CompartmentOverlay, ClaimedPiecesByKind)
{
    const struct
    {
        const char* name;
        std::uint64_t present;
        std::uint64_t claimed;
        std::size_t triangles;
        int lines;
    } cases[] = {
        {"a full side", piece_mask_bit(0), piece_mask_bit(0), 2, 0},
        {"a quarter triangle", piece_mask_bit(6), piece_mask_bit(6), 1, 3},
        {"a slope", piece_mask_bit(30), piece_mask_bit(30), 2, 0},
        {"a corner", piece_mask_bit(42), piece_mask_bit(42), 1, 0},
        {"present, never claimed", piece_mask_bit(1), 0, 0, 0},
        {"bits past the table", 0, ~std::uint64_t{0} << 58, 0, 0},
    };
    for (const auto& test : cases)
    {
        c_vehicle_face_piece_node node;
        node.present = test.present;
        node.claimed = test.claimed;
        node.cell = {2, 0, -1};
        vx_ring_array<c_vehicle_face_piece_node*> nodes;
        nodes.push_back(&node);
        recording_drawer drawer;
        compartment_overlay_draw(nodes, drawer, vx_mat4d());
        EXPECT_EQ(drawer.triangles.size(), test.triangles) << test.name;
        EXPECT_EQ(drawer.lines, test.lines) << test.name;
        for (const vx_color& colour : drawer.colours)
            EXPECT_EQ(colour, vx_color(0, 100, 255, 80)) << test.name;
        // Offset and depth test are switched and put back once per draw, even in the cases where
        // no piece is drawn.
        EXPECT_EQ(drawer.offsets, (std::vector<bool>{true, false})) << test.name;
        EXPECT_EQ(drawer.depth_changes, (std::vector<bool>{false, true})) << test.name;
    }
}

TEST(CompartmentOverlay, AFullSideFillsItsShrunkSquareAndAQuarterIsSmallerThanItsFace)
{
    c_vehicle_face_piece_node node;
    // Bit 7 is a quarter of side 1, not of side 0. Present is left at 0, so it is the claimed bits
    // alone that choose what is drawn.
    node.claimed = piece_mask_bit(0) | piece_mask_bit(7);
    vx_ring_array<c_vehicle_face_piece_node*> nodes;
    nodes.push_back(&node);
    recording_drawer drawer;
    compartment_overlay_draw(nodes, drawer, vx_mat4d());
    ASSERT_EQ(drawer.triangles.size(), 3u);
    // The side's two triangles make the 0.225 m square (0.9 of a voxel).
    const double side = (twice_area(drawer.triangles[0]) + twice_area(drawer.triangles[1])) * 0.5;
    EXPECT_NEAR(side, 0.225 * 0.225, 1e-6);
    // A quarter of the face shrunk by 0.9 and again by 0.8 toward its centre.
    EXPECT_NEAR(twice_area(drawer.triangles[2]) * 0.5, 0.225 * 0.225 / 4.0 * 0.64, 1e-6);
}

TEST(CompartmentOverlay, EdgePointsSitInsideTheirFace)
{
    const voxel_orientation_table& table = voxel_orientation_table_get();
    // A full side +x: corners at 0.9 of the half voxel, pushed 0.025 m out along +x.
    const voxel_face_edge& side = table.entries[0].edges.at(0);
    // Cells are 0.25 m apart, so cell 4 lies at x = 1.0, and 0.9 of half a voxel is 0.1125. With
    // start.x at 1 the sum is 1.0 + 0.1125 + 0.025 = 1.1375. Passing false picks the edge's start.
    const vx_vec3 a = overlay_edge_point(side, {4, 0, 0}, false);
    EXPECT_NEAR(a.x, 1.0 + 0.1125 * side.start.x + 0.025, 1e-6);
    // Only the distance is checked, since the sign depends on which corner the edge starts from.
    EXPECT_NEAR(std::abs(a.y), 0.1125, 1e-6);
    EXPECT_NEAR(std::abs(a.z), 0.1125, 1e-6);
    // A slope: the push is halved along its direction.
    const voxel_face_edge& slope = table.entries[30].edges.at(0);
    // Passing true picks the edge's end. The push of 0.0125 applies to each component of the
    // direction, so a slope that leans along two axes moves along both.
    const vx_vec3 b = overlay_edge_point(slope, {0, 0, 0}, true);
    const vx_vec3i d = voxel_entry_direction(30);
    EXPECT_NEAR(b.x, 0.1125f * static_cast<float>(slope.end.x) + 0.0125f * static_cast<float>(d.x), 1e-6);
    EXPECT_NEAR(b.y, 0.1125f * static_cast<float>(slope.end.y) + 0.0125f * static_cast<float>(d.y), 1e-6);
}

TEST(CompartmentOverlay, NothingUnderATransformThatIsNotFinite)
{
    c_vehicle_face_piece_node node;
    node.claimed = piece_mask_bit(0);
    vx_ring_array<c_vehicle_face_piece_node*> nodes;
    nodes.push_back(&node);
    vx_mat4d transform;
    // One bad element is enough to refuse the whole draw. The check has to come before the polygon
    // offset is switched on, since no offset call may be recorded either.
    transform.m[12] = std::nan("");
    recording_drawer drawer;
    compartment_overlay_draw(nodes, drawer, transform);
    EXPECT_TRUE(drawer.triangles.empty());
    EXPECT_TRUE(drawer.offsets.empty());
}

} // namespace
