/*
 * Mirrors block faces along one axis by means of small lookup tables. A whole surface goes through
 * in steps: position and face code are multiplied by the signs, the quarter turns are looked up,
 * the shape is traded for its counterpart with extra turns, and the matrix is rebuilt from the
 * result.
 */
#include "definitions/surface_mirror.h"

#include "definitions/geometry/block_orientation.h"
#include "engine/core/math/vx_vec.h"

#include <array>

namespace
{

using turn_table = std::array<std::int32_t, 4>;

// Rows of the rotation table: one per kind of mirror, one column per shape class.
enum e_shape_class
{
    shape_class_a,
    shape_class_b,
    shape_class_other,
};

// The outer index is the shape class and the inner one the old quarter turns, so
// side_mirror[shape_class_other][1] is 2. Each row undoes itself when applied twice, and
// depth_mirror is side_mirror with two more turns, modulo 4. Keep both properties when editing.
constexpr std::array<turn_table, 3> side_mirror = {{{0, 3, 2, 1}, {1, 0, 3, 2}, {3, 2, 1, 0}}};
constexpr std::array<turn_table, 3> depth_mirror = {{{2, 1, 0, 3}, {3, 2, 1, 0}, {1, 0, 3, 2}}};

e_shape_class shape_class(std::int32_t shape)
{
    if (shape == 6 || (shape >= 21 && shape <= 26))
    {
        return shape_class_a;
    }
    if (shape == 7 || shape == 8 || (shape >= 27 && shape <= 66))
    {
        return shape_class_b;
    }
    return shape_class_other;
}

struct shape_swap
{
    // With first 9 and span 2, shapes 9 and 10 trade with 11 and 12. The runs must not overlap,
    // since the search stops at the first one that matches.
    std::int32_t first;
    // Shapes first .. first + span - 1 trade places with the next span shapes.
    std::int32_t span;
    std::int32_t turns;
};

// Runs of shapes that trade places with their mirror counterparts.
constexpr shape_swap shape_swaps[] = {
    {9, 2, 1},
    {13, 4, 1},
    {35, 4, 3},
    {55, 4, 3},
};
// Shapes that stay but turn half way round.
constexpr std::int32_t half_turn_shapes[] = {33, 34, 43, 44, 45, 46, 53, 54, 63, 64, 65, 66};

} // namespace

std::int32_t mirrored_axis(const vx_vec3i& signs)
{
    if (signs.x < 0)
    {
        return 0;
    }
    if (signs.y < 0)
    {
        return 1;
    }
    if (signs.z < 0)
    {
        return 2;
    }
    return -1;
}

std::int32_t direction_face(const vx_vec3i& direction)
{
    for (std::int32_t face = 0; face < 6; ++face)
    {
        if (face_direction(face) == direction)
        {
            return face;
        }
    }
    // Face 0 is also a real face, so a caller cannot tell a failed match from it.
    return 0;
}

std::int32_t mirror_face(std::int32_t face, const vx_vec3i& signs)
{
    // A face across the mirrored axis has a zero there and keeps its code; a face along it gets
    // the opposite one.
    return direction_face(vx_vec3i_mul(face_direction(face), signs));
}

std::int32_t mirror_surface_rotation(std::int32_t rotation, std::int32_t face, std::int32_t shape,
                                     const vx_vec3i& signs)
{
    const std::int32_t old_turns = rotation >= 0 && rotation <= 3 ? rotation : 0;
    const std::int32_t axis = mirrored_axis(signs);
    if (axis < 0)
    {
        return old_turns;
    }
    // A face along z turns the other way when y is mirrored; z mirrors always do.
    const vx_vec3i direction = face_direction(face);
    const bool face_along_z = direction.z != 0;
    const bool depth = axis == 2 || (axis == 1 && face_along_z);
    const auto& table = depth ? depth_mirror : side_mirror;
    return table[shape_class(shape)][static_cast<std::size_t>(old_turns)];
}

void mirror_surface_shape(std::int32_t& shape, std::int32_t& rotation)
{
    for (const shape_swap& run : shape_swaps)
    {
        const std::int32_t offset = shape - run.first;
        if (offset >= 0 && offset < 2 * run.span)
        {
            // Shape 10 has offset 1 in the first run and becomes 12; shape 12 has offset 3 and
            // goes back to 10.
            shape = offset < run.span ? shape + run.span : shape - run.span;
            rotation += run.turns;
            return;
        }
    }
    for (const std::int32_t half_turn : half_turn_shapes)
    {
        if (shape == half_turn)
        {
            rotation += 2;
            return;
        }
    }
}

// The signs need one mirrored axis, because the shape step does not look at them and would swap
// the shape anyway. Shape 35 without turns, mirrored in x, looks up 1 turn, becomes shape 39 with
// 3 more, and ends at 4 modulo 4, which is 0.
void mirror_surface(c_definition_surface& surface, const vx_vec3i& signs)
{
    surface.position = vx_vec3i_mul(surface.position, signs);
    surface.orientation = mirror_face(surface.orientation, signs);
    std::int32_t turns = mirror_surface_rotation(surface.rotation, surface.orientation, surface.shape, signs);
    mirror_surface_shape(surface.shape, turns);
    turns %= 4;
    surface.rotation = turns < 0 ? turns + 4 : turns;
    // Comes last because the matrix is made from the new face code and the final turns.
    voxel_orientation_to_matrix(surface.orientation, surface.rotation, surface.matrix);
}
