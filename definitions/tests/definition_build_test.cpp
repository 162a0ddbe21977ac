/*
 * Builds component definitions in memory and checks what build() derives from them: the physics
 * shape, voxel bounds, mirrored positions and faces, surface matrices, lock state and registered
 * sounds. A test stores its input in `fill`, and variant() makes a fresh record, applies the
 * input, sets the mirror flags and builds. In those flags bit 0 mirrors x, bit 1 y and bit 2 z, so
 * 0 to 7 covers every variant. The sound bank belongs to the fixture and is shared by the variants
 * of one test. The last test does the same with the definition files of the source tree.
 */
#include "definitions/c_component_definition.h"
#include "definitions/definition_folder.h"
#include "definitions/geometry/block_orientation.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_mat.h"
#include "engine/physics/vx_bullet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <string>

namespace
{

// The flag that replaces the shape of any kind by a box made from bb_physics_min and
// bb_physics_max.
constexpr std::uint32_t physics_box_flag = 1u << 10;

// Bit 0 of the flags makes it a physics voxel, which is the default here. Pass 0 or 2 for a voxel
// that counts for the plain bounds but not for the physics bounds or the centre.
c_definition_voxel voxel_at(vx_vec3i position, std::uint32_t flags = 1)
{
    c_definition_voxel voxel;
    voxel.position = position;
    voxel.flags = flags;
    return voxel;
}

// Builds variants of one definition; each test fills `source` and asks for a variant.
class DefinitionBuild : public testing::Test
{
protected:
    // Each call starts from a new record, because build() mirrors the fields in place and a second
    // mirrored build would start from already mirrored values.
    c_component_definition variant(std::uint8_t mirror_flags)
    {
        c_component_definition definition = copy_source();
        definition.mirror_flags = mirror_flags;
        // The null resource manager leaves out the GPU side, and no log is passed.
        definition.build(file_lock, nullptr, bank);
        return definition;
    }

    // The record has no copy: refill a fresh one from the fields the tests set.
    c_component_definition copy_source()
    {
        c_component_definition d;
        fill(d);
        return d;
    }

    // What each test sets on the definition before the build.
    std::function<void(c_component_definition&)> fill = [](c_component_definition&) {};
    vx_fair_mutex file_lock;
    // Keeps its names between calls of variant(), which the sound test uses to look for
    // duplicates.
    c_sound_bank bank;
};

// Starts inverted, so the first point replaces both ends.
struct z_extent
{
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
};

// Accepts a box or a convex hull only. Any other shape would be cast to a hull, so callers have to
// sort out compounds before.
z_extent extent_of(const btCollisionShape& shape)
{
    z_extent z;
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE)
    {
        // A Bullet box stores its half extents reduced by the collision margin; this getter adds
        // the margin back and gives the size the box was made with. The box is centred on its
        // origin, so one value gives both ends.
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return {-half.z(), half.z()};
    }
    const auto& hull = static_cast<const btConvexHullShape&>(shape);
    for (int i = 0; i < hull.getNumPoints(); ++i)
    {
        z.low = std::min(z.low, hull.getUnscaledPoints()[i].z());
        z.high = std::max(z.high, hull.getUnscaledPoints()[i].z());
    }
    return z;
}

// Expected shape of one block type. points has a meaning for hulls only, and the z range none for
// compounds.
struct block_case
{
    std::int32_t block_type;
    int shape_type;
    int points;
    // Far and near end along z in variant 0; the z-mirrored variant spans the negated range.
    double z_low;
    double z_high;
};

// Types 1 to 9 repeat the same three hulls, with 6, 4 and 7 points, at three lengths. The near end
// stays at 0.125 while the far end moves from -0.125 to -0.375 and -0.875, so the blocks are 0.25,
// 0.5 and 1 long, which is 1, 2 and 4 voxels. Types 10 to 12 and the unknown -1 give an empty
// compound rather than no shape.
const block_case block_cases[] = {
    {0, BOX_SHAPE_PROXYTYPE, 0, -0.125, 0.125},
    {1, CONVEX_HULL_SHAPE_PROXYTYPE, 6, -0.125, 0.125},
    {2, CONVEX_HULL_SHAPE_PROXYTYPE, 4, -0.125, 0.125},
    {3, CONVEX_HULL_SHAPE_PROXYTYPE, 7, -0.125, 0.125},
    {4, CONVEX_HULL_SHAPE_PROXYTYPE, 6, -0.375, 0.125},
    {5, CONVEX_HULL_SHAPE_PROXYTYPE, 4, -0.375, 0.125},
    {6, CONVEX_HULL_SHAPE_PROXYTYPE, 7, -0.375, 0.125},
    {7, CONVEX_HULL_SHAPE_PROXYTYPE, 6, -0.875, 0.125},
    {8, CONVEX_HULL_SHAPE_PROXYTYPE, 4, -0.875, 0.125},
    {9, CONVEX_HULL_SHAPE_PROXYTYPE, 7, -0.875, 0.125},
    {10, COMPOUND_SHAPE_PROXYTYPE, 0, 0, 0},
    {11, COMPOUND_SHAPE_PROXYTYPE, 0, 0, 0},
    {12, COMPOUND_SHAPE_PROXYTYPE, 0, 0, 0},
    {-1, COMPOUND_SHAPE_PROXYTYPE, 0, 0, 0},
};

TEST_F(DefinitionBuild, BlockShapesByBlockTypeAndZMirror)
{
    for (const block_case& c : block_cases)
    {
        SCOPED_TRACE(c.block_type);
        // Captures the loop variable by reference, which is fine because variant() runs within the
        // same pass.
        fill = [&](c_component_definition& d) { d.block_type = c.block_type; };
        // Only z is asymmetric in the longer blocks, so the plain and the z-mirrored variant are
        // enough here.
        for (std::uint8_t flags : {std::uint8_t{0}, std::uint8_t{4}})
        {
            const c_component_definition d = variant(flags);
            ASSERT_TRUE(d.physics_shape);
            ASSERT_EQ(d.physics_shape->getShapeType(), c.shape_type);
            if (c.shape_type == COMPOUND_SHAPE_PROXYTYPE)
            {
                EXPECT_EQ(static_cast<const btCompoundShape&>(*d.physics_shape).getNumChildShapes(), 0);
                // An empty compound has no points or half extents to measure.
                continue;
            }
            if (c.shape_type == CONVEX_HULL_SHAPE_PROXYTYPE)
            {
                EXPECT_EQ(static_cast<const btConvexHullShape&>(*d.physics_shape).getNumPoints(), c.points);
            }
            const z_extent z = extent_of(*d.physics_shape);
            const double sign = flags == 0 ? 1.0 : -1.0;
            // Negating a range swaps its ends: -0.375 to 0.125 becomes -0.125 to 0.375. min and
            // max put them back in order.
            EXPECT_DOUBLE_EQ(z.low, std::min(c.z_low * sign, c.z_high * sign));
            EXPECT_DOUBLE_EQ(z.high, std::max(c.z_low * sign, c.z_high * sign));
        }
    }
}

TEST_F(DefinitionBuild, HullPointsKeepTheirOrderAndTakeEverySign)
{
    fill = [](c_component_definition& d) { d.block_type = 2; };
    // Four corners of the 0.25 cube around the origin: one corner and its three neighbours along
    // x, y and z. The list is in the order in which the hull must hold them.
    const btVector3 expected_unmirrored[] = {
        {-0.125, -0.125, 0.125}, {0.125, -0.125, 0.125}, {-0.125, 0.125, 0.125}, {-0.125, -0.125, -0.125}};
    for (std::uint8_t flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(static_cast<int>(flags));
        // One factor per axis. The product of two btVector3 is taken per component, so this
        // mirrors a point directly.
        const btVector3 signs((flags & 1) != 0 ? -1 : 1, (flags & 2) != 0 ? -1 : 1,
                              (flags & 4) != 0 ? -1 : 1);
        const c_component_definition d = variant(flags);
        const auto& hull = static_cast<const btConvexHullShape&>(*d.physics_shape);
        ASSERT_EQ(hull.getNumPoints(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(hull.getUnscaledPoints()[i], expected_unmirrored[i] * signs) << i;
        }
    }
}

TEST_F(DefinitionBuild, FlagBit10MakesTheBoxWhateverTheKind)
{
    struct kind
    {
        std::int32_t type;
        std::int32_t block_type;
    };
    // Covers block types that would otherwise give a box, a hull and an empty compound, and kinds
    // other than blocks. The flag has to win over all of them.
    for (const kind k : {kind{0, 0}, kind{0, 4}, kind{0, 12}, kind{1, 0}, kind{44, 0}, kind{60, 0}})
    {
        SCOPED_TRACE(k.type * 100 + k.block_type);
        // The row is captured by value because `fill` is used once more after the loop, when k no
        // longer exists. That last call builds the final row, kind 60.
        fill = [k](c_component_definition& d)
        {
            d.type = k.type;
            d.block_type = k.block_type;
            d.flags = physics_box_flag;
            d.bb_physics_min = {-0.5f, -0.25f, 0.0f};
            d.bb_physics_max = {0.5f, 0.25f, 1.0f};
        };
        for (std::uint8_t flags = 0; flags < 8; ++flags)
        {
            const c_component_definition d = variant(flags);
            ASSERT_EQ(d.physics_shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
            const btVector3 half =
                static_cast<const btBoxShape&>(*d.physics_shape).getHalfExtentsWithMargin();
            EXPECT_DOUBLE_EQ(half.x(), 0.5);
            EXPECT_DOUBLE_EQ(half.y(), 0.25);
            // The z range 0 to 1 gives a half extent of 0.5. Mirroring moves the box but never
            // changes its size, so all eight variants agree.
            EXPECT_DOUBLE_EQ(half.z(), 0.5);
        }
    }
    // The box of the z-mirrored variant is the mirrored box, corners sorted.
    const c_component_definition d = variant(4);
    // The z range 0 to 1 turns into -1 to 0. Without sorting, the minimum would hold 0 and the
    // maximum -1.
    EXPECT_EQ(d.bb_physics_min, (vx_vec3{-0.5f, -0.25f, -1.0f}));
    EXPECT_EQ(d.bb_physics_max, (vx_vec3{0.5f, 0.25f, 0.0f}));
}

TEST_F(DefinitionBuild, CornersGivenInTheWrongOrderStillMakeAProperBox)
{
    fill = [](c_component_definition& d)
    {
        d.flags = physics_box_flag;
        // x and y are given the wrong way round and z the right way. Halving the plain difference
        // would give -0.5 and -0.25 for the first two.
        d.bb_physics_min = {1.0f, 0.5f, 0.0f};
        d.bb_physics_max = {0.0f, 0.0f, 2.0f};
    };
    const c_component_definition d = variant(0);
    const btVector3 half = static_cast<const btBoxShape&>(*d.physics_shape).getHalfExtentsWithMargin();
    EXPECT_DOUBLE_EQ(half.x(), 0.5);
    EXPECT_DOUBLE_EQ(half.y(), 0.25);
    EXPECT_DOUBLE_EQ(half.z(), 1.0);
}

TEST_F(DefinitionBuild, BuildingAgainReplacesTheShape)
{
    fill = [](c_component_definition& d) { d.block_type = 3; };
    c_component_definition d = variant(0);
    // Variant 0 mirrors nothing, so building the same record again leaves its data as it was and
    // the shape is all that changes.
    d.build(file_lock, nullptr, bank);
    d.flags = physics_box_flag;
    d.build(file_lock, nullptr, bank);
    // The first two builds made a hull; the box proves that the old shape was not kept.
    EXPECT_EQ(d.physics_shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
}

TEST_F(DefinitionBuild, BoundsHoldTheOriginInVariant0Only)
{
    fill = [](c_component_definition& d)
    {
        d.voxels.push_back(voxel_at({1, 2, 3}));
        d.voxels.push_back(voxel_at({2, 2, 3}));
        // Not a physics voxel, so it widens the plain bounds and leaves the physics bounds at 2,
        // 2, 3.
        d.voxels.push_back(voxel_at({4, 5, 6}, 0));
        d.voxel_min = {-9, -9, -9}; // values from the file are overwritten
    };
    const c_component_definition plain = variant(0);
    // No voxel sits at the origin, but in variant 0 the search starts from it, so the minimum is 0
    // and not 1, 2, 3.
    EXPECT_EQ(plain.voxel_min, (vx_vec3i{0, 0, 0}));
    EXPECT_EQ(plain.voxel_max, (vx_vec3i{4, 5, 6}));
    EXPECT_EQ(plain.voxel_physics_min, (vx_vec3i{0, 0, 0}));
    EXPECT_EQ(plain.voxel_physics_max, (vx_vec3i{2, 2, 3}));

    const c_component_definition mirrored = variant(1);
    // Mirrored variants start from an inverted range instead: x values 1, 2 and 4 become -1, -2
    // and -4, and the bounds fit them tightly at -4 to -1 without taking in 0.
    EXPECT_EQ(mirrored.voxel_min, (vx_vec3i{-4, 2, 3}));
    EXPECT_EQ(mirrored.voxel_max, (vx_vec3i{-1, 5, 6}));
    EXPECT_EQ(mirrored.voxel_physics_min, (vx_vec3i{-2, 2, 3}));
    EXPECT_EQ(mirrored.voxel_physics_max, (vx_vec3i{-1, 2, 3}));
    EXPECT_EQ(mirrored.voxels.at(2).position, (vx_vec3i{-4, 5, 6}));

    const c_component_definition all = variant(7);
    // With all three axes mirrored both corners are negated and change places.
    EXPECT_EQ(all.voxel_min, (vx_vec3i{-4, -5, -6}));
    EXPECT_EQ(all.voxel_max, (vx_vec3i{-1, -2, -3}));
}

TEST_F(DefinitionBuild, NoVoxelsGivesEmptyBoundsWhenMirroredAndAZeroCentre)
{
    for (std::uint8_t flags = 0; flags < 8; ++flags)
    {
        const c_component_definition d = variant(flags);
        // Without voxels nothing replaces the start values. Variant 0 stays at the origin, and a
        // mirrored one keeps its inverted range, minimum 256 above maximum -256, which a reader of
        // the bounds has to expect.
        const std::int32_t low = flags == 0 ? 0 : 256;
        const std::int32_t high = flags == 0 ? 0 : -256;
        EXPECT_EQ(d.voxel_min, (vx_vec3i{low, low, low}));
        EXPECT_EQ(d.voxel_max, (vx_vec3i{high, high, high}));
        EXPECT_EQ(d.voxel_physics_min, (vx_vec3i{low, low, low}));
        EXPECT_EQ(d.voxel_physics_max, (vx_vec3i{high, high, high}));
        // The mean of no voxels is defined as zero, so the count must not be divided by when it is
        // 0.
        EXPECT_EQ(d.physics_centre, vx_vec3());
    }
}

TEST_F(DefinitionBuild, PhysicsCentreIsTheMeanOfThePhysicsVoxelsAfterMirroring)
{
    fill = [](c_component_definition& d)
    {
        d.voxels.push_back(voxel_at({0, 0, 0}));
        d.voxels.push_back(voxel_at({2, 1, -1}));
        // Far away on purpose: if it were counted, the centre would move visibly.
        d.voxels.push_back(voxel_at({40, 40, 40}, 2)); // not a physics voxel
    };
    // The mean of the two positions is (1, 0.5, -0.5) in voxels, and a voxel is 0.25 wide, which
    // gives (0.25, 0.125, -0.125). The other two lines flip the signs of the mirrored axes only.
    EXPECT_EQ(variant(0).physics_centre, (vx_vec3{0.25f, 0.125f, -0.125f}));
    EXPECT_EQ(variant(1).physics_centre, (vx_vec3{-0.25f, 0.125f, -0.125f}));
    EXPECT_EQ(variant(6).physics_centre, (vx_vec3{0.25f, -0.125f, 0.125f}));
}

TEST_F(DefinitionBuild, PartMatrixAndParityFollowTheMirroredAxes)
{
    for (std::uint8_t flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(static_cast<int>(flags));
        const c_component_definition d = variant(flags);
        // Starts as the identity; each mirrored axis puts -1 on its diagonal entry.
        vx_mat4 expected;
        expected.at(0, 0) = (flags & 1) != 0 ? -1.0f : 1.0f;
        expected.at(1, 1) = (flags & 2) != 0 ? -1.0f : 1.0f;
        expected.at(2, 2) = (flags & 4) != 0 ? -1.0f : 1.0f;
        EXPECT_EQ(d.part_matrix, expected);
        const int axes = (flags & 1) + ((flags >> 1) & 1) + ((flags >> 2) & 1);
        // An odd number of mirrored axes turns the model inside out, an even number is only a
        // rotation. Flags 3 mirror two axes and give 0, flags 7 mirror three and give 1.
        EXPECT_EQ(d.mirror_parity, axes % 2);
    }
}

TEST_F(DefinitionBuild, BuoyPipesSwapTheBitsOfTheMirroredAxis)
{
    struct pipe_case
    {
        std::uint8_t mirror_flags;
        std::uint32_t before;
        std::uint32_t after;
    };
    // Each axis owns two bits that lie three apart: x has 0 and 3, y has 1 and 4, z has 2 and 5.
    // Mirroring swaps the pair, so 0b000001 becomes 0b001000 under x, and a pair with both bits
    // set stays the same. Bits of other axes are untouched, and so is bit 7, which belongs to no
    // pair.
    const pipe_case cases[] = {
        {1, 0b000001, 0b001000}, {1, 0b001000, 0b000001}, {1, 0b001001, 0b001001}, {1, 0b110110, 0b110110},
        {2, 0b001001, 0b001001}, {2, 0b000010, 0b010000}, {2, 0b010000, 0b000010}, {4, 0b000100, 0b100000},
        {4, 0b100000, 0b000100}, {7, 0b000111, 0b111000}, {0, 0b000001, 0b000001}, {1, 1u << 7, 1u << 7},
    };
    for (const pipe_case& c : cases)
    {
        fill = [&](c_component_definition& d)
        {
            d.voxels.push_back(voxel_at({0, 0, 0}));
            d.voxels.at(0).buoy_pipes = c.before;
            d.voxels.at(0).physics_shape = 3;
            // The voxel's own physics shape and rotation are set to values other than the default
            // to show that mirroring leaves them as read.
            d.voxels.at(0).physics_shape_rotation = vx_mat3i_rotation_y(1);
        };
        const c_component_definition d = variant(c.mirror_flags);
        EXPECT_EQ(d.voxels.at(0).buoy_pipes, c.after) << int(c.mirror_flags) << " " << c.before;
        EXPECT_EQ(d.voxels.at(0).physics_shape, 3u);
        EXPECT_EQ(d.voxels.at(0).physics_shape_rotation, vx_mat3i_rotation_y(1));
    }
}

// The face numbers come in pairs of opposite sides, 0 and 1 along x and 4 and 5 along z, as the
// mirrored results below show.
c_definition_logic_node node_of(e_logic_node_type type, std::int32_t face, vx_vec3i position)
{
    c_definition_logic_node node;
    node.type = type;
    node.orientation = face;
    node.position = position;
    return node;
}

TEST_F(DefinitionBuild, PowerAndFluidNodesTurnWithTheMirrorOtherNodesKeepTheirFace)
{
    fill = [](c_component_definition& d)
    {
        // Four nodes: two types that must turn, and two that sit on the same face 0 and must not.
        d.logic_nodes.push_back(node_of(e_logic_node_type::power, 0, {1, 0, 0}));
        d.logic_nodes.push_back(node_of(e_logic_node_type::on_off, 0, {1, 2, 3}));
        d.logic_nodes.push_back(node_of(e_logic_node_type::fluid, 4, {0, 0, 1}));
        d.logic_nodes.push_back(node_of(e_logic_node_type::electric, 0, {0, 0, 0}));
    };
    const c_component_definition x = variant(1);
    // Face 0 lies on the mirrored x axis and becomes 1. The on_off node on the same face keeps 0
    // although its position is mirrored like the others.
    EXPECT_EQ(x.logic_nodes.at(0).orientation, 1);
    EXPECT_EQ(x.logic_nodes.at(0).position, (vx_vec3i{-1, 0, 0}));
    EXPECT_EQ(x.logic_nodes.at(1).orientation, 0);
    EXPECT_EQ(x.logic_nodes.at(1).position, (vx_vec3i{-1, 2, 3}));
    // Face 4 lies along z, so a mirror along x does not affect it.
    EXPECT_EQ(x.logic_nodes.at(2).orientation, 4);
    EXPECT_EQ(x.logic_nodes.at(3).orientation, 0);

    const c_component_definition z = variant(4);
    EXPECT_EQ(z.logic_nodes.at(0).orientation, 0);
    // Now the z faces trade places, 4 to 5, while the power node on an x face stays.
    EXPECT_EQ(z.logic_nodes.at(2).orientation, 5);
    EXPECT_EQ(z.logic_nodes.at(2).position, (vx_vec3i{0, 0, -1}));
}

TEST_F(DefinitionBuild, DoorsFlipInEveryVariantThatMirrorsZ)
{
    fill = [](c_component_definition& d)
    {
        d.door_lower_limit = -0.5f;
        d.door_upper_limit = 1.0f;
    };
    for (std::uint8_t flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(static_cast<int>(flags));
        const c_component_definition d = variant(flags);
        const bool z = (flags & 4) != 0;
        // Negating the limits also swaps them: -0.5 to 1.0 becomes -1.0 to 0.5. Negating without
        // swapping would leave the lower limit above the upper one.
        EXPECT_EQ(d.door_lower_limit, z ? -1.0f : -0.5f);
        EXPECT_EQ(d.door_upper_limit, z ? 0.5f : 1.0f);
        EXPECT_EQ(d.door_flipped, z);
    }
}

TEST_F(DefinitionBuild, MirroredValuesTakeTheSignsAndTheRestStays)
{
    fill = [](c_component_definition& d)
    {
        d.voxel_location_child = {1, 2, 3};
        d.constraint_pos_parent = {1.0f, 2.0f, 3.0f};
        d.constraint_pos_child = {4.0f, 5.0f, 6.0f};
        d.light_position = {1, 1, 1};
        d.light_forward = {0, 1, 1};
        d.magnet_offset = {0.5f, 0.5f, 0.5f};
        d.connector_axis = {1.0f, 1.0f, 0.0f};
        d.connector_up = {0.0f, 1.0f, 1.0f};
        // A connection is a position and a direction, and both take the signs.
        d.jet_engine_connections_prev.push_back({{1, 2, 3}, {1, 0, 0}});
        d.jet_engine_connections_next.push_back({{3, 2, 1}, {0, 1, 0}});
        d.dynamic_body_position = {2, 0, 2};
        d.dynamic_side_axis = {1.0f, 0.0f, 1.0f};
        d.seat_offset = {1.0f, 1.0f, 1.0f};
        d.seat_front = {0.0f, 0.0f, 1.0f};
        d.seat_up = {0.0f, 1.0f, 0.0f};
        d.force_dir = {1.0f, 2.0f, 3.0f};
        // A single number, not a vector. It keeps its sign under x and is negated in the variant
        // that mirrors y and z.
        d.force_emitter_blade_height = 0.75f;
        d.seat_camera = {1.0f, 2.0f, 3.0f};
        d.door_normal = {1, 0, 0};
        d.dynamic_rotation_axes = {1.0f, 0.0f, 0.0f};
        d.rope_hook_offset = {1.0f, 1.0f, 1.0f};
        d.compartment_sample_pos = {1, 1, 1};
        d.weapon_breech_position = {1, 1, 1};
    };
    // Mirrors x alone: the first component of each vector changes sign, and y and z stay.
    const c_component_definition x = variant(1);
    EXPECT_EQ(x.voxel_location_child, (vx_vec3i{-1, 2, 3}));
    EXPECT_EQ(x.constraint_pos_parent, (vx_vec3{-1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(x.constraint_pos_child, (vx_vec3{-4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(x.light_position, (vx_vec3i{-1, 1, 1}));
    EXPECT_EQ(x.magnet_offset, (vx_vec3{-0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(x.connector_axis, (vx_vec3{-1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(x.jet_engine_connections_prev.at(0), (jet_engine_connection{{-1, 2, 3}, {-1, 0, 0}}));
    EXPECT_EQ(x.jet_engine_connections_next.at(0), (jet_engine_connection{{-3, 2, 1}, {0, 1, 0}}));
    EXPECT_EQ(x.dynamic_body_position, (vx_vec3i{-2, 0, 2}));
    EXPECT_EQ(x.dynamic_side_axis, (vx_vec3{-1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(x.seat_offset, (vx_vec3{-1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(x.force_dir, (vx_vec3{-1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(x.force_emitter_blade_height, 0.75f);

    // Flags 6 mirror y and z together, so a vector along x would come through unchanged.
    const c_component_definition yz = variant(6);
    EXPECT_EQ(yz.light_forward, (vx_vec3i{0, -1, -1}));
    EXPECT_EQ(yz.connector_up, (vx_vec3{0.0f, -1.0f, -1.0f}));
    EXPECT_EQ(yz.seat_front, (vx_vec3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(yz.seat_up, (vx_vec3{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(yz.force_emitter_blade_height, -0.75f);
    // Left as read.
    EXPECT_EQ(yz.seat_camera, (vx_vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(yz.door_normal, (vx_vec3i{1, 0, 0}));
    EXPECT_EQ(yz.dynamic_rotation_axes, (vx_vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(yz.rope_hook_offset, (vx_vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(yz.compartment_sample_pos, (vx_vec3i{1, 1, 1}));
    EXPECT_EQ(yz.weapon_breech_position, (vx_vec3i{1, 1, 1}));
}

// Makes a surface with just the four fields that mirroring works on. The matrix is left for
// build() to fill in.
vx_owned_ptr<c_definition_surface> surface_of(vx_vec3i position, std::int32_t face, std::int32_t rotation,
                                              std::int32_t shape)
{
    auto surface = vx_make_owned<c_definition_surface>();
    surface->position = position;
    surface->orientation = face;
    surface->rotation = rotation;
    surface->shape = shape;
    return surface;
}

TEST_F(DefinitionBuild, SurfacesMoveTurnAndChangeShape)
{
    fill = [](c_component_definition& d)
    {
        // Face, rotation in quarter turns, shape. This one lies on a y face, so the mirror along x
        // keeps its face and changes rotation and shape.
        d.surfaces.push_back(surface_of({0, 1, 0}, 2, 1, 9));
        d.surfaces.push_back(surface_of({1, 0, 0}, 0, 0, 1));
        d.buoyancy_surfaces.push_back(surface_of({0, 0, 2}, 4, 3, 35));
    };
    // Shape 9 (class O) turned once on +y, mirrored along x: T gives 2, the counterpart 11 adds
    // one more.
    const c_component_definition x = variant(1);
    const c_definition_surface& top = *x.surfaces.at(0);
    EXPECT_EQ(top.shape, 11);
    EXPECT_EQ(top.rotation, 3);
    EXPECT_EQ(top.orientation, 2);
    vx_mat3i expected;
    // The matrix has to match the rotation after mirroring. One computed from the original
    // rotation 1 would fail here.
    voxel_orientation_to_matrix(2, 3, expected);
    EXPECT_EQ(top.matrix, expected);

    const c_definition_surface& side = *x.surfaces.at(1);
    EXPECT_EQ(side.position, (vx_vec3i{-1, 0, 0}));
    // An x face under an x mirror: position and face both change, while shape 1 is its own
    // counterpart.
    EXPECT_EQ(side.orientation, 1);
    EXPECT_EQ(side.rotation, 3); // class O: T[0] = 3, shape 1 adds nothing
    EXPECT_EQ(side.shape, 1);

    // Buoyancy surfaces are mirrored alike: shape 35 (class B) on +z under z: T[3] = 0, +3 turns.
    const c_component_definition z = variant(4);
    const c_definition_surface& buoyancy = *z.buoyancy_surfaces.at(0);
    EXPECT_EQ(buoyancy.position, (vx_vec3i{0, 0, -2}));
    // Face 4 becomes 5, shape 35 becomes its counterpart 39, and the rotation is 0 + 3 = 3, which
    // here equals the value it started with.
    EXPECT_EQ(buoyancy.orientation, 5);
    EXPECT_EQ(buoyancy.shape, 39);
    EXPECT_EQ(buoyancy.rotation, 3);
}

TEST_F(DefinitionBuild, CouplingRotationIsTheTiltOfItsFace)
{
    fill = [](c_component_definition& d)
    {
        for (std::int32_t face = 0; face < 6; ++face)
        {
            c_definition_coupling coupling;
            coupling.orientation = face;
            // A matrix that does not belong to the face, to prove that build() replaces it and
            // does not trust what was read.
            coupling.matrix = vx_mat3i_rotation_y(1); // stale
            coupling.position = {face, 0, 0};
            d.couplings.push_back(coupling);
        }
    };
    // Flags 5 mirror x and z, so faces 0, 1, 4 and 5 would all change if couplings were mirrored
    // like power nodes.
    const c_component_definition d = variant(5);
    for (std::int32_t face = 0; face < 6; ++face)
    {
        const c_definition_coupling& coupling = d.couplings.at(static_cast<std::uint32_t>(face));
        EXPECT_EQ(coupling.matrix, face_orientation_to_matrix(face)) << face;
        EXPECT_EQ(coupling.orientation, face); // couplings are not mirrored
        EXPECT_EQ(coupling.position, (vx_vec3i{face, 0, 0}));
    }
}

TEST_F(DefinitionBuild, Kind7IsLockedInEveryVariantWithoutFlagBit6)
{
    for (std::uint32_t flags : {0u, 1u << 6})
    {
        fill = [&](c_component_definition& d)
        {
            d.type = 7;
            d.flags = flags;
        };
        for (std::uint8_t mirror = 0; mirror < 8; ++mirror)
        {
            // The lock depends on the kind and bit 6 alone; no mirror flag may change it.
            EXPECT_EQ(variant(mirror).is_unlocked, flags == 0 ? 0 : 1) << flags << " " << int(mirror);
        }
    }
    // The neighbouring kind without the bit stays unlocked, so the rule is limited to kind 7.
    fill = [](c_component_definition& d) { d.type = 8; };
    EXPECT_EQ(variant(0).is_unlocked, 1);
}

TEST_F(DefinitionBuild, SoundsAreRegisteredOnceAndReplacedByTheBankNames)
{
    fill = [](c_component_definition& d)
    {
        d.audio_filename_start = "audio/start.ogg";
        d.audio_filename_loop = "audio/loop.ogg";
        // The same file as the start sound: two fields, but one entry in the bank.
        d.audio_filename_end = "audio/start.ogg";
        d.audio_filename_loop_b = "audio/loop_b.ogg";
        sfx_data data;
        sfx_layer layer;
        layer.filename_start = "audio/start.ogg";
        layer.filename_loop = "audio/layer_loop.ogg";
        // Pushes a copy, so the second layer still has the start and loop names of the first and
        // only gains an end name. The first layer keeps an empty end name.
        data.layers.push_back(layer);
        layer.filename_end = "audio/layer_end.ogg";
        data.layers.push_back(std::move(layer));
        d.sfx_datas.push_back(std::move(data));
    };
    for (std::uint8_t flags = 0; flags < 8; ++flags)
    {
        const c_component_definition d = variant(flags);
        // The slots have fixed places: 0 start, 1 loop, 2 end, 4 loop_b. A name that was not set
        // leaves its slot empty and does not move the later ones up.
        EXPECT_EQ(d.registered_audio[0], "audio/start.ogg");
        EXPECT_EQ(d.registered_audio[1], "audio/loop.ogg");
        EXPECT_EQ(d.registered_audio[2], "audio/start.ogg");
        EXPECT_TRUE(d.registered_audio[3].is_empty());
        EXPECT_EQ(d.registered_audio[4], "audio/loop_b.ogg");
        EXPECT_TRUE(d.registered_audio[5].is_empty());
        const sfx_layer& second = d.sfx_datas.at(0).layers.at(1);
        EXPECT_EQ(second.filename_start, "audio/start.ogg");
        EXPECT_EQ(second.filename_loop, "audio/layer_loop.ogg");
        EXPECT_EQ(second.filename_end, "audio/layer_end.ogg");
        EXPECT_TRUE(d.sfx_datas.at(0).layers.at(0).filename_end.is_empty());
    }
    // Eight variants, one entry per distinct name, no empty name.
    ASSERT_EQ(bank.file_names.size(), 5u);
    // The bank keeps the order of first use: the definition's own sounds, then those of its
    // layers.
    EXPECT_EQ(bank.file_names.at(0), "audio/start.ogg");
    EXPECT_EQ(bank.file_names.at(1), "audio/loop.ogg");
    EXPECT_EQ(bank.file_names.at(2), "audio/loop_b.ogg");
    EXPECT_EQ(bank.file_names.at(3), "audio/layer_loop.ogg");
    EXPECT_EQ(bank.file_names.at(4), "audio/layer_end.ogg");
}

TEST_F(DefinitionBuild, MirrorAxisWantsExactlyOneAxis)
{
    fill = [](c_component_definition& d) { d.voxels.push_back(voxel_at({1, 1, 1})); };
    c_component_definition d = variant(0);
    // Two axes or none is not a valid request, and the call leaves the record unchanged instead of
    // mirroring part of it.
    d.mirror_axis(true, true, false);
    d.mirror_axis(false, false, false);
    EXPECT_EQ(d.voxels.at(0).position, (vx_vec3i{1, 1, 1}));
    // One axis works on the built record directly: y changes sign and the other two stay.
    d.mirror_axis(false, true, false);
    EXPECT_EQ(d.voxels.at(0).position, (vx_vec3i{1, -1, 1}));
}

TEST(RomDefinitionBuild, EveryDefinitionBuildsInEightVariants)
{
    const std::string folder = std::string(MV_SOURCE_DIR) + "/" + definition_folder_path;
    vx_fair_mutex lock;
    c_sound_bank bank;
    const vx_ring_array<vx_string> names = definition_file_names(lock, vx_string(folder.c_str()));
    // Without this an empty or wrong folder would skip the loop and pass without testing anything.
    ASSERT_FALSE(names.empty());
    for (const vx_string& name : names)
    {
        SCOPED_TRACE(name.c_str());
        const std::string path = folder + name.c_str() + ".xml";
        for (std::uint8_t flags = 0; flags < 8; ++flags)
        {
            // Read from disk again for each variant, because build() changes the record in place
            // and a reused one would be mirrored on top of the earlier variant.
            c_component_definition d;
            ASSERT_TRUE(component_definition_load_file(lock, vx_string(path.c_str()), d, nullptr, 2));
            d.mirror_flags = flags;
            d.build(lock, nullptr, bank);
            // Fatal, since the next line reads through the pointer.
            ASSERT_TRUE(d.physics_shape);
            const int shape = d.physics_shape->getShapeType();
            // The order of these branches is the order of precedence: the box flag beats the kind,
            // then blocks have their own shapes, and the other kinds get a compound. A block with
            // the flag would fail if the type were tested first.
            if ((d.flags & physics_box_flag) != 0)
            {
                EXPECT_EQ(shape, BOX_SHAPE_PROXYTYPE);
            }
            else if (d.type == 0)
            {
                // Stricter than the table of block types above: files may hold any block type that
                // gives a box or a hull, but not one that gives an empty compound.
                EXPECT_EQ(shape, d.block_type == 0 ? BOX_SHAPE_PROXYTYPE : CONVEX_HULL_SHAPE_PROXYTYPE);
            }
            else
            {
                EXPECT_EQ(shape, COMPOUND_SHAPE_PROXYTYPE);
            }
            // Every voxel lies inside the bounds; mirrored variants hold exactly the voxels.
            for (const c_definition_voxel& voxel : d.voxels)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    // Picks one component by number, so the same two checks serve all three axes
                    // and a failure points to a single one.
                    const auto get = [axis](const vx_vec3i& v)
                    { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
                    EXPECT_LE(get(d.voxel_min), get(voxel.position));
                    EXPECT_GE(get(d.voxel_max), get(voxel.position));
                }
            }
            // The number of set flag bits is the number of mirrored axes, so this is the parity
            // rule again, now on real data.
            EXPECT_EQ(d.mirror_parity, std::popcount(static_cast<unsigned>(flags)) % 2);
        }
    }
}

} // namespace
