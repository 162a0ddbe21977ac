/*
 * Pins what mirroring along one axis does to a surface: the face it ends on, its turn and its
 * shape number. Expected results stand mainly in tables, so a changed rule shows up as the rows
 * that no longer hold. Turns are checked through mirror_surface_rotation, while
 * mirror_surface_shape changes shape and rotation in place and is checked apart, with one table
 * that two tests share.
 */
#include "definitions/surface_mirror.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

const vx_vec3i mirror_x{-1, 1, 1};
const vx_vec3i mirror_y{1, -1, 1};
const vx_vec3i mirror_z{1, 1, -1};

// Faces pair up as 0/1 on x, 2/3 on y and 4/5 on z, and a mirror swaps only the pair on its own
// axis. Face 2 thus becomes 3 under mirror_y but stays 2 under mirror_x and mirror_z.
TEST(SurfaceMirror, FacesFlipOnlyAlongTheMirroredAxis)
{
    // Rows: face 0..5; columns: mirrored x, y, z.
    const std::int32_t expected[6][3] = {{1, 0, 0}, {0, 1, 1}, {2, 3, 2}, {3, 2, 3}, {4, 4, 5}, {5, 5, 4}};
    for (std::int32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(mirror_face(face, mirror_x), expected[face][0]) << face;
        EXPECT_EQ(mirror_face(face, mirror_y), expected[face][1]) << face;
        EXPECT_EQ(mirror_face(face, mirror_z), expected[face][2]) << face;
        EXPECT_EQ(direction_face(face_direction(face)), face);
    }
    // Codes outside 0..5 count as +x.
    EXPECT_EQ(mirror_face(9, mirror_x), 1);
    // -1 is taken as face 0, which a y mirror leaves alone, hence 0; the 9 above is also face 0
    // but flips to 1 along x.
    EXPECT_EQ(mirror_face(-1, mirror_y), 0);
}

using turns = std::array<std::int32_t, 4>;

struct rotation_row
{
    const char* name;
    vx_vec3i signs;
    // Faces the row applies to.
    std::array<std::int32_t, 4> faces;
    // Only the first face_count slots of faces count. The rows fill two of the four, and the rest
    // are zero, which would read as face 0.
    std::int32_t face_count;
    // Each turns array is indexed by the rotation before mirroring and holds the rotation expected
    // after it.
    turns class_a;
    turns class_b;
    turns class_other;
};

// With r as the old turn, side_a is (4 - r) mod 4, side_b is (1 - r) mod 4 and side_o is 3 - r.
const turns side_a{0, 3, 2, 1}, side_b{1, 0, 3, 2}, side_o{3, 2, 1, 0};
// Here depth_a is (2 - r) mod 4, while depth_b equals side_o and depth_o equals side_b.
const turns depth_a{2, 1, 0, 3}, depth_b{3, 2, 1, 0}, depth_o{1, 0, 3, 2};

const rotation_row rotation_rows[] = {
    {"x, face along x", mirror_x, {0, 1}, 2, side_a, side_b, side_o},
    {"x, face along y", mirror_x, {2, 3}, 2, side_a, side_b, side_o},
    {"x, face along z", mirror_x, {4, 5}, 2, side_a, side_b, side_o},
    {"y, face along x", mirror_y, {0, 1}, 2, side_a, side_b, side_o},
    {"y, face along y", mirror_y, {2, 3}, 2, side_a, side_b, side_o},
    {"y, face along z", mirror_y, {4, 5}, 2, depth_a, depth_b, depth_o},
    {"z, face along x", mirror_z, {0, 1}, 2, depth_a, depth_b, depth_o},
    {"z, face along y", mirror_z, {2, 3}, 2, depth_a, depth_b, depth_o},
    {"z, face along z", mirror_z, {4, 5}, 2, depth_a, depth_b, depth_o},
};

// The edges of each shape class.
const std::int32_t class_a_shapes[] = {6, 21, 24, 26};
const std::int32_t class_b_shapes[] = {7, 8, 27, 40, 66};
// 5, 9, 20 and 67 lie directly beside members of the two lists above, so a range that is one too
// wide fails here.
const std::int32_t class_other_shapes[] = {0, 1, 5, 9, 20, 67, 100, -3};

TEST(SurfaceMirror, RotationByAxisFaceAndShapeClass)
{
    for (const rotation_row& row : rotation_rows)
    {
        SCOPED_TRACE(row.name);
        for (std::int32_t f = 0; f < row.face_count; ++f)
        {
            const std::int32_t face = row.faces[static_cast<std::size_t>(f)];
            for (std::int32_t rotation = 0; rotation < 4; ++rotation)
            {
                const auto r = static_cast<std::size_t>(rotation);
                for (std::int32_t shape : class_a_shapes)
                {
                    EXPECT_EQ(mirror_surface_rotation(rotation, face, shape, row.signs), row.class_a[r])
                        << "face " << face << " shape " << shape << " rotation " << rotation;
                }
                for (std::int32_t shape : class_b_shapes)
                {
                    EXPECT_EQ(mirror_surface_rotation(rotation, face, shape, row.signs), row.class_b[r])
                        << "face " << face << " shape " << shape << " rotation " << rotation;
                }
                for (std::int32_t shape : class_other_shapes)
                {
                    EXPECT_EQ(mirror_surface_rotation(rotation, face, shape, row.signs), row.class_other[r])
                        << "face " << face << " shape " << shape << " rotation " << rotation;
                }
            }
        }
    }
}

TEST(SurfaceMirror, RotationOutsideTheFourTurnsCountsAsNone)
{
    for (std::int32_t rotation : {-1, 4, 7, 1000})
    {
        // These rotations are treated as 0, so shape 1 gives side_o[0] = 3, and shape 6 in the
        // next check gives depth_a[0] = 2.
        EXPECT_EQ(mirror_surface_rotation(rotation, 2, 1, mirror_x), 3) << rotation;
        EXPECT_EQ(mirror_surface_rotation(rotation, 4, 6, mirror_z), 2) << rotation;
    }
    // Nothing mirrored: the turns stay.
    EXPECT_EQ(mirror_surface_rotation(2, 0, 9, vx_vec3i{1, 1, 1}), 2);
}

struct shape_case
{
    std::int32_t shape;
    std::int32_t becomes;
    std::int32_t added_turns;
};

const shape_case shape_cases[] = {
    {9, 11, 1},
    {10, 12, 1},
    {11, 9, 1},
    {12, 10, 1},
    {13, 17, 1},
    {14, 18, 1},
    {15, 19, 1},
    {16, 20, 1},
    {17, 13, 1},
    {18, 14, 1},
    {19, 15, 1},
    {20, 16, 1},
    {33, 33, 2},
    {34, 34, 2},
    {43, 43, 2},
    {44, 44, 2},
    {45, 45, 2},
    {46, 46, 2},
    {53, 53, 2},
    {54, 54, 2},
    {63, 63, 2},
    {64, 64, 2},
    {65, 65, 2},
    {66, 66, 2},
    {35, 39, 3},
    {36, 40, 3},
    {37, 41, 3},
    {38, 42, 3},
    {39, 35, 3},
    {40, 36, 3},
    {41, 37, 3},
    {42, 38, 3},
    {55, 59, 3},
    {56, 60, 3},
    {57, 61, 3},
    {58, 62, 3},
    {59, 55, 3},
    {60, 56, 3},
    {61, 57, 3},
    {62, 58, 3},
    // Shapes between and beyond the runs stay as they are.
    {0, 0, 0},
    {1, 1, 0},
    {6, 6, 0},
    {8, 8, 0},
    {21, 21, 0},
    {32, 32, 0},
    {47, 47, 0},
    {52, 52, 0},
    {67, 67, 0},
    {-9, -9, 0},
};

TEST(SurfaceMirror, ShapeCounterpartsAndTheirTurns)
{
    for (const shape_case& c : shape_cases)
    {
        std::int32_t shape = c.shape;
        // Starting at 2 shows that the turns are added without wrapping: shape 35 becomes 39 and
        // its rotation 5, not 1.
        std::int32_t rotation = 2;
        mirror_surface_shape(shape, rotation);
        EXPECT_EQ(shape, c.becomes) << c.shape;
        EXPECT_EQ(rotation, 2 + c.added_turns) << c.shape;
    }
}

TEST(SurfaceMirror, MirroringTwiceGivesBackTheShape)
{
    for (const shape_case& c : shape_cases)
    {
        std::int32_t shape = c.shape;
        std::int32_t rotation = 0;
        mirror_surface_shape(shape, rotation);
        mirror_surface_shape(shape, rotation);
        // Only the shape returns. The turns add up instead: 9 to 11 and back to 9 leaves rotation
        // 2, so rotation is not compared.
        EXPECT_EQ(shape, c.shape);
    }
}

} // namespace
