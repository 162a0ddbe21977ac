/*
 * Turns face codes and quarter turns into whole-number rotation matrices. Both public functions
 * draw on one tilt table and differ only in the form of face code 3 and in the turns.
 */
#include "definitions/geometry/block_orientation.h"
#include "engine/core/math/vx_mat.h"

namespace
{

// The tilt of a face code; `half_turn_about_x` picks the form of face code 3.
vx_mat3i face_tilt(std::int32_t face, bool half_turn_about_x)
{
    switch (face)
    {
    case 0:
        return vx_mat3i_rotation_z(-1);
    case 1:
        return vx_mat3i_rotation_z(1);
    case 3:
        // Either half turn sends +y to -y, but the one about x keeps +x and flips z, while the one
        // about z keeps +z and flips x.
        return half_turn_about_x ? vx_mat3i_rotation_x(2) : vx_mat3i_rotation_z(2);
    case 4:
        return vx_mat3i_rotation_x(1);
    case 5:
        return vx_mat3i_rotation_x(-1);
    default:
        return {};
    }
}

} // namespace

void voxel_orientation_to_matrix(std::int32_t face, std::int32_t turns, vx_mat3i& out)
{
    const std::int32_t quarter_turns = turns >= 0 && turns <= 3 ? turns : 0;
    out = face_tilt(face, false) * vx_mat3i_rotation_y(quarter_turns);
}

vx_mat3i face_orientation_to_matrix(std::int32_t face)
{
    return face_tilt(face, true);
}
