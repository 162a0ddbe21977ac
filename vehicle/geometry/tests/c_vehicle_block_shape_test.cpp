// Block collision shapes: the record of each kind, its corners and plane under turns and
// mirrors, and the two plane tests.

#include "engine/core/tests/case_name.h"
#include "vehicle/geometry/block_shape_kind_log.h"
#include "vehicle/geometry/c_vehicle_block_shape.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/tests/block_shape_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

// Kind, position and mirror go in, the rest is the record expected back. The point is a lattice
// point of the whole grid and not an offset in the voxel: the half slope at (2, 3, 5) has (2, 3,
// 4), one step below its voxel in z.
struct shape_case
{
    const char* name;
    std::int32_t kind;
    vx_vec3i position;
    std::uint8_t mirror;
    bool cut;
    vx_vec3i point;
    vx_vec3i normal;
    std::int32_t corners;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const shape_case& c, std::ostream* out)
{
    *out << c.name;
}

class BlockShapeRecord : public testing::TestWithParam<shape_case>
{
};

// Both turns are the identity, so position and mirror alone move the plane. Going through a set
// rather than a bare shape also proves that the map, the list and the returned pointer refer to
// one record.
TEST_P(BlockShapeRecord, HoldsPlaneAndCornerCount)
{
    const shape_case& c = GetParam();
    c_vehicle_block_shape_set set;
    c_vehicle_block_shape* shape = set.add_shape(c.kind, c.position, c.mirror, vx_mat3i(), vx_mat3i());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(set.find(c.position), shape);
    ASSERT_EQ(set.shape_list.size(), 1u);
    EXPECT_EQ(set.shape_list.at(0), shape);
    EXPECT_EQ(shape->position, c.position);
    EXPECT_EQ(shape->kind, c.kind);
    EXPECT_EQ(shape->cut, c.cut);
    EXPECT_EQ(shape->plane.point, c.point);
    EXPECT_EQ(shape->plane.normal, c.normal);
    EXPECT_EQ(shape->corner_count, c.corners);
    EXPECT_FALSE(shape->claimed);
    // Slots past the count have to read as zero, not as leftovers.
    for (std::int32_t i = shape->corner_count; i < block_shape_max_corners; ++i)
    {
        EXPECT_EQ(shape->corners[std::size_t(i)], vx_vec3()) << "slot " << i;
    }
}

// Kinds outside the table still give a record instead of null: cut, with a zero plane and no
// corners. A full block has the same zero plane and corner count, so only the cut flag and the
// kind tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockShapeRecord,
    testing::Values(shape_case{"FullBlock", 0, {3, -4, 5}, 0, false, {}, {}, 0},
                    shape_case{"WedgeAtOrigin", 1, {0, 0, 0}, 0, true, {0, 0, 0}, {0, 1, -1}, 6},
                    shape_case{"HalfSlopeAt2_3_5", 4, {2, 3, 5}, 0, true, {2, 3, 4}, {0, 2, -1}, 8},
                    // x-mirror: plane corner x 1 -> 0, normal x negated.
                    shape_case{"CornerMirroredX", 2, {0, 0, 0}, 1, true, {0, 0, 0}, {1, 1, -1}, 4},
                    shape_case{"InvertedCornerMirroredX", 3, {0, 0, 0}, 1, true, {1, 0, 0}, {1, 1, -1}, 7},
                    shape_case{"KindAbove41", 42, {1, 1, 1}, 0, true, {}, {}, 0},
                    shape_case{"KindMinus1", -1, {1, 1, 1}, 0, true, {}, {}, 0}),
    [](const testing::TestParamInfo<shape_case>& info) { return case_name(info.param.name); });

// The wedge's plane is y - z = 0 and its solid lies behind it. Corners are measured from the voxel
// centre, which takes 0.5 off both y and z, so the two can be compared directly.
TEST(BlockShape, WedgeCornersLieOnTheSolidSide)
{
    c_vehicle_block_shape shape;
    shape.construct(1, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
    ASSERT_EQ(shape.corner_count, 6);
    for (std::int32_t i = 0; i < shape.corner_count; ++i)
    {
        EXPECT_LE(shape.corners[std::size_t(i)].y, shape.corners[std::size_t(i)].z);
    }
}

TEST(BlockShape, MirrorOnXNegatesNormalAndCorners)
{
    // Bit 0 of the mirror flips x. The voxel sits at x = 4 so that a flip about the grid's origin
    // would show: a plane point at x = 4 has to move to 5, not to -4. Kind 0 is skipped, having
    // neither plane nor corners.
    for (std::int32_t kind = 1; kind < voxel_physics_shape_count; ++kind)
    {
        c_vehicle_block_shape plain;
        c_vehicle_block_shape mirrored;
        plain.construct(kind, {4, 0, 0}, 0, vx_mat3i(), vx_mat3i());
        mirrored.construct(kind, {4, 0, 0}, 1, vx_mat3i(), vx_mat3i());
        EXPECT_EQ(mirrored.plane.normal,
                  vx_vec3i(-plain.plane.normal.x, plain.plane.normal.y, plain.plane.normal.z));
        // Plane corner offsets turn about the voxel centre: x offset 1 <-> 0.
        EXPECT_EQ(mirrored.plane.point.x - 4, 1 - (plain.plane.point.x - 4)) << "kind " << kind;
        // The mirror keeps the order of the corners, so slot i is compared with slot i.
        ASSERT_EQ(mirrored.corner_count, plain.corner_count);
        for (std::int32_t i = 0; i < plain.corner_count; ++i)
        {
            const vx_vec3& a = plain.corners[std::size_t(i)];
            EXPECT_EQ(mirrored.corners[std::size_t(i)], vx_vec3(-a.x, a.y, a.z)) << "kind " << kind;
        }
    }
}

TEST(VoxelClassifyPlane, FaceInThePlaneCountsAsInFrontOrBehind)
{
    // Plane y = 0 on the lattice (the bottom face of voxel y = 0), normal pointing up into it.
    const c_vehicle_shape_plane up{{0, 0, 0}, {0, 1, 0}};
    // The lattice corners of voxel (0, 0, 0) have y of 0 and 1, so none lies behind the plane and
    // the answer is 1. One voxel lower they have -1 and 0, none lies in front, and the answer is
    // -1. A voxel gets 0 only with corners on both sides.
    EXPECT_EQ(voxel_classify_plane({0, 0, 0}, up), 1);
    EXPECT_EQ(voxel_classify_plane({0, -1, 0}, up), -1);
    EXPECT_EQ(voxel_classify_plane({5, 3, -2}, up), 1);
    // A slope through the voxel cuts it.
    EXPECT_EQ(voxel_classify_plane({0, 0, 0}, {{0, 0, 0}, {0, 1, -1}}), 0);
    // A zero normal puts every voxel in front.
    for (const vx_vec3i v : {vx_vec3i(0, 0, 0), vx_vec3i(-256, 255, 7), vx_vec3i(255, -256, -256)})
    {
        // With a zero normal every corner is at distance 0, which would fit in front and behind
        // alike; in front wins. The voxels reach to both ends of the grid.
        EXPECT_EQ(voxel_classify_plane(v, c_vehicle_shape_plane{}), 1);
        EXPECT_EQ(voxel_classify_plane(v, c_vehicle_shape_plane{{9, 9, 9}, {}}), 1);
    }
}

// The shape is built at the origin without turn or mirror, so the plane's point and normal can be
// read directly against the kind's own plane.
struct classify_case
{
    const char* name;
    std::int32_t kind;
    c_vehicle_shape_plane plane;
    std::int32_t expected;
};

void PrintTo(const classify_case& c, std::ostream* out)
{
    *out << c.name;
}

class BlockShapeClassify : public testing::TestWithParam<classify_case>
{
};

// The results read 1 for a conflict, 0 for a face lying on the plane and -1 for no objection. Zero
// does not mean cut here, as it does for voxel_classify_plane: a full block with a slope through
// it gives 1.
TEST_P(BlockShapeClassify, GivesConflictFaceOrNoObjection)
{
    const classify_case& c = GetParam();
    c_vehicle_block_shape shape;
    shape.construct(c.kind, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
    EXPECT_EQ(shape.classify_plane(c.plane), c.expected);
}

// Touching counts as a face only when a whole face touches: at y = 1 the full block has its top
// face and gives 0, while the wedge has just the edge y = z = 1 and gives -1. The plane's point
// may lie anywhere on the plane: (5, 0, 0) gives the same y - z = 0 as the wedge's own point. A
// kind outside the table has no corners to object with.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockShapeClassify,
    testing::Values(classify_case{"FullWhollyInFront", 0, {{0, -1, 0}, {0, 1, 0}}, 1},
                    classify_case{"FullWhollyBehind", 0, {{0, 2, 0}, {0, 1, 0}}, -1},
                    classify_case{"FullTouchingFromBehind", 0, {{0, 1, 0}, {0, 1, 0}}, 0},
                    classify_case{"CutTouchingFromBehind", 1, {{0, 1, 0}, {0, 1, 0}}, -1},
                    classify_case{"FullCut", 0, {{0, 0, 0}, {0, 1, -1}}, 1},
                    classify_case{"SameNormalSamePlane", 1, {{5, 0, 0}, {0, 1, -1}}, 0},
                    // Kind 4's plane 2y - z = 1 against 2y - z = 0; kind 8's 4y - z = 1 against 4y - z = 2.
                    classify_case{"SameNormalPlaneAhead", 4, {{0, 0, 0}, {0, 2, -1}}, -1},
                    classify_case{"SameNormalPlaneBehind", 8, {{0, 0, -2}, {0, 4, -1}}, 1},
                    // The wedge's solid is y <= z on the lattice; y + z = 1 leaves its top edge in front.
                    classify_case{"WedgeCornerInFront", 1, {{0, 0, 1}, {0, 1, 1}}, 1},
                    // Its own plane with a scaled normal: the face lies on it.
                    classify_case{"WedgeOnItsPlaneScaled", 1, {{0, 0, 0}, {0, 2, -2}}, 0},
                    // y - 2z = 0 holds one edge; every other corner lies behind.
                    classify_case{"WedgeBehindTiltedPlane", 1, {{0, 0, 0}, {0, 1, -2}}, -1},
                    classify_case{"BadKindIsNoObjection", 42, {{0, 0, 0}, {0, 1, -1}}, -1}),
    [](const testing::TestParamInfo<classify_case>& info) { return case_name(info.param.name); });

class BlockShapeKind : public testing::TestWithParam<std::int32_t>
{
};

// Takes one kind through 8 mirrors, 24 orientations and 3 rotations, 576 placements, and checks
// the properties that no placement may change: corners inside the cube, none in front of the
// plane, and as many on it as the table says.
TEST_P(BlockShapeKind, CornersMatchTheTableInEveryTurnAndMirror)
{
    const std::int32_t kind = GetParam();
    const voxel_physics_shape_kind& k = voxel_physics_shape_kinds()[std::size_t(kind)];
    ASSERT_EQ(voxel_physics_shape_kind_corners(kind).count, k.corner_count);

    const std::vector<vx_mat3i> turns = cube_turns();
    // Guards the fixed picks turns[5] and turns[17] below.
    ASSERT_EQ(turns.size(), 24u);
    // Away from the origin, with a negative x and a z close to the grid's upper end, so that a
    // lost position shows in the plane distance.
    const vx_vec3i at(-3, 7, 250);
    for (std::uint8_t mirror = 0; mirror < 8; ++mirror)
    {
        for (const vx_mat3i& orientation : turns)
        {
            for (const vx_mat3i& rotation : {vx_mat3i(), turns[5], turns[17]})
            {
                c_vehicle_block_shape shape;
                shape.construct(kind, at, mirror, orientation, rotation);
                ASSERT_TRUE(shape.cut);
                ASSERT_EQ(shape.corner_count, k.corner_count);
                std::int32_t on = 0;
                for (std::int32_t i = 0; i < shape.corner_count; ++i)
                {
                    const vx_vec3& q = shape.corners[std::size_t(i)];
                    for (int a = 0; a < 3; ++a)
                    {
                        ASSERT_LE(std::fabs(q[a]), 0.5f);
                        // Corners lie on quarter steps of a voxel, which floats hold exactly, so
                        // this can be an exact comparison even after the turns.
                        ASSERT_EQ(q[a] * 4.0f, std::floor(q[a] * 4.0f));
                    }
                    const double d = plane_distance(shape.plane, at, q);
                    ASSERT_LE(d, 1e-6) << "corner " << i << " in front of its own plane";
                    // Counts the corners on the plane itself; together they make the cut face.
                    on += std::fabs(d) < 1e-6 ? 1 : 0;
                }
                // A turn that moved the corners but not the plane, or the plane but not the
                // corners, would change this count.
                ASSERT_EQ(on, k.face_corner_count);
                // Tested against its own plane, the shape has a face on it.
                ASSERT_EQ(shape.classify_plane(shape.plane), 0);
                // The plane point is a lattice point of the voxel's cube or of its neighbours.
                ASSERT_EQ(voxel_classify_plane(at, shape.plane), 0);
            }
        }
    }
}

// The end of Range is excluded, so the last kind tested is voxel_physics_shape_count - 1. Kind 0
// has no plane to test.
INSTANTIATE_TEST_SUITE_P(Kinds, BlockShapeKind, testing::Range(1, voxel_physics_shape_count),
                         [](const testing::TestParamInfo<std::int32_t>& info)
                         { return "Kind" + std::to_string(info.param); });

TEST(BlockShapeKinds, SolidVolumeMatchesItsCorners)
{
    // Each family keeps the larger or smaller part as the table says: the x + 0 kinds keep
    // more than the x + 1 kinds with the same normal.
    for (std::int32_t kind = 1; kind < voxel_physics_shape_count; ++kind)
    {
        c_vehicle_block_shape shape;
        shape.construct(kind, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
        const double volume = shape_volume(shape);
        // Both bounds are strict: a plane that misses the voxel would leave a volume of exactly 0
        // or 1.
        EXPECT_GT(volume, 0.0) << kind;
        EXPECT_LT(volume, 1.0) << kind;
    }
    c_vehicle_block_shape corner;
    // Kind 2 has the normal (-1, 1, -1) through (1, 0, 0), so d = -1. Flipping the two negative
    // axes gives x + y + z <= 1, the tetrahedron at one corner of the cube: 1 / 3! = 1/6.
    corner.construct(2, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
    EXPECT_NEAR(shape_volume(corner), 1.0 / 6.0, 1e-12);
    c_vehicle_block_shape rest;
    // Kind 3 has the same normal through (0, 0, 0). Flipped, this is x + y + z <= 2, and (2^3 - 3
    // * 1^3) / 6 = 5/6, the part that kind 2 leaves out.
    rest.construct(3, {0, 0, 0}, 0, vx_mat3i(), vx_mat3i());
    EXPECT_NEAR(shape_volume(rest), 5.0 / 6.0, 1e-12);
}

// A voxel already in the set is rebuilt in place: pointers to its record stay good and the list
// does not grow, but whatever the record held is reset.
TEST(BlockShapeSet, SetFullBlockRebuildsTheSameRecord)
{
    c_vehicle_block_shape_set set;
    c_vehicle_block_shape* wedge = set.add_shape(1, {2, 0, -1}, 0, vx_mat3i(), vx_mat3i());
    ASSERT_NE(wedge, nullptr);
    // Set by hand so that the rebuild has a flag to clear.
    wedge->claimed = true;
    EXPECT_EQ(set.set_full_block({2, 0, -1}), wedge);
    EXPECT_EQ(set.find({2, 0, -1}), wedge);
    ASSERT_EQ(set.shape_list.size(), 1u);
    EXPECT_EQ(set.shape_list.at(0), wedge);
    EXPECT_FALSE(wedge->cut);
    EXPECT_FALSE(wedge->claimed);
    EXPECT_EQ(wedge->kind, 0);
    EXPECT_EQ(wedge->corner_count, 0);
    EXPECT_EQ(wedge->plane, c_vehicle_shape_plane{});
    EXPECT_EQ(wedge->position, vx_vec3i(2, 0, -1));

    // An empty voxel gets a new full block, in map, list and bounds.
    c_vehicle_block_shape* fresh = set.set_full_block({-5, 9, 3});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(set.shape_list.size(), 2u);
    EXPECT_EQ(set.find({-5, 9, 3}), fresh);
    // Each axis grows on its own: the lowest x comes from the new block, while the lowest y and z
    // still come from the wedge.
    EXPECT_EQ(set.voxel_min, vx_vec3i(-5, 0, -1));
    EXPECT_EQ(set.voxel_max, vx_vec3i(2, 9, 3));
}

// Empty bounds start inverted, the minimum at 256 and the maximum at -256, so the first voxel sets
// both ends by plain comparison.
TEST(BlockShapeSet, BoundsStartEmptyAndRefuseVoxelsOffTheGridOrTwice)
{
    c_vehicle_block_shape_set set;
    EXPECT_EQ(set.voxel_min, vx_vec3i(256, 256, 256));
    EXPECT_EQ(set.voxel_max, vx_vec3i(-256, -256, -256));
    // Each axis runs from -256 to 255, so 256 and -257 are the first values off either end.
    EXPECT_EQ(set.add_shape(0, {256, 0, 0}, 0, vx_mat3i(), vx_mat3i()), nullptr);
    EXPECT_EQ(set.add_shape(0, {0, -257, 0}, 0, vx_mat3i(), vx_mat3i()), nullptr);
    c_vehicle_block_shape* first = set.add_shape(1, {255, -256, 0}, 0, vx_mat3i(), vx_mat3i());
    ASSERT_NE(first, nullptr);
    // An occupied voxel is refused with null and the first record stays, still of kind 1.
    // Replacing it is left to set_full_block.
    EXPECT_EQ(set.add_shape(0, {255, -256, 0}, 0, vx_mat3i(), vx_mat3i()), nullptr);
    EXPECT_EQ(set.find({255, -256, 0}), first);
    EXPECT_EQ(first->kind, 1);
    EXPECT_EQ(set.shape_list.size(), 1u);
    // The refused voxels must not have widened the bounds, which hold the one accepted voxel at
    // both ends.
    EXPECT_EQ(set.voxel_min, vx_vec3i(255, -256, 0));
    EXPECT_EQ(set.voxel_max, vx_vec3i(255, -256, 0));
}

} // namespace

namespace
{

// Joins everything written into one string, so the tests can compare whole lines and count them.
// Each test declares it before the log that writes to it, so it is destroyed after that log.
class line_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "test"; }
    std::string lines;
};

// The return value and the line are separate: check returns true for every bad kind, also when the
// owner was reported before and nothing more is written. 41 is the last good kind and 42 the first
// bad one.
TEST(BlockShapeKindLog, ReportsEachOwnerOnceAndPassesGoodKinds)
{
    line_log sink;
    block_shape_kind_log log(sink);
    EXPECT_FALSE(log.check("02_wedge", 0));
    EXPECT_FALSE(log.check("02_wedge", 41));
    EXPECT_EQ(sink.lines, "");
    EXPECT_TRUE(log.check("02_wedge", 42));
    // This is -1 read as an unsigned 32-bit number. It must count as out of range too, and adds no
    // line because 02_wedge already has one.
    EXPECT_TRUE(log.check("02_wedge", 4294967295));
    EXPECT_TRUE(log.check("design 7", -1));
    EXPECT_EQ(sink.lines,
              "[WARNING] Collision shape kind 42 outside 0-41 in 02_wedge: those voxels collide nowhere\n"
              "[WARNING] Collision shape kind -1 outside 0-41 in design 7: those voxels collide nowhere\n");
}

// Feeds 100 more owners than max_owners, each with its own name, so remembering owners cannot hold
// the output down by itself.
TEST(BlockShapeKindLog, ManyOwnersStayBounded)
{
    line_log sink;
    block_shape_kind_log log(sink);
    for (std::size_t i = 0; i < block_shape_kind_log::max_owners + 100; ++i)
    {
        // Even an owner whose line is held back must be told that its kind is bad.
        EXPECT_TRUE(log.check("design " + std::to_string(i), 99));
    }
    std::size_t lines = 0;
    for (const char c : sink.lines)
        lines += c == '\n' ? 1 : 0;
    // The upper bound leaves room for one line per owner up to max_owners and one interval's lines
    // of the rate-limited log; the lower bound makes sure that the limit does not swallow the
    // first reports.
    EXPECT_LE(lines, block_shape_kind_log::max_owners + rate_limited_log::default_lines_per_interval);
    EXPECT_GE(lines, block_shape_kind_log::max_owners);
}

} // namespace
