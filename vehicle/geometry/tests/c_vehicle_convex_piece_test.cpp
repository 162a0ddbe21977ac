// Convex collision pieces: growth over a body's shapes, and the hulls made from a piece's box
// and planes.

#include "engine/core/tests/case_name.h"
#include "engine/physics/vx_physics_convex_hull.h"
#include "engine/physics/vx_physics_mesh.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/c_vehicle_convex_piece.h"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace
{

// One voxel to add: its shape kind and its grid cell. Kind 0 is the full block.
struct placed
{
    std::int32_t kind;
    vx_vec3i position;
};

struct piece_expect
{
    // Lowest and highest cell of the piece, both included, so a single block has min equal to max.
    vx_vec3i min;
    vx_vec3i max;
    std::vector<c_vehicle_shape_plane> planes;
    // Whether the piece carries its own hull. In the table this is true only for pieces cut by a
    // real slope plane; plain boxes and bad kinds have none.
    bool hull;
};

struct piece_case
{
    const char* name;
    std::vector<placed> shapes;
    // Shapes (by index) claimed before the build, as if an earlier piece took them.
    std::vector<std::size_t> claimed_before;
    std::vector<piece_expect> pieces;
};

// googletest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const piece_case& c, std::ostream* out)
{
    *out << c.name;
}

// Fills the box with full blocks, both corners included: {-1, 0, 2} to {1, 1, 6} gives 3 x 2 x 5 =
// 30 shapes, which growth has to merge into one piece.
std::vector<placed> box_of_blocks(vx_vec3i lo, vx_vec3i hi)
{
    std::vector<placed> out;
    for (std::int32_t x = lo.x; x <= hi.x; ++x)
        for (std::int32_t y = lo.y; y <= hi.y; ++y)
            for (std::int32_t z = lo.z; z <= hi.z; ++z)
                out.push_back({0, {x, y, z}});
    return out;
}

std::vector<placed> row_of(std::int32_t kind, std::int32_t from, std::int32_t to)
{
    std::vector<placed> out;
    for (std::int32_t x = from; x <= to; ++x)
        out.push_back({kind, {x, 0, 0}});
    return out;
}

// Plane of an unrotated kind 1 in cell (0, 0, 0): y - z = 0 through the cell's centre, with the
// solid on the side where y - z is smaller.
const c_vehicle_shape_plane wedge_plane{{0, 0, 0}, {0, 1, -1}};
// Kind 1 at (0, 1, 0): the lattice plane y - z = 1.
const c_vehicle_shape_plane raised_wedge_plane{{0, 1, 0}, {0, 1, -1}};

class ConvexPieceGrowth : public testing::TestWithParam<piece_case>
{
};

TEST_P(ConvexPieceGrowth, MakesTheExpectedPieces)
{
    const piece_case& c = GetParam();
    c_vehicle_block_shape_set set;
    // The order of adding matters: the expected pieces follow the order in which their first
    // shapes were added.
    for (const placed& p : c.shapes)
        ASSERT_NE(set.add_shape(p.kind, p.position, 0, vx_mat3i(), vx_mat3i()), nullptr);
    for (const std::size_t i : c.claimed_before)
        set.shape_list.at(std::uint32_t(i))->claimed = true;

    set.build_convex_pieces();
    // The count must match before the loop, which uses one index for both lists.
    ASSERT_EQ(set.pieces.size(), c.pieces.size());
    for (std::uint32_t i = 0; i < set.pieces.size(); ++i)
    {
        const c_vehicle_convex_piece& got = set.pieces.at(i);
        const piece_expect& want = c.pieces[i];
        EXPECT_EQ(got.min, want.min) << "piece " << i;
        EXPECT_EQ(got.max, want.max) << "piece " << i;
        ASSERT_EQ(got.planes.size(), want.planes.size()) << "piece " << i;
        // Planes are compared as geometry with shape_planes_coincide, because the same plane can
        // be given by different points on it.
        for (std::uint32_t k = 0; k < got.planes.size(); ++k)
            EXPECT_TRUE(shape_planes_coincide(got.planes.at(k), want.planes[k]))
                << "piece " << i << " plane " << k;
        EXPECT_EQ(got.hull.get() != nullptr, want.hull) << "piece " << i;
    }
    // Each shape with a kind from 0 to 41 must end up claimed, or it would be in no piece. Kinds
    // outside that range are exempt.
    for (const c_vehicle_block_shape* shape : set.shape_list)
        EXPECT_TRUE(shape->claimed || shape->kind < 0 || shape->kind > 41)
            << "unclaimed shape at " << shape->position.x << "," << shape->position.y << ","
            << shape->position.z;
}

std::vector<placed> joined(std::vector<placed> a, const std::vector<placed>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Whether a full block may join depends on the slope plane y - z = 0. The block at (0, 0, 1) spans
// y up to 0.5 and z from 0.5, so y - z is at most 0 and it lies wholly behind. The block at (1, 0,
// 0) reaches y - z = 1 and would be cut. The two grid edge rows end at 255 and -256, where growth
// must stop without wrapping or looking outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvexPieceGrowth,
    testing::Values(
        piece_case{"OneFullBlock", {{0, {4, -2, 7}}}, {}, {{{4, -2, 7}, {4, -2, 7}, {}, false}}},
        piece_case{"SolidBlock3x2x5",
                   box_of_blocks({-1, 0, 2}, {1, 1, 6}),
                   {},
                   {{{-1, 0, 2}, {1, 1, 6}, {}, false}}},
        piece_case{"RowOfWedgesAlongX", row_of(1, 0, 4), {}, {{{0, 0, 0}, {4, 0, 0}, {wedge_plane}, true}}},
        piece_case{"WedgeSeedsAboveFullBlock",
                   {{1, {0, 1, 0}}, {0, {0, 0, 0}}},
                   {},
                   {{{0, 0, 0}, {0, 1, 0}, {raised_wedge_plane}, true}}},
        piece_case{"FullBlockSeedsBelowWedge",
                   {{0, {0, 0, 0}}, {1, {0, 1, 0}}},
                   {},
                   {{{0, 0, 0}, {0, 1, 0}, {raised_wedge_plane}, true}}},
        piece_case{"ClaimedShapeStopsGrowth",
                   row_of(0, 0, 2),
                   {1},
                   {{{0, 0, 0}, {0, 0, 0}, {}, false}, {{2, 0, 0}, {2, 0, 0}, {}, false}}},
        piece_case{
            "RowStopsAtTheUpperGridEdge", row_of(0, 250, 255), {}, {{{250, 0, 0}, {255, 0, 0}, {}, false}}},
        piece_case{"RowStopsAtTheLowerGridEdge",
                   row_of(0, -256, -251),
                   {},
                   {{{-256, 0, 0}, {-251, 0, 0}, {}, false}}},
        // A full block that the wedge's plane would cut stays apart; one behind it joins.
        piece_case{"FullBlockInTheSlopesWayStaysApart",
                   {{1, {0, 0, 0}}, {0, {1, 0, 0}}},
                   {},
                   {{{0, 0, 0}, {0, 0, 0}, {wedge_plane}, true}, {{1, 0, 0}, {1, 0, 0}, {}, false}}},
        piece_case{"FullBlockBehindTheSlopeJoins",
                   {{1, {0, 0, 0}}, {0, {0, 0, 1}}},
                   {},
                   {{{0, 0, 0}, {0, 0, 1}, {wedge_plane}, true}}},
        // A voxel with a bad kind stops growth and collides nowhere, on either side of the grid.
        piece_case{"BadKindStopsGrowth",
                   joined(row_of(0, -3, -2), {{42, {-1, 0, 0}}, {0, {0, 0, 0}}, {-1, {-9, 0, 0}}}),
                   {},
                   {{{-3, 0, 0}, {-2, 0, 0}, {}, false},
                    {{-1, 0, 0}, {-1, 0, 0}, {c_vehicle_shape_plane{}}, false},
                    {{0, 0, 0}, {0, 0, 0}, {}, false},
                    {{-9, 0, 0}, {-9, 0, 0}, {c_vehicle_shape_plane{}}, false}}}),
    [](const testing::TestParamInfo<piece_case>& info) { return case_name(info.param.name); });

// Reads the points before Bullet's local scaling and widens them to double for the comparisons.
std::vector<vx_vec3d> hull_points(const c_vehicle_convex_hull& hull)
{
    std::vector<vx_vec3d> out;
    for (int i = 0; i < hull.getNumPoints(); ++i)
    {
        const btVector3& p = hull.getUnscaledPoints()[i];
        out.push_back({p.x(), p.y(), p.z()});
    }
    return out;
}

// The tolerance of 1e-5 covers float rounding and the six decimals of the expected values. The
// order of the points does not matter.
bool has_point(const std::vector<vx_vec3d>& points, const vx_vec3d& want)
{
    for (const vx_vec3d& p : points)
        if (std::fabs(p.x - want.x) < 1e-5 && std::fabs(p.y - want.y) < 1e-5 &&
            std::fabs(p.z - want.z) < 1e-5)
            return true;
    return false;
}

// Every face moves inward by 0.125 - 0.083 = 0.042 along its normal, the slope included. The slope
// becomes y - z = -0.042 x sqrt(2) = -0.059397, and at y = -0.083 that gives z = -0.023603. Three
// corners at each of two x positions make six vertices.
TEST(ConvexPieceHull, OneWedgeGivesSixVerticesInsideTheMargin)
{
    c_vehicle_block_shape_set set;
    set.add_shape(1, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
    set.build_convex_pieces();
    ASSERT_EQ(set.pieces.size(), 1u);
    ASSERT_NE(set.pieces.at(0).hull.get(), nullptr);
    const std::vector<vx_vec3d> points = hull_points(*set.pieces.at(0).hull);
    ASSERT_EQ(points.size(), 6u);
    for (const double x : {-0.083, 0.083})
    {
        EXPECT_TRUE(has_point(points, {x, -0.083, -0.023603}));
        EXPECT_TRUE(has_point(points, {x, -0.083, 0.083}));
        EXPECT_TRUE(has_point(points, {x, 0.023603, 0.083}));
    }
    // The polyhedral features are prepared: five faces.
    ASSERT_NE(set.pieces.at(0).hull->getConvexPolyhedron(), nullptr);
    EXPECT_EQ(set.pieces.at(0).hull->getConvexPolyhedron()->m_faces.size(), 5);
}

TEST(ConvexPieceHull, GentleSlopeSeedKeepsItsCutFaceOnTheSurface)
{
    c_vehicle_block_shape_set set;
    set.add_shape(6, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
    set.build_convex_pieces();
    ASSERT_EQ(set.pieces.size(), 1u);
    ASSERT_NE(set.pieces.at(0).hull.get(), nullptr);
    const std::vector<vx_vec3d> points = hull_points(*set.pieces.at(0).hull);
    // The slope 4y - z = 0.375 m stays on the block surface; the box faces sit at 0.083 m.
    for (const double x : {-0.083, 0.083})
    {
        EXPECT_TRUE(has_point(points, {x, 0.073, -0.083}));
        EXPECT_TRUE(has_point(points, {x, 0.083, -0.043}));
        EXPECT_TRUE(has_point(points, {x, 0.083, 0.083}));
        EXPECT_TRUE(has_point(points, {x, -0.083, -0.083}));
    }
    // No point may stick out past the slope; the corner checks above rule out the opposite error,
    // a slope moved inward.
    for (const vx_vec3d& p : points)
        EXPECT_LE(4.0 * p.y - p.z, 0.375 + 1e-5);
}

// The three planes do meet in a point, near (0.1, 0.005, 0.1), but the first two are less than 6
// degrees apart and the crossing is dropped as too badly conditioned. Without vertices no hull is
// made, so the slot stays null.
TEST(ConvexPieceHull, NearlyParallelPlanesGiveNoVertex)
{
    vx_vec3 tilted(1.0f, 0.1f, 0.0f);
    tilted.normalise();
    vx_ring_array<c_vehicle_hull_plane> planes;
    planes.push_back({0.1, vx_vec3(1, 0, 0)});
    planes.push_back({0.1, tilted});
    planes.push_back({0.1, vx_vec3(0, 0, 1)});
    EXPECT_EQ(convex_hull_vertices_from_planes(planes).size(), 0u);

    vx_owned_ptr<c_vehicle_convex_hull> slot;
    convex_hull_from_planes(planes, slot);
    EXPECT_EQ(slot.get(), nullptr);
}

// A failed build must not replace or free the hull already in the slot; comparing the pointer
// proves that it is the same object.
TEST(ConvexPieceHull, TooFewVerticesLeaveTheSlotAsItWas)
{
    vx_ring_array<c_vehicle_hull_plane> box;
    for (const vx_vec3 n : {vx_vec3(-1, 0, 0), vx_vec3(1, 0, 0), vx_vec3(0, -1, 0), vx_vec3(0, 1, 0),
                            vx_vec3(0, 0, -1), vx_vec3(0, 0, 1)})
        box.push_back({0.1, n});
    vx_owned_ptr<c_vehicle_convex_hull> slot;
    convex_hull_from_planes(box, slot);
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(slot->getNumPoints(), 8);
    const c_vehicle_convex_hull* before = slot.get();

    // A plane that leaves nothing of the box.
    vx_ring_array<c_vehicle_hull_plane> empty = box;
    // Points are kept where normal · p is at most the distance. This plane asks for x <= -1 while
    // the box spans -0.1 to 0.1, so no corner survives.
    empty.push_back({-1.0, vx_vec3(1, 0, 0)});
    convex_hull_from_planes(empty, slot);
    EXPECT_EQ(slot.get(), before);
}

// The inputs cover an empty list, zero normals, huge and infinite distances and a repeated plane.
// Whether a hull results is left open; only its numbers are checked.
TEST(ConvexPieceHull, DegenerateInputNeverGivesNotANumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<c_vehicle_hull_plane>> inputs = {
        {},
        {{0.0, vx_vec3()}, {0.0, vx_vec3()}, {0.0, vx_vec3()}, {0.0, vx_vec3()}},
        {{1e30, vx_vec3(1, 0, 0)},
         {-1e30, vx_vec3(0, 1, 0)},
         {1e30, vx_vec3(0, 0, 1)},
         {0.0, vx_vec3(-1, -1, -1)}},
        {{inf, vx_vec3(1, 0, 0)}, {0.1, vx_vec3(0, 1, 0)}, {0.1, vx_vec3(0, 0, 1)}, {0.1, vx_vec3(-1, 0, 0)}},
        {{0.1, vx_vec3(1, 0, 0)}, {0.1, vx_vec3(1, 0, 0)}, {0.1, vx_vec3(0, 1, 0)}, {0.1, vx_vec3(0, 0, 1)}},
    };
    for (const auto& input : inputs)
    {
        vx_ring_array<c_vehicle_hull_plane> planes;
        for (const c_vehicle_hull_plane& p : input)
            planes.push_back(p);
        for (const vx_vec3d& v : convex_hull_vertices_from_planes(planes))
        {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
        vx_owned_ptr<c_vehicle_convex_hull> slot;
        convex_hull_from_planes(planes, slot);
        // Null is an accepted result for these inputs.
        if (slot.get() != nullptr)
        {
            for (const vx_vec3d& p : hull_points(*slot))
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }

    // A piece whose plane normal is zero: its hull planes are unit and finite.
    c_vehicle_convex_piece piece;
    // A default plane has a zero normal, and plain normalisation would divide by its zero length.
    piece.planes.push_back({});
    for (const c_vehicle_hull_plane& p : convex_piece_hull_planes(piece, 0))
    {
        EXPECT_TRUE(std::isfinite(p.distance));
        EXPECT_FLOAT_EQ(p.normal.length(), 1.0f);
    }
}

// Covers both ways a hull can end: freed with its set, or moved out and freed by its new owner.
TEST(ConvexPieceHull, SetFreesHullsTakenAndNotTakenOnce)
{
    vx_owned_ptr<c_vehicle_convex_hull> taken;
    {
        c_vehicle_block_shape_set set;
        // The wedges stand apart from each other, so none can join another and each becomes a
        // piece with its own hull.
        set.add_shape(1, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
        set.add_shape(1, {0, 0, 5}, 0, vx_mat3i(), vx_mat3i());
        set.add_shape(2, {7, 0, 0}, 0, vx_mat3i(), vx_mat3i());
        set.build_convex_pieces();
        ASSERT_EQ(set.pieces.size(), 3u);
        for (const c_vehicle_convex_piece& piece : set.pieces)
            ASSERT_NE(piece.hull.get(), nullptr);
        // Moving leaves null in the piece, so the set's destructor at the end of this block has
        // nothing to free for it.
        taken = std::move(set.pieces.at(1).hull);
        EXPECT_EQ(set.pieces.at(1).hull.get(), nullptr);
    }
    // The taken hull outlives the set.
    ASSERT_NE(taken.get(), nullptr);
    EXPECT_EQ(taken->getNumPoints(), 6);
}

} // namespace
