// The project's own blocks: in every mirror variant and every orientation their voxels give
// shapes of the block's volume, sloped the way the block is, and one piece whose hull stays
// inside the block.

#include "definitions/c_component_definition_library.h"
#include "definitions/text_table.h"
#include "effects_audio/sound_bank/c_sound_bank.h"
#include "engine/core/math/vx_vec.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_convex_hull.h"
#include "engine/physics/vx_physics_mesh.h"
#include "vehicle/geometry/c_vehicle_block_shape_set.h"
#include "vehicle/geometry/tests/block_shape_test_support.h"

#include "vehicle/file/tests/rom_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using rom_test::text_log;

// Expected values for one block. Lengths and volumes are in voxel units, so an uncut voxel counts
// as 1.0.
struct rom_block
{
    const char* file;
    // Number of voxels the definition must hold. A volume equal to this length marks a block with
    // no cut, which the plane count check relies on.
    std::int32_t length;
    // Solid volume in voxels.
    double volume;
};

// A wedge fills half its box, a pyramid a sixth, and an inverted pyramid the box less that sixth.
// For length 4 this gives 2.0, 4/6 and 4 - 4/6.
const rom_block rom_blocks[] = {
    {"01_block", 1, 1.0},
    {"02_wedge", 1, 0.5},
    {"05_wedge_2", 2, 1.0},
    {"08_wedge_4", 4, 2.0},
    {"03_pyramid", 1, 1.0 / 6.0},
    {"06_pyramid_2", 2, 2.0 / 6.0},
    {"09_pyramid_4", 4, 4.0 / 6.0},
    {"04_invpyramid", 1, 1.0 - 1.0 / 6.0},
    {"07_invpyramid_2", 2, 2.0 - 2.0 / 6.0},
    {"10_invpyramid_4", 4, 4.0 - 4.0 / 6.0},
};

class RomBlockShapes : public rom_test::definitions_suite<RomBlockShapes>
{
};

// Multiplies row by row in float, because the matrix holds integers while the direction is a float
// vector.
vx_vec3 turned(const vx_mat3i& m, const vx_vec3& v)
{
    vx_vec3 out;
    for (int row = 0; row < 3; ++row)
        out[row] = float(m.at(row, 0)) * v.x + float(m.at(row, 1)) * v.y + float(m.at(row, 2)) * v.z;
    return out;
}

// Whether a body point (metres) lies in the solid of some shape, within a tolerance.
bool inside_solid(const c_vehicle_block_shape_set& set, const vx_vec3d& p)
{
    for (const c_vehicle_block_shape* shape : set.shape_list)
    {
        // Voxel positions index cell centres on a 0.25 m grid, so index 10 is centred at 2.5 m and
        // reaches 0.125 m to either side.
        const vx_vec3d c(shape->position.x * 0.25, shape->position.y * 0.25, shape->position.z * 0.25);
        const double tol = 1e-5;
        // A point outside this voxel's box may still lie in a neighbour, so the search goes on
        // instead of returning false.
        if (std::fabs(p.x - c.x) > 0.125 + tol || std::fabs(p.y - c.y) > 0.125 + tol ||
            std::fabs(p.z - c.z) > 0.125 + tol)
            continue;
        if (!shape->cut)
            return true;
        const vx_vec3i& n = shape->plane.normal;
        // Plane points index voxel corners, hence the half step: 11 maps to (11 - 0.5) * 0.25 =
        // 2.625 m, the face between voxels 10 and 11. The normal isn't unit length, so the value
        // is a scaled distance whose sign tells the side.
        const double value = n.x * (p.x - (shape->plane.point.x - 0.5) * 0.25) +
                             n.y * (p.y - (shape->plane.point.y - 0.5) * 0.25) +
                             n.z * (p.z - (shape->plane.point.z - 0.5) * 0.25);
        if (value <= tol)
            return true;
    }
    return false;
}

TEST_F(RomBlockShapes, EveryVariantAndOrientationKeepsVolumeSlopeAndHull)
{
    ASSERT_EQ(log.lines, "");
    const std::vector<vx_mat3i> turns = cube_turns();
    // Differs on each axis, so the shapes sit well away from the origin and the later checks have
    // to work with absolute body positions.
    const vx_vec3i offset(10, -20, 30);
    for (const rom_block& block : rom_blocks)
    {
        const c_component_definition* base = library->find_by_name(block.file);
        ASSERT_NE(base, nullptr) << block.file;
        // The three mirror bits give eight combinations, and the value doubles as the index into
        // the variants.
        for (std::uint8_t flags = 0; flags < 8; ++flags)
        {
            const c_component_definition* variant = base->mirror_variants[flags];
            ASSERT_NE(variant, nullptr);
            ASSERT_EQ(variant->mirror_flags, flags);
            ASSERT_EQ(variant->voxels.size(), std::uint32_t(block.length)) << block.file;
            for (const vx_mat3i& r : turns)
            {
                SCOPED_TRACE(std::string(block.file) + " flags " + std::to_string(flags));
                c_vehicle_block_shape_set set;
                for (const c_definition_voxel& voxel : variant->voxels)
                {
                    // Rotation comes before the offset. The other way round, the offset would be
                    // turned too and the block would land elsewhere for each orientation.
                    const vx_vec3i at = vx_vec3i_add(r * voxel.position, offset);
                    ASSERT_NE(set.add_shape(std::int32_t(voxel.physics_shape), at, flags, r,
                                            voxel.physics_shape_rotation),
                              nullptr);
                }
                double volume = 0.0;
                for (const c_vehicle_block_shape* shape : set.shape_list)
                {
                    volume += shape_volume(*shape);
                    if (shape->cut)
                    {
                        // The slope faces up and toward the block's thin end (+z in the file),
                        // away from its full bottom and back.
                        const vx_vec3i s = block_shape_mirror_scale(flags);
                        // The mirror is applied before the turn. With s.z = -1 the thin end starts
                        // at (0, 0, -1) and is then rotated with the block.
                        const vx_vec3 front = turned(r, vx_vec3(0, 0, float(s.z)));
                        const vx_vec3 up = turned(r, vx_vec3(0, float(s.y), 0));
                        const vx_vec3 n = shape->plane.normal.to_vec3();
                        EXPECT_GT(n.dot(up), 0.0f);
                        EXPECT_GT(n.dot(front), 0.0f);
                    }
                }
                // The sum runs over all voxels of the block, so 08_wedge_4 must total 2.0 across
                // its four shapes, however that is shared among them.
                EXPECT_NEAR(volume, block.volume, 1e-9);

                set.build_convex_pieces();
                ASSERT_EQ(set.pieces.size(), 1u);
                const c_vehicle_convex_piece& piece = set.pieces.at(0);
                // The slopes of a longer block must merge into one plane: 05_wedge_2 has volume
                // 1.0 against length 2 and expects one plane, while 01_block has 1.0 against 1 and
                // expects none.
                EXPECT_EQ(piece.planes.size(), block.volume == double(block.length) ? 0u : 1u);
                for (const c_vehicle_block_shape* shape : set.shape_list)
                    EXPECT_TRUE(shape->claimed);
                if (piece.planes.empty())
                {
                    // An uncut piece carries no hull, so there are no vertices to check for this
                    // orientation.
                    EXPECT_EQ(piece.hull.get(), nullptr);
                    continue;
                }
                ASSERT_NE(piece.hull.get(), nullptr);
                // Four points are the fewest that can enclose a volume.
                ASSERT_GE(piece.hull->getNumPoints(), 4);
                const vx_vec3 centre = convex_piece_centre(piece);
                for (int i = 0; i < piece.hull->getNumPoints(); ++i)
                {
                    const btVector3& q = piece.hull->getUnscaledPoints()[i];
                    // Hull points are stored relative to the piece's centre. Adding it back gives
                    // body metres, the frame inside_solid works in.
                    const vx_vec3d p(q.x() + centre.x, q.y() + centre.y, q.z() + centre.z);
                    EXPECT_TRUE(inside_solid(set, p)) << "hull vertex " << i;
                }
            }
        }
    }
}

} // namespace
